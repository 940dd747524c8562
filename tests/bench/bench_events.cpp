// Case 4: the event wait against a plain message loop, one posted message
// at a time, to a runtime window and to a plain window of the same class
// properties whose procedure does the same for that message.
#include <string>

#include "vantrel/core.h"
#include "tests/bench/bench.h"
#include "tests/bench/plain_demo_window.h"
#include "ui/windows/event_wait.h"
#include "ui/windows/events.h"
#include "ui/windows/window_system.h"

using namespace vantrel;

namespace {

constexpr ObjectId BENCH_WINDOW_ID = 1;
constexpr UINT UNKNOWN_MESSAGE = WM_APP + 1;
const char PLAIN_CLASS_NAME[] = "BenchPlainWindow";
constexpr int TOTAL_MESSAGES = 200000;

HWND PlainWindow;
HACCEL PlainShortcuts;
// Messages a batch found in the queue beyond the ones it posted.
long long ExtraMessages;

// What the runtime window's procedure does for these messages, written plainly.
LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_MOVE:
    case WM_CLOSE:
        return 0;
    case WM_ACTIVATE:
        return 1;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

void CreatePlainWindow()
{
    RegisterPlainWindowClass(ProgramInstance, PLAIN_CLASS_NAME, PlainWindowProc);
    PlainWindow = CreateWindowExA(0, PLAIN_CLASS_NAME, "Bench plain", WS_CAPTION | WS_VISIBLE, 500, 400, 200, 120,
                                  nullptr, nullptr, ProgramInstance, nullptr);
    PlainShortcuts = CreatePlainShortcuts();
}

// Dispatches whatever is queued or pending, so that a batch starts on an
// empty queue; counts what was found.
long long DrainQueue()
{
    long long drained = 0;
    MSG message;
    while (PendingEvent != 0 || PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        NextEvent();
        ++drained;
    }
    EventState.eventCode = 0;
    return drained;
}

struct PostedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

void MeasureMessage(const std::string& id, const std::string& what, const PostedMessage& posted, int total,
                    double maximumRatio, const std::string& note)
{
    HWND runtimeWindow = CurrentWindowHandle();
    const Batch ours = [&](int count) {
        for (int i = 0; i < count; ++i) {
            PostMessageA(runtimeWindow, posted.message, posted.wParam, posted.lParam);
            NextEvent();
        }
        ExtraMessages += DrainQueue();
    };
    const Batch plain = [&](int count) {
        MSG message;
        for (int i = 0; i < count; ++i) {
            PostMessageA(PlainWindow, posted.message, posted.wParam, posted.lParam);
            GetMessageA(&message, nullptr, 0, 0);
            if (!TranslateAcceleratorA(PlainWindow, PlainShortcuts, &message)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        }
        ExtraMessages += DrainQueue();
    };
    const int ops = Options.quick ? 200 : 2000;
    const int rounds = Options.quick ? 5 : total / ops;
    ExtraMessages = 0;
    const PairResult result = MeasurePair(ours, plain, Plan{ops, rounds, 1, 0});
    std::string fullNote = FormatCount(static_cast<long long>(ops) * rounds) + " messages each; " + note;
    if (ExtraMessages) fullNote += "; " + FormatCount(ExtraMessages) + " other messages were drained";
    AddPairRow(id, what, result, maximumRatio, fullNote);
}

}  // namespace

void RunEventWaitCase()
{
    CreatePlainWindow();
    // Created last, so it is the active window while the cases run.
    CreateTopLevelWindow(BENCH_WINDOW_ID, 100, 400, 200, 100, 0, "Bench runtime");
    DrainQueue();
    if (GetActiveWindow() != CurrentWindowHandle())
        AddNote("case 4: the runtime window was not the active window");

    const LPARAM f5 = 1 | (static_cast<LPARAM>(MapVirtualKeyA(VK_F5, MAPVK_VK_TO_VSC)) << 16);
    MeasureMessage("4a", "NextEvent vs a plain loop: posted message unknown to the window (WM_APP+1)",
                   {UNKNOWN_MESSAGE, 0, 0}, TOTAL_MESSAGES, 1.25,
                   "post, get, dispatch, DefWindowProcA");
    MeasureMessage("4b", "NextEvent vs a plain loop: posted key-down of F5 (not a shortcut key)",
                   {WM_KEYDOWN, VK_F5, f5}, TOTAL_MESSAGES, 1.25,
                   "the shortcut table cannot match it");

    DestroyTopLevelWindow(BENCH_WINDOW_ID);
    DestroyWindow(PlainWindow);
    DestroyAcceleratorTable(PlainShortcuts);
    DrainQueue();
}
