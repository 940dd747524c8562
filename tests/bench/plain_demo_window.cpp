/*
 * Builds a small window from plain Win32 calls and takes it down again. BuildPlainDemo registers
 * the class, opens the window and adds the controls through a Builder, keeping the handles of
 * window, shortcuts, menu and images in the caller's PlainDemo, from which ReleasePlainDemo later
 * releases them. The window procedure moves the focus for the two Tab commands and ends the
 * caller's message loop with a quit message. The shortcuts work only if that loop passes
 * demo->shortcuts to TranslateAcceleratorA.
 */
#include "tests/bench/plain_demo_window.h"

namespace {

// The shortcut table sends these two and WindowProc tests for them, so both must use the same
// values; they lie clear of the control ids, 10 to 45.
constexpr WORD CMD_FOCUS_NEXT = 1212;
constexpr WORD CMD_FOCUS_PREV = 1213;
constexpr int STRING_MAXIMUM_LENGTH = 100;
const char CLASS_NAME[] = "PlainDemoWindow";
constexpr DWORD WINDOW_STYLE = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE;
constexpr DWORD TEXT_STYLE = WS_CHILD | WS_VISIBLE | WS_GROUP;
constexpr DWORD FRAME_STYLE = WS_CHILD | WS_VISIBLE | WS_GROUP | BS_GROUPBOX;
constexpr DWORD BUTTON_STYLE = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_MULTILINE;
constexpr DWORD IMAGE_STYLE = WS_CHILD | WS_VISIBLE | SS_NOTIFY;
constexpr int CURSOR_NUMBERS[] = {32649, 32659, 32660, 32661, 32662};

struct Builder {
    HWND parent;
    HINSTANCE instance;
    HFONT font;

