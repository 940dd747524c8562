// The demo's window as a plain Win32 program, for the start-up benchmark.
// Built a second time with PLAIN_DEMO_COMMON_CONTROLS, it also initialises
// the common controls first, as the runtime's set-up does, so that their
// share of the start-up shows.
#include <windows.h>
#ifdef PLAIN_DEMO_COMMON_CONTROLS
#include <commctrl.h>
#endif

#include "tests/bench/plain_demo_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
#ifdef PLAIN_DEMO_COMMON_CONTROLS
    InitCommonControls();
#endif
    PlainDemo demo;
    BuildPlainDemo(instance, &demo);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (!TranslateAcceleratorA(demo.window, demo.shortcuts, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    // The window went with WM_CLOSE.
    demo.window = nullptr;
    ReleasePlainDemo(&demo);
    return 0;
}
