#include "app/demo_window.h"

#include <windows.h>

#include "app/demo_state.h"
#include "runtime/code_page.h"
#include "vantrel/vantrel.h"

using namespace vantrel;

DemoStringSet DemoStrings;

namespace {

constexpr int32_t NO_REPORT = 0;
constexpr int32_t BY_NAME = -1;  // a negative number asks for the resource by name

// The window's own texts: one per layout row (null where the content is
// loaded), then the title.
constexpr int32_t ROW_COUNT = sizeof(DEMO_LAYOUT) / sizeof(DEMO_LAYOUT[0]);
constexpr int32_t TITLE_TEXT = ROW_COUNT;
constexpr int32_t WINDOW_TEXT_COUNT = ROW_COUNT + 1;

struct WindowTextList {
    const char* texts[WINDOW_TEXT_COUNT];
};

constexpr WindowTextList WrittenWindowTexts()
{
    WindowTextList list{};
    for (int32_t i = 0; i < ROW_COUNT; ++i) list.texts[i] = DEMO_LAYOUT[i].text;
    list.texts[TITLE_TEXT] = DEMO_WINDOW.title;
    return list;
}

constexpr WindowTextList WRITTEN_WINDOW_TEXTS = WrittenWindowTexts();
static_assert(FixedTextsFit(WRITTEN_WINDOW_TEXTS.texts, WINDOW_TEXT_COUNT), "every text within what a table converts");
const char* ConvertedWindowTexts[WINDOW_TEXT_COUNT];
char WindowTextRoom[ConvertedTextsRoom(WRITTEN_WINDOW_TEXTS.texts, WINDOW_TEXT_COUNT)];
constexpr FixedTextTable WINDOW_TEXTS = {WRITTEN_WINDOW_TEXTS.texts, ConvertedWindowTexts, WINDOW_TEXT_COUNT,
                                         WindowTextRoom, sizeof WindowTextRoom};

// The row's own text, as the system is to read it.
const char* RowText(const DemoControl& row)
{
    return FixedText(WINDOW_TEXTS, static_cast<int32_t>(&row - DEMO_LAYOUT));
}

// Keeps a text the library hands back through the work area.
const char* KeepString(StringVariable* variable, const char* workText)
{
    StringAssignFromWork(variable, workText);
    return *variable;
}

// The row's text: its own, or the one the library loads for it now.
const char* TextFor(const DemoControl& row)
{
    switch (row.content) {
    case DemoContent::StringEntry1:
        return KeepString(&DemoStrings.stringEntry1,
                          LoadStringResource(WorkCursor, 1, DEMO_STRING_MAXIMUM_LENGTH, NO_REPORT));
    case DemoContent::StringEntry2:
        return KeepString(&DemoStrings.stringEntry2,
                          LoadStringResource(WorkCursor, 2, DEMO_STRING_MAXIMUM_LENGTH, NO_REPORT));
    case DemoContent::VersionShort:
        return KeepString(&DemoStrings.versionShort, LibraryVersionShort(WorkCursor));
    case DemoContent::VersionLong:
        return KeepString(&DemoStrings.versionLong, LibraryVersionLong(WorkCursor));
    default:
        return RowText(row);
    }
}

// The row's image, loaded now and kept in DemoState for the release at
// shutdown; 0 when it does not load.
HANDLE ImageFor(const DemoControl& row)
{
    switch (row.content) {
    case DemoContent::IconByNumber:
        return DemoState.iconByNumber = LoadIconResource(1, EMPTY_TEXT, NO_REPORT);
    case DemoContent::IconByName:
        return DemoState.iconByName = LoadIconResource(BY_NAME, "icon_1", NO_REPORT);
    case DemoContent::BitmapByNumber:
        return DemoState.bitmapByNumber = LoadBitmapResource(1, EMPTY_TEXT, NO_REPORT);
    case DemoContent::BitmapByName:
        return DemoState.bitmapByName = LoadBitmapResource(BY_NAME, "bitmap_1", NO_REPORT);
    default:
        return nullptr;
    }
}

void CreateDemoControl(const DemoControl& row)
{
    switch (row.kind) {
    case DemoControlKind::Text:
        CreateTextControl(row.id, row.x, row.y, row.width, row.height, TextFor(row), row.style);
        break;
    case DemoControlKind::Frame:
        CreateFrameControl(row.id, row.x, row.y, row.width, row.height, RowText(row));
        break;
    case DemoControlKind::Image:
        CreateImageControl(row.id, row.x, row.y, row.width, row.height, ImageFor(row), row.style);
        break;
    case DemoControlKind::Button:
        CreateButtonControl(row.id, row.x, row.y, row.width, row.height, RowText(row), row.style);
        break;
    }
}

}  // namespace

void ConvertDemoWindowTexts()
{
    ConvertFixedTexts(WINDOW_TEXTS);
}

void BuildDemoWindow()
{
    const intptr_t window = CreateTopLevelWindow(DEMO_WINDOW.id, DEMO_WINDOW.x, DEMO_WINDOW.y,
                                                 DEMO_WINDOW.clientWidth, DEMO_WINDOW.clientHeight,
                                                 DEMO_WINDOW.flags, FixedText(WINDOW_TEXTS, TITLE_TEXT));
    // A window that could not be opened gets no menu and no controls.
    if (SetControlParent(CurrentWindowHandle())) {
        DemoState.menu = LoadMenuResource(BY_NAME, "menu_1", NO_REPORT);
        SetMenu(reinterpret_cast<HWND>(window), DemoState.menu);
        for (const DemoControl& row : DEMO_LAYOUT) CreateDemoControl(row);
    }
    StringFree(DemoStrings.versionShort);
    StringFree(DemoStrings.versionLong);
    StringFree(DemoStrings.stringEntry1);
    StringFree(DemoStrings.stringEntry2);
    DemoStrings = DemoStringSet{};
}
