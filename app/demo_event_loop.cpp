#include "app/demo_event_loop.h"

#include <windows.h>

#include "app/demo_window.h"
#include "resource_ids.h"
#include "runtime/code_page.h"
#include "vantrel/vantrel.h"

using namespace vantrel;

namespace {

struct StatusText {
    int32_t menuItemId;
    const char* text;
};

constexpr StatusText STATUS_TEXTS[] = {
    {MENU_ID_OPEN, "Menu <\xD6" "ffnen> ausgew\xE4hlt!"},  // "Menu <Öffnen> ausgewählt!"
    {MENU_ID_SAVE, "Menu <Speichern> ausgew\xE4hlt!"},
    {MENU_ID_SAVE_AS, "Menu <Speichern als ...> ausgew\xE4hlt!"},
    {MENU_ID_END, "Menu <ENDE> ausgew\xE4hlt!"},
    {MENU_ID_CUT, "Menu <Ausschneiden> ausgew\xE4hlt!"},
    {MENU_ID_COPY, "Menu <Kopieren> ausgew\xE4hlt!"},
    {MENU_ID_PASTE, "Menu <Einf\xFCgen> ausgew\xE4hlt!"},  // "Einfügen"
};
constexpr int32_t STATUS_TEXT_COUNT = sizeof(STATUS_TEXTS) / sizeof(STATUS_TEXTS[0]);

struct StatusTextList {
    const char* texts[STATUS_TEXT_COUNT];
};

constexpr StatusTextList WrittenStatusTexts()
{
    StatusTextList list{};
    for (int32_t i = 0; i < STATUS_TEXT_COUNT; ++i) list.texts[i] = STATUS_TEXTS[i].text;
    return list;
}

constexpr StatusTextList WRITTEN_STATUS_TEXTS = WrittenStatusTexts();
static_assert(FixedTextsFit(WRITTEN_STATUS_TEXTS.texts, STATUS_TEXT_COUNT), "every text within what a table converts");
const char* ConvertedStatusTexts[STATUS_TEXT_COUNT];
char StatusTextRoom[ConvertedTextsRoom(WRITTEN_STATUS_TEXTS.texts, STATUS_TEXT_COUNT)];
constexpr FixedTextTable STATUS_TEXT_TABLE = {WRITTEN_STATUS_TEXTS.texts, ConvertedStatusTexts, STATUS_TEXT_COUNT,
                                              StatusTextRoom, sizeof StatusTextRoom};

// Each comparison asks for the pointer afresh, and the first that fails
// ends the test, as the loop has always done.
bool PointerInRegion(const HotRegion& region)
{
    return PointerClientX() > region.left && PointerClientX() < region.right &&
           PointerClientY() > region.top && PointerClientY() < region.bottom;
}

}  // namespace

const char* StatusTextForMenuItem(int32_t menuItemId)
{
    for (int32_t i = 0; i < STATUS_TEXT_COUNT; ++i)
        if (STATUS_TEXTS[i].menuItemId == menuItemId) return FixedText(STATUS_TEXT_TABLE, i);
    return nullptr;
}

void ConvertStatusTexts()
{
    ConvertFixedTexts(STATUS_TEXT_TABLE);
}

void LoadDemoCursors()
{
    for (int i = 0; i < DEMO_REGION_COUNT; ++i)
        DemoState.regionCursor[i] = LoadCursorResource(REGION_CURSOR_NUMBERS[i], EMPTY_TEXT, 0);
}

void RunDemoEventLoop()
{
    for (;;) {
        // Returns after every message, so the regions are tested on every
        // mouse move and the region's cursor is set again each time.
        DemoState.lastEvent = NextEvent();

        for (int i = 0; i < DEMO_REGION_COUNT; ++i)
            if (PointerInRegion(HOT_REGIONS[i])) SetCursor(DemoState.regionCursor[i]);

        if (DemoState.lastEvent == EVENT_CONTROL) {
            if (ReportingControlId() == INFO_BUTTON_ID) ShowLibraryInfo();
        } else if (DemoState.lastEvent == EVENT_MENU) {
            if (const char* text = StatusTextForMenuItem(ChosenMenuItemId())) SetControlText(STATUS_TEXT_ID, text);
        }

        // "ENDE" only writes its status text; the close box ends the loop,
        // and so does a wait that can no longer deliver anything.
        if (DemoState.lastEvent == EVENT_CLOSE || DemoState.lastEvent == EVENT_WAIT_FAILED) return;
    }
}
