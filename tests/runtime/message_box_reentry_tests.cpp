// A box shown from a window's WM_ENABLE while MessageBoxModal gives the
// thread's windows back: the nested call must not touch the nodes the outer
// call is still walking. The boxes are real; a second thread presses OK on
// each as a user would, and every wait is bounded.
#include <windows.h>

#include <string>
#include <vector>

#include "runtime/heaps.h"
#include "runtime/message_box_modal.h"
#include "tests/support/box_watcher.h"
#include "tests/support/runtime_fixture.h"

using namespace vantrel;

namespace {

constexpr char REENTRY_CLASS[] = "VantrelReentryWindow";
constexpr int WINDOW_COUNT = 4;
constexpr DWORD BOUND_MS = 10000;

// Written by the box thread, read by the test thread once that thread ended.
struct Scenario {
    HWND windows[WINDOW_COUNT] = {};
    bool armed = false;  // the next WM_ENABLE(TRUE) shows the nested box
    HWND owner = nullptr;  // the box's owner, which the box itself disables and enables
    int threadNodesWhenEnabled = -1;  // nodes of the thread still listed as the first window came back
    bool nestedRan = false;
    int nestedResult = 0;
    int outerResult = 0;
    bool enabledAfter[WINDOW_COUNT] = {};
    bool listEmptyAfter = false;
    bool nodeHeapValidAfter = false;
};
Scenario Reentry;

LRESULT CALLBACK ReentryWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ENABLE && wParam && Reentry.armed && window != Reentry.owner) {
        Reentry.armed = false;
        // Whatever the nested call finds listed for the thread it frees.
        Reentry.threadNodesWhenEnabled = 0;
        for (ListNode* node = DisabledWindowList.head; node; node = node->next)
            if (static_cast<DisabledWindow*>(PayloadOfNode(node))->threadId == GetCurrentThreadId())
                ++Reentry.threadNodesWhenEnabled;
        Reentry.nestedResult = MessageBoxModal("Zweite", "Aus WM_ENABLE", MB_OK);
        Reentry.nestedRan = true;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

DWORD WINAPI BoxThread(void*)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = ReentryWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = REENTRY_CLASS;
    RegisterClassA(&windowClass);
    for (int i = 0; i < WINDOW_COUNT; ++i) {
        Reentry.windows[i] = CreateWindowExA(0, REENTRY_CLASS, "Fenster", WS_OVERLAPPEDWINDOW, 40 + 60 * i, 40,
                                         200, 120, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ShowWindow(Reentry.windows[i], i == 0 ? SW_SHOW : SW_SHOWNOACTIVATE);
    }

    Reentry.owner = GetForegroundWindow();
    Reentry.armed = true;
    Reentry.outerResult = MessageBoxModal("Erste", "Der erste Kasten", MB_OK);

    for (int i = 0; i < WINDOW_COUNT; ++i) Reentry.enabledAfter[i] = IsWindowEnabled(Reentry.windows[i]) != 0;
    Reentry.listEmptyAfter = DisabledWindowList.head == nullptr;
    Reentry.nodeHeapValidAfter = HeapValidate(NodeHeap, 0, nullptr) != 0;
    for (HWND window : Reentry.windows) DestroyWindow(window);
    UnregisterClassA(REENTRY_CLASS, GetModuleHandleA(nullptr));
    return 0;
}

int DisabledTestWindows()
{
    int disabled = 0;
    for (HWND window : Reentry.windows)
        if (!IsWindowEnabled(window)) ++disabled;
    return disabled;
}

}  // namespace

class MessageBoxReentryTest : public RuntimeFixture {};

TEST_F(MessageBoxReentryTest, ABoxShownWhileWindowsAreGivenBackLeavesEveryWindowEnabled)
{
    Reentry = Scenario{};
    DWORD boxThreadId = 0;
    // Suspended until the watcher covers it, so that no box comes before.
    HANDLE thread = CreateThread(nullptr, 0, BoxThread, nullptr, CREATE_SUSPENDED, &boxThreadId);
    ASSERT_NE(thread, nullptr);

    // The watcher presses OK on each box of the box thread, as a user would.
    std::vector<int> disabledUnderBox;
    BoxWatchOptions options;
    options.threadId = boxThreadId;
    options.onBox = [&disabledUnderBox](const BoxRecord&) { disabledUnderBox.push_back(DisabledTestWindows()); };
    BoxWatcher boxes(options);
    ResumeThread(thread);
    const bool ended = WaitForSingleObject(thread, BOUND_MS) == WAIT_OBJECT_0;
    if (!ended) {
        // The outer call follows freed links and may never come back.
        TerminateThread(thread, 1);
        DisabledWindowList.head = nullptr;
    }
    CloseHandle(thread);
    const std::vector<BoxRecord> seen = boxes.Stop();
    ASSERT_TRUE(ended) << "MessageBoxModal did not return within " << BOUND_MS << " ms after a box was shown "
                       << "from WM_ENABLE while it re-enabled the windows; boxes pressed: " << seen.size() << "\n" << boxes.Describe();

    // Without a successor still to walk the case would show nothing.
    ASSERT_EQ(seen.size(), 2u) << "boxes seen: the first and the one shown from WM_ENABLE\n" << boxes.Describe();
    EXPECT_EQ(seen[0].caption, "Erste");
    EXPECT_EQ(seen[1].caption, "Zweite");
    EXPECT_GE(disabledUnderBox.front(), 2) << "windows disabled while the first box was up";
    EXPECT_TRUE(Reentry.nestedRan);
    EXPECT_EQ(Reentry.threadNodesWhenEnabled, 0)
        << "nodes the outer call was still to walk were listed when the first window came back, so the "
           "nested call freed them";
    EXPECT_EQ(Reentry.nestedResult, IDOK);
    EXPECT_EQ(Reentry.outerResult, IDOK);
    for (int i = 0; i < WINDOW_COUNT; ++i) EXPECT_TRUE(Reentry.enabledAfter[i]) << "window " << i << " stayed disabled";
    EXPECT_TRUE(Reentry.listEmptyAfter) << "the disabled-window list kept nodes of the thread";
    EXPECT_TRUE(Reentry.nodeHeapValidAfter) << "the node heap is damaged";
}
