// The demo in-process, set up and driven as the program does it: the steps
// of the start-up before its window, and the event loop run for a list of
// requests that ends with the close request.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <thread>
#include <vector>

#include "app/demo_event_loop.h"
#include "app/demo_layout.h"
#include "app/demo_state.h"
#include "app/demo_window.h"
#include "tests/support/box_watcher.h"
#include "tests/support/wait.h"

// The start-up's steps between RuntimeStartup and BuildDemoWindow (the
// library's texts are converted by RuntimeStartup itself): the demo's texts
// in the active code page, a clear record and the region cursors.
inline void PrepareDemo()
{
    ConvertDemoWindowTexts();
    ConvertStatusTexts();
    DemoState = DemoRecord{};
    LoadDemoCursors();
}

// One WM_COMMAND as a menu choice (lParam 0) or a control's event gives it.
struct DemoCommand {
    WPARAM wParam;
    LPARAM lParam;
};

// The loop run once for these commands and then the close request, which
// it takes after them: it returns with the window still open.
inline void RunDemoLoopFor(HWND window, std::initializer_list<DemoCommand> commands)
{
    for (const DemoCommand& command : commands) PostMessageA(window, WM_COMMAND, command.wParam, command.lParam);
    PostMessageA(window, WM_CLOSE, 0, 0);
    RunDemoEventLoop();
}

// How long the info box may take to show and go.
constexpr DWORD INFO_BOX_WAIT_MS = 10000;

// The info button's click through the loop. The close request comes once
// the box `boxes` sees is gone: while it is up, its own message loop would
// take it. Gives the boxes seen.
inline std::vector<BoxRecord> RunDemoLoopForTheInfoBox(HWND window, BoxWatcher& boxes)
{
    HWND button = GetDlgItem(window, INFO_BUTTON_ID);
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(INFO_BUTTON_ID, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    std::thread closer([&] {
        WaitUntil([&] { return boxes.Count() == 1 && boxes.Boxes()[0].dismissed; }, INFO_BOX_WAIT_MS);
        PostMessageA(window, WM_CLOSE, 0, 0);
    });
    RunDemoEventLoop();
    closer.join();
    return boxes.Stop();
}
