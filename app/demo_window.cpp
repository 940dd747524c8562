#include "app/demo_window.h"

#include <windows.h>

#include "app/demo_state.h"
#include "reslib/reslib.h"
#include "ui/controls/basic_controls.h"
#include "ui/controls/control_table.h"
#include "ui/controls/image_control.h"
#include "ui/windows/window_system.h"

DemoStringSet DemoStrings;

namespace {

constexpr int32_t DEMO_WINDOW_X = 216;
constexpr int32_t DEMO_WINDOW_Y = 0;
constexpr int32_t DEMO_CLIENT_WIDTH = 320;
constexpr int32_t DEMO_CLIENT_HEIGHT = 340;
// Caption, system menu and sizing border; visible, not centred.
constexpr DWORD DEMO_WINDOW_FLAGS = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
constexpr int32_t STRING_MAXIMUM_LENGTH = 100;
constexpr int32_t NO_REPORT = 0;

}  // namespace

void BuildDemoWindow()
{
    const intptr_t window = CreateTopLevelWindow(DEMO_WINDOW_ID, DEMO_WINDOW_X, DEMO_WINDOW_Y,
                                                 DEMO_CLIENT_WIDTH, DEMO_CLIENT_HEIGHT, DEMO_WINDOW_FLAGS,
                                                 "Vantrel DEMO");
    if (SetControlParent(CurrentWindowHandle())) {
        // A negative number asks for the resource by name.
        DemoState.menu = LoadMenuResource(-1, "menu_1", NO_REPORT);
        SetMenu(reinterpret_cast<HWND>(window), DemoState.menu);

        CreateTextControl(10, 10, 10, 50, 20, " String 1:", TEXT_BORDER);
        CreateTextControl(11, 10, 30, 50, 20, " String 2:", TEXT_BORDER);
        StringAssignFromWork(&DemoStrings.stringEntry1,
                             LoadStringResource(WorkCursor, 1, STRING_MAXIMUM_LENGTH, NO_REPORT));
        CreateTextControl(12, 60, 10, 250, 20, DemoStrings.stringEntry1, TEXT_BORDER);
        StringAssignFromWork(&DemoStrings.stringEntry2,
                             LoadStringResource(WorkCursor, 2, STRING_MAXIMUM_LENGTH, NO_REPORT));
        CreateTextControl(13, 60, 30, 250, 20, DemoStrings.stringEntry2, TEXT_BORDER);

        CreateFrameControl(20, 80, 60, 60, 70, "Icon Nr.");
        DemoState.iconByNumber = LoadIconResource(1, EMPTY_TEXT, NO_REPORT);
        CreateImageControl(21, 90, 80, 40, 40, DemoState.iconByNumber, WS_EX_CLIENTEDGE);
        CreateFrameControl(25, 160, 60, 60, 70, "Icon Str.");
        DemoState.iconByName = LoadIconResource(-1, "icon_1", NO_REPORT);
        CreateImageControl(26, 170, 80, 40, 40, DemoState.iconByName, WS_EX_CLIENTEDGE);

        CreateFrameControl(30, 50, 140, 90, 100, "Bitmap Nr.");
        DemoState.bitmapByNumber = LoadBitmapResource(1, EMPTY_TEXT, NO_REPORT);
        CreateImageControl(31, 60, 160, 70, 70, DemoState.bitmapByNumber, WS_EX_CLIENTEDGE);
        CreateFrameControl(35, 160, 140, 90, 100, "Bitmap Str.");
        DemoState.bitmapByName = LoadBitmapResource(-1, "bitmap_1", NO_REPORT);
        CreateImageControl(36, 170, 160, 70, 45, DemoState.bitmapByName, WS_EX_CLIENTEDGE);

        CreateTextControl(40, 10, 250, 60, 20, " Version K:", TEXT_BORDER);
        CreateTextControl(41, 10, 270, 60, 20, " Version L:", TEXT_BORDER);
        StringAssignFromWork(&DemoStrings.versionShort, LibraryVersionShort(WorkCursor));
        CreateTextControl(42, 70, 250, 240, 20, DemoStrings.versionShort, TEXT_BORDER);
        StringAssignFromWork(&DemoStrings.versionLong, LibraryVersionLong(WorkCursor));
        CreateTextControl(43, 70, 270, 240, 20, DemoStrings.versionLong, TEXT_BORDER);

        // "Wähle einen Menüpunkt aus !"
        CreateTextControl(STATUS_TEXT_ID, 10, 290, 300, 20, "W\xE4hle einen Men\xFCpunkt aus !",
                          TEXT_BORDER | SS_CENTER);
        CreateButtonControl(INFO_BUTTON_ID, 240, 80, 70, 40, "VuvuVar\rInfo", BS_MULTILINE);
    }
    StringFree(DemoStrings.versionShort);
    StringFree(DemoStrings.versionLong);
    StringFree(DemoStrings.stringEntry1);
    StringFree(DemoStrings.stringEntry2);
    DemoStrings = DemoStringSet{};
}
