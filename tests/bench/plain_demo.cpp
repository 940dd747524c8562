// The demo's window written as a plain Win32 program: the same class
// properties, style, place, size and menu, the same eighteen controls with
// the same classes, styles, texts and images, loaded from the same embedded
// resources, and a plain message loop with the same Tab shortcuts. The
// start-up benchmark starts it beside the demo program. Built a second time
// with PLAIN_DEMO_COMMON_CONTROLS, it also initialises the common controls
// first, as the runtime does, so that their share of the start-up shows.
#include <windows.h>
#ifdef PLAIN_DEMO_COMMON_CONTROLS
#include <commctrl.h>
#endif

namespace {

constexpr WORD CMD_FOCUS_NEXT = 1212;
constexpr WORD CMD_FOCUS_PREV = 1213;
constexpr int STRING_MAXIMUM_LENGTH = 100;
constexpr DWORD WINDOW_STYLE = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE;
constexpr DWORD TEXT_STYLE = WS_CHILD | WS_VISIBLE | WS_GROUP;
constexpr DWORD FRAME_STYLE = WS_CHILD | WS_VISIBLE | WS_GROUP | BS_GROUPBOX;
constexpr DWORD BUTTON_STYLE = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_MULTILINE;
constexpr DWORD IMAGE_STYLE = WS_CHILD | WS_VISIBLE | SS_NOTIFY;
constexpr int CURSOR_NUMBERS[] = {32649, 32659, 32660, 32661, 32662};

HFONT Font;

void Control(int id, const char* className, DWORD exStyle, DWORD style, int x, int y, int width, int height,
             const char* text, HWND parent, HINSTANCE instance)
{
    HWND control = CreateWindowExA(exStyle, className, text, style, x, y, width, height, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(Font), TRUE);
}

void Text(int id, int x, int y, int width, int height, const char* text, HWND parent, HINSTANCE instance,
          DWORD extra = 0)
{
    Control(id, "STATIC", WS_EX_CLIENTEDGE, TEXT_STYLE | extra, x, y, width, height, text, parent, instance);
}

void Frame(int id, int x, int y, int width, int height, const char* text, HWND parent, HINSTANCE instance)
{
    Control(id, "BUTTON", 0, FRAME_STYLE, x, y, width, height, text, parent, instance);
}

void Image(int id, int x, int y, int width, int height, HANDLE image, bool icon, HWND parent, HINSTANCE instance)
{
    HWND control = CreateWindowExA(WS_EX_CLIENTEDGE, "STATIC", nullptr, IMAGE_STYLE | (icon ? SS_ICON : SS_BITMAP), x,
                                   y, width, height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   instance, nullptr);
    SendMessageA(control, STM_SETIMAGE, icon ? IMAGE_ICON : IMAGE_BITMAP, reinterpret_cast<LPARAM>(image));
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == 1 && lParam == 0 && (LOWORD(wParam) == CMD_FOCUS_NEXT || LOWORD(wParam) == CMD_FOCUS_PREV)) {
            HWND next = GetNextDlgTabItem(window, GetFocus(), LOWORD(wParam) == CMD_FOCUS_PREV);
            if (next) SetFocus(next);
        }
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
#ifdef PLAIN_DEMO_COMMON_CONTROLS
    InitCommonControls();
#endif
    HCURSOR cursors[5];
    for (int i = 0; i < 5; ++i) cursors[i] = LoadCursorA(nullptr, MAKEINTRESOURCEA(CURSOR_NUMBERS[i]));

    WNDCLASSA windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = "PlainDemoWindow";
    RegisterClassA(&windowClass);

    RECT outer = {216, 0, 216 + 320, 340};
    AdjustWindowRect(&outer, WINDOW_STYLE, FALSE);
    HWND window = CreateWindowExA(0, "PlainDemoWindow", "Vantrel DEMO", WINDOW_STYLE, 216, 0, outer.right - outer.left,
                                  outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
    HMENU menu = LoadMenuA(instance, "menu_1");
    SetMenu(window, menu);
    Font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));

    char string1[STRING_MAXIMUM_LENGTH + 1] = "";
    char string2[STRING_MAXIMUM_LENGTH + 1] = "";
    Text(10, 10, 10, 50, 20, " String 1:", window, instance);
    Text(11, 10, 30, 50, 20, " String 2:", window, instance);
    LoadStringA(instance, 1, string1, sizeof string1);
    Text(12, 60, 10, 250, 20, string1, window, instance);
    LoadStringA(instance, 2, string2, sizeof string2);
    Text(13, 60, 30, 250, 20, string2, window, instance);

    Frame(20, 80, 60, 60, 70, "Icon Nr.", window, instance);
    HICON iconByNumber = LoadIconA(instance, MAKEINTRESOURCEA(1));
    Image(21, 90, 80, 40, 40, iconByNumber, true, window, instance);
    Frame(25, 160, 60, 60, 70, "Icon Str.", window, instance);
    HICON iconByName = LoadIconA(instance, "icon_1");
    Image(26, 170, 80, 40, 40, iconByName, true, window, instance);
    Frame(30, 50, 140, 90, 100, "Bitmap Nr.", window, instance);
    HBITMAP bitmapByNumber = LoadBitmapA(instance, MAKEINTRESOURCEA(1));
    Image(31, 60, 160, 70, 70, bitmapByNumber, false, window, instance);
    Frame(35, 160, 140, 90, 100, "Bitmap Str.", window, instance);
    HBITMAP bitmapByName = LoadBitmapA(instance, "bitmap_1");
    Image(36, 170, 160, 70, 45, bitmapByName, false, window, instance);

    Text(40, 10, 250, 60, 20, " Version K:", window, instance);
    Text(41, 10, 270, 60, 20, " Version L:", window, instance);
    Text(42, 70, 250, 240, 20, "1.05", window, instance);
    Text(43, 70, 270, 240, 20, "Vantrel V1.05  17.11.2005", window, instance);
    Text(44, 10, 290, 300, 20, "W\xE4hle einen Men\xFCpunkt aus !", window, instance, SS_CENTER);
    Control(45, "BUTTON", 0, BUTTON_STYLE, 240, 80, 70, 40, "VuvuVar\rInfo", window, instance);

    ACCEL entries[] = {{FVIRTKEY | FNOINVERT, VK_TAB, CMD_FOCUS_NEXT},
                       {FVIRTKEY | FNOINVERT | FSHIFT, VK_TAB, CMD_FOCUS_PREV}};
    HACCEL shortcuts = CreateAcceleratorTableA(entries, 2);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (!TranslateAcceleratorA(window, shortcuts, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    DestroyAcceleratorTable(shortcuts);
    DestroyMenu(menu);
    DestroyIcon(iconByNumber);
    DestroyIcon(iconByName);
    DeleteObject(bitmapByNumber);
    DeleteObject(bitmapByName);
    for (HCURSOR cursor : cursors) DestroyCursor(cursor);
    return 0;
}
