#include "app/demo_event_loop.h"

#include <windows.h>

#include "app/demo_window.h"
#include "resource_ids.h"
#include "vantrel/vantrel.h"

using namespace vantrel;

namespace {

struct StatusText {
    int32_t menuItemId;
    const char* text;
};

const StatusText STATUS_TEXTS[] = {
    {MENU_ID_OPEN, "Menu <\xD6" "ffnen> ausgew\xE4hlt!"},  // "Menu <Öffnen> ausgewählt!"
    {MENU_ID_SAVE, "Menu <Speichern> ausgew\xE4hlt!"},
    {MENU_ID_SAVE_AS, "Menu <Speichern als ...> ausgew\xE4hlt!"},
    {MENU_ID_END, "Menu <ENDE> ausgew\xE4hlt!"},
    {MENU_ID_CUT, "Menu <Ausschneiden> ausgew\xE4hlt!"},
    {MENU_ID_COPY, "Menu <Kopieren> ausgew\xE4hlt!"},
    {MENU_ID_PASTE, "Menu <Einf\xFCgen> ausgew\xE4hlt!"},  // "Einfügen"
};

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
    for (const StatusText& entry : STATUS_TEXTS)
        if (entry.menuItemId == menuItemId) return entry.text;
    return nullptr;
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

        // "ENDE" only writes its status text; the close box ends the loop.
        if (DemoState.lastEvent == EVENT_CLOSE) return;
    }
}