    void Control(int id, const char* className, DWORD exStyle, DWORD style, int x, int y, int width, int height,
                 const char* text) const
    {
        HWND control = CreateWindowExA(exStyle, className, text, style, x, y, width, height, parent,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    void Text(int id, int x, int y, int width, int height, const char* text, DWORD extra = 0) const
    {
        Control(id, "STATIC", WS_EX_CLIENTEDGE, TEXT_STYLE | extra, x, y, width, height, text);
    }
    void Frame(int id, int x, int y, int width, int height, const char* text) const
    {
        Control(id, "BUTTON", 0, FRAME_STYLE, x, y, width, height, text);
    }
    // A static that shows the image itself and takes its size.
    void Image(int id, int x, int y, int width, int height, HANDLE image, bool icon) const
    {
        HWND control = CreateWindowExA(WS_EX_CLIENTEDGE, "STATIC", nullptr, IMAGE_STYLE | (icon ? SS_ICON : SS_BITMAP),
                                       x, y, width, height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       instance, nullptr);
        // The image type must agree with the SS_ICON or SS_BITMAP style above. The handle stays in
        // PlainDemo and is released after the window is gone.
        SendMessageA(control, STM_SETIMAGE, icon ? IMAGE_ICON : IMAGE_BITMAP, reinterpret_cast<LPARAM>(image));
    }
};

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // A high word of 1 marks a command from a shortcut. A menu item sends 0 there and a
        // control sends its handle in lParam, so neither moves the focus.
        if (HIWORD(wParam) == 1 && lParam == 0 &&
            (LOWORD(wParam) == CMD_FOCUS_NEXT || LOWORD(wParam) == CMD_FOCUS_PREV)) {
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

void RegisterPlainWindowClass(HINSTANCE instance, const char* name, WNDPROC procedure)
{
    WNDCLASSA windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A class takes a system colour in place of a brush as its index plus one, which keeps index 0
    // apart from a null brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name;
    RegisterClassA(&windowClass);
}

HACCEL CreatePlainShortcuts()
{
    // Shift must match exactly: plain Tab fits only the first entry, Shift+Tab only the second.
    ACCEL entries[] = {{FVIRTKEY | FNOINVERT, VK_TAB, CMD_FOCUS_NEXT},
                       {FVIRTKEY | FNOINVERT | FSHIFT, VK_TAB, CMD_FOCUS_PREV}};
    return CreateAcceleratorTableA(entries, 2);
}

void BuildPlainDemo(HINSTANCE instance, PlainDemo* demo)
{
    *demo = PlainDemo{};
    for (int i = 0; i < 5; ++i) demo->cursors[i] = LoadCursorA(nullptr, MAKEINTRESOURCEA(CURSOR_NUMBERS[i]));

    RegisterPlainWindowClass(instance, CLASS_NAME, WindowProc);

    RECT outer = {216, 0, 216 + 320, 340};
    // The client area is worked out for 320 by 340. FALSE leaves the menu out of the sum, so the
    // bar set below takes its height from those 340 rows. Only the size is used; the window is
    // placed at 216, 0.
    AdjustWindowRect(&outer, WINDOW_STYLE, FALSE);
    HWND window = CreateWindowExA(0, CLASS_NAME, "Vantrel DEMO", WINDOW_STYLE, 216, 0, outer.right - outer.left,
                                  outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
    demo->window = window;
    demo->menu = LoadMenuA(instance, "menu_1");
    SetMenu(window, demo->menu);
    const Builder b{window, instance, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))};

    char string1[STRING_MAXIMUM_LENGTH + 1] = "";
    char string2[STRING_MAXIMUM_LENGTH + 1] = "";
    b.Text(10, 10, 10, 50, 20, " String 1:");
    b.Text(11, 10, 30, 50, 20, " String 2:");
    LoadStringA(instance, 1, string1, sizeof string1);
    b.Text(12, 60, 10, 250, 20, string1);
    LoadStringA(instance, 2, string2, sizeof string2);
    b.Text(13, 60, 30, 250, 20, string2);

    b.Frame(20, 80, 60, 60, 70, "Icon Nr.");
    demo->iconByNumber = LoadIconA(instance, MAKEINTRESOURCEA(1));
    b.Image(21, 90, 80, 40, 40, demo->iconByNumber, true);
    b.Frame(25, 160, 60, 60, 70, "Icon Str.");
    demo->iconByName = LoadIconA(instance, "icon_1");
    b.Image(26, 170, 80, 40, 40, demo->iconByName, true);
    b.Frame(30, 50, 140, 90, 100, "Bitmap Nr.");
    demo->bitmapByNumber = LoadBitmapA(instance, MAKEINTRESOURCEA(1));
    b.Image(31, 60, 160, 70, 70, demo->bitmapByNumber, false);
    b.Frame(35, 160, 140, 90, 100, "Bitmap Str.");
    demo->bitmapByName = LoadBitmapA(instance, "bitmap_1");
    b.Image(36, 170, 160, 70, 45, demo->bitmapByName, false);

    b.Text(40, 10, 250, 60, 20, " Version K:");
    b.Text(41, 10, 270, 60, 20, " Version L:");
    b.Text(42, 70, 250, 240, 20, "1.05");
    b.Text(43, 70, 270, 240, 20, "Vantrel V1.05  17.11.2005");
    // The two umlauts are single Windows-1252 bytes. Each hex escape ends by itself, as the
    // letters after them, h and p, are not hex digits.
    b.Text(44, 10, 290, 300, 20, "W\xE4hle einen Men\xFCpunkt aus !", SS_CENTER);  // "Wähle einen Menüpunkt aus !"
    b.Control(45, "BUTTON", 0, BUTTON_STYLE, 240, 80, 70, 40, "VuvuVar\rInfo");

    demo->shortcuts = CreatePlainShortcuts();
}

// The window goes before the images, so no control still shows one when it is deleted. A caller
// whose window is already destroyed must set demo->window to null first, as WinMain does; the rest
// is released either way.
void ReleasePlainDemo(PlainDemo* demo)
{
    // WM_DESTROY posts a quit message, which is not wanted when the window
    // goes without the user: the procedure is taken away first.
    if (demo->window) {
        SetWindowLongPtrA(demo->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcA));
        DestroyWindow(demo->window);
    }
    DestroyAcceleratorTable(demo->shortcuts);
    DestroyMenu(demo->menu);
    DestroyIcon(demo->iconByNumber);
    DestroyIcon(demo->iconByName);
    DeleteObject(demo->bitmapByNumber);
    DeleteObject(demo->bitmapByName);
    for (HCURSOR cursor : demo->cursors) DestroyCursor(cursor);
    *demo = PlainDemo{};
}
