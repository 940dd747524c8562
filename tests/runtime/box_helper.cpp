// A second process for the message-box tests: it opens one window, takes
// the foreground, and on request shows a message box of its own. It ends
// on WM_CLOSE, and by itself after a while so that it never outlives a run.
#include <windows.h>

#include "tests/support/box_helper.h"

namespace {

constexpr UINT_PTR LIFETIME_TIMER = 1;
constexpr UINT LIFETIME_MS = 60000;

LRESULT CALLBACK HelperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case BOX_HELPER_SHOW_BOX:
        MessageBoxA(nullptr, BOX_HELPER_TEXT, BOX_HELPER_CAPTION, static_cast<UINT>(wParam));
        return 0;
    case WM_TIMER:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = HelperProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = BOX_HELPER_CLASS;
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, BOX_HELPER_CLASS, "Vantrel Testhelfer", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  600, 400, 300, 200, nullptr, nullptr, instance, nullptr);
    SetForegroundWindow(window);
    SetTimer(window, LIFETIME_TIMER, LIFETIME_MS, nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
