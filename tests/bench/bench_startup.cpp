// Case 6: from process start until the demo window is shown with its
// controls, the demo program against a plain Win32 program that opens the
// same window, both started and watched from here the same way.
#include <string>
#include <vector>

#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include "app/demo_event_loop.h"
#include "app/demo_window.h"
#include "app/demo_state.h"
#include "tests/bench/bench.h"
#include "tests/bench/plain_demo_window.h"
#include "tests/support/fixture_paths.h"
#include "ui/windows/events.h"
#include "ui/windows/window_system.h"

using namespace vantrel;

namespace {

const char WINDOW_TITLE[] = "Vantrel DEMO";
constexpr int CONTROL_COUNT = 18;
constexpr DWORD START_TIMEOUT_MS = 20000;
constexpr DWORD EXIT_TIMEOUT_MS = 10000;

struct ChildCheck {
    int count;
    bool allShownAndPainted;
};

BOOL CALLBACK CheckChild(HWND child, LPARAM context)
{
    auto* check = reinterpret_cast<ChildCheck*>(context);
    ++check->count;
    if (!IsWindowVisible(child) || GetUpdateRect(child, nullptr, FALSE)) check->allShownAndPainted = false;
    return TRUE;
}

// The process's visible top-level window of that title, or null.
HWND FindProgramWindow(DWORD processId)
{
    for (HWND window = FindWindowExA(nullptr, nullptr, nullptr, WINDOW_TITLE); window;
         window = FindWindowExA(nullptr, window, nullptr, WINDOW_TITLE)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId && IsWindowVisible(window)) return window;
    }
    return nullptr;
}

// Shown with its controls: visible, with a menu, with exactly the
// eighteen child windows, each visible, and nothing of it left to paint.
bool ShownWithControls(HWND window)
{
    if (!GetMenu(window) || GetUpdateRect(window, nullptr, FALSE)) return false;
    ChildCheck check{0, true};
    EnumChildWindows(window, CheckChild, reinterpret_cast<LPARAM>(&check));
    return check.count == CONTROL_COUNT && check.allShownAndPainted;
}

struct ProgramMemory {
    SIZE_T privateBytes = 0;
    SIZE_T workingSet = 0;
};

// What the started program holds once its window is shown and it waits
// for input; otherwise the reason it could not be read.
std::string ReadShownMemory(HANDLE process, ProgramMemory* memory)
{
    const DWORD idle = WaitForInputIdle(process, START_TIMEOUT_MS);
    if (idle != 0) return "WaitForInputIdle gave " + std::to_string(idle);
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters))
        return "GetProcessMemoryInfo failed, error " + std::to_string(GetLastError());
    // Wine leaves PrivateUsage 0; PagefileUsage is the same commit charge.
    memory->privateBytes = counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
    memory->workingSet = counters.WorkingSetSize;
    if (!memory->privateBytes || !memory->workingSet)
        return "GetProcessMemoryInfo gave private bytes " + std::to_string(memory->privateBytes) +
               " and working set " + std::to_string(memory->workingSet);
    return "";
}

// Seconds from CreateProcess until the window is shown; negative on failure.
// With `memory`, what the program holds then is read too. The program is
// then closed through its window and waited for.
double TimeStartUp(const std::string& program, std::string* failure, ProgramMemory* memory = nullptr)
{
    std::string command = "\"" + program + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const double start = NowSeconds();
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        *failure = "cannot start " + program;
        return -1;
    }
    CloseHandle(process.hThread);

    // Looked at once a millisecond, not more often: each look is a few
    // server calls, and the program being started needs the same server.
    double shownAfter = -1;
    HWND window = nullptr;
    for (;;) {
        if (!window) window = FindProgramWindow(process.dwProcessId);
        if (window && ShownWithControls(window)) {
            shownAfter = NowSeconds() - start;
            const std::string unread = memory ? ReadShownMemory(process.hProcess, memory) : "";
            if (!unread.empty()) {
                *failure = program + ": its memory could not be read once its window was shown: " + unread;
                shownAfter = -1;
            }
            break;
        }
        if (NowSeconds() - start > START_TIMEOUT_MS / 1000.0 ||
            WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) {
            *failure = program + (window ? ": the window did not show its controls" : ": no window appeared");
            break;
        }
    }

    if (window) PostMessageA(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, EXIT_TIMEOUT_MS) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, EXIT_TIMEOUT_MS);
        if (failure->empty()) *failure = program + " did not end when its window was closed";
        shownAfter = -1;
    }
    CloseHandle(process.hProcess);
    return shownAfter;
}

// Dispatches what is queued until the window and its controls have nothing
// left to paint; false when that does not happen within the bound.
bool PaintedInProcess(HWND window)
{
    const double start = NowSeconds();
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (ShownWithControls(window)) return true;
        if (NowSeconds() - start > START_TIMEOUT_MS / 1000.0) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
}

// The window code alone, in this process, where both sides find the common
// controls loaded already: the demo's cursors and window against the plain
// program's, each until painted.
void MeasureWindowBuilding()
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    const int warmup = Options.quick ? 1 : 3;
    const int rounds = Options.quick ? 3 : 41;
    std::vector<double> oursTimes, plainTimes, ratios;
    for (int round = -warmup; round < rounds; ++round) {
        ProgressRound(round + warmup, warmup + rounds);
        double times[2] = {0, 0};
        for (int turn = 0; turn < 2; ++turn) {
            const bool oursNow = (turn == 0) == (round % 2 == 0);
            const double start = NowSeconds();
            bool painted;
            if (oursNow) {
                LoadDemoCursors();
                BuildDemoWindow();
                painted = PaintedInProcess(CurrentWindowHandle());
                times[0] = NowSeconds() - start;
                // What the program's shutdown releases, then the window.
                ReleaseDemoResources();
                DestroyTopLevelWindow(DEMO_WINDOW_ID);
                PendingEvent = 0;
                EventState.eventCode = 0;
            } else {
                PlainDemo plain;
                BuildPlainDemo(instance, &plain);
                painted = PaintedInProcess(plain.window);
                times[1] = NowSeconds() - start;
                ReleasePlainDemo(&plain);
            }
            if (!painted) {
                NotMeasured("case 6: a window built in this process did not get painted");
                return;
            }
        }
        if (round < 0) continue;
        oursTimes.push_back(times[0]);
        plainTimes.push_back(times[1]);
        ratios.push_back(times[0] / times[1]);
    }
    const PairResult result = PairOfRounds(oursTimes, plainTimes, ratios, rounds, 1);
    AddPairRow("6", "piece: cursors, window and 18 controls until painted, in this process: demo vs plain", result,
               0, "no process start; the common controls are loaded for both");
}

}  // namespace

void RunStartUpCase()
{
    const std::string ours = PathBesideProgram("vantrel.exe");
    struct Baseline {
        const char* id;
        const char* program;
        const char* what;
        double maximumRatio;
        const char* note;
    };
    const Baseline baselines[] = {
        {"6", "plain_demo.exe", "start-up until the window is shown with its 18 controls: vantrel.exe vs plain Win32",
         1.10, "CreateProcess to shown, complete and painted, looked at each ms from outside"},
        {"6", "plain_demo_comctl.exe", "the same vs plain Win32 that also calls InitCommonControls first", 0,
         "the share of the common controls, which the runtime's set-up initialises"},
    };
    const int warmup = Options.quick ? 1 : 2;
    const int rounds = Options.quick ? 2 : 31;
    for (const Baseline& baseline : baselines) {
        const std::string plain = PathBesideProgram(baseline.program);
        std::vector<double> oursTimes, plainTimes, ratios;
        std::string failure;
        for (int round = -warmup; round < rounds; ++round) {
            ProgressRound(round + warmup, warmup + rounds);
            // The program that starts first alternates, as in every pair.
            double a, b;
            if (round % 2 == 0) {
                a = TimeStartUp(ours, &failure);
                b = a < 0 ? -1 : TimeStartUp(plain, &failure);
            } else {
                b = TimeStartUp(plain, &failure);
                a = b < 0 ? -1 : TimeStartUp(ours, &failure);
            }
            if (a < 0 || b < 0) {
                NotMeasured("case 6: " + failure);
                return;
            }
            if (round < 0) continue;
            oursTimes.push_back(a);
            plainTimes.push_back(b);
            ratios.push_back(a / b);
        }
        const PairResult result = PairOfRounds(oursTimes, plainTimes, ratios, rounds, 1);
        AddPairRow(baseline.id, baseline.what, result, baseline.maximumRatio, baseline.note);
    }
    MeasureWindowBuilding();
    AddNote("Case 6: the runtime's set-up initialises the common controls (InitCommonControls, so COMCTL32 "
            "loads with the program), which the plain program does not need for its static and button "
            "controls; the second row compares with a plain program that initialises them too, the third "
            "the window code alone.");
}

namespace {

std::string FormatKibibytes(double bytes)
{
    return FormatCount(static_cast<long long>(bytes / 1024 + 0.5)) + " KiB";
}

struct MemorySide {
    std::vector<double> ours, plain, ratios;

    void Add(double oursBytes, double plainBytes)
    {
        ours.push_back(oursBytes);
        plain.push_back(plainBytes);
        ratios.push_back(oursBytes / plainBytes);
    }
};

void AddMemoryRow(const std::string& what, const MemorySide& side, double maximumRatio, const std::string& note)
{
    const Spread ours = SpreadOf(side.ours);
    const Spread ratio = SpreadOf(side.ratios);
    Row row;
    row.id = "8";
    row.what = what;
    row.ours = FormatKibibytes(ours.median);
    row.baseline = FormatKibibytes(SpreadOf(side.plain).median);
    row.ratio = FormatRatio(ratio.median);
    row.spread = FormatRatio(ratio.low) + " - " + FormatRatio(ratio.high) + " (" +
                 std::to_string(side.ratios.size()) + " x 1)";
    if (maximumRatio > 0) {
        row.target = "<= " + FormatRatio(maximumRatio);
        row.verdict = ratio.median <= maximumRatio ? "met" : "missed";
    }
    row.note = note;
    AddRow(row);
}

}  // namespace

void RunMemoryCase()
{
    const std::string ours = PathBesideProgram("vantrel.exe");
    struct Baseline {
        const char* program;
        const char* against;
        double maximumRatio;
    };
    const Baseline baselines[] = {
        // The target is judged against the plain program that initialises
        // the common controls as the runtime's set-up does by design; the
        // row without them shows what that costs.
        {"plain_demo.exe", "plain Win32", 0},
        {"plain_demo_comctl.exe", "plain Win32 with InitCommonControls", 1.10},
    };
    const int warmup = Options.quick ? 0 : 1;
    const int rounds = Options.quick ? 1 : 9;
    for (const Baseline& baseline : baselines) {
        const std::string plain = PathBesideProgram(baseline.program);
        MemorySide privateBytes, workingSet;
        std::string failure;
        for (int round = -warmup; round < rounds; ++round) {
            ProgressRound(round + warmup, warmup + rounds);
            ProgramMemory a, b;
            bool measured;
            if (round % 2 == 0) {
                measured = TimeStartUp(ours, &failure, &a) >= 0 && TimeStartUp(plain, &failure, &b) >= 0;
            } else {
                measured = TimeStartUp(plain, &failure, &b) >= 0 && TimeStartUp(ours, &failure, &a) >= 0;
            }
            if (!measured) {
                NotMeasured("case 8: " + failure);
                return;
            }
            if (round < 0) continue;
            privateBytes.Add(static_cast<double>(a.privateBytes), static_cast<double>(b.privateBytes));
            workingSet.Add(static_cast<double>(a.workingSet), static_cast<double>(b.workingSet));
        }
        const std::string versus = std::string(": vantrel.exe vs ") + baseline.against;
        AddMemoryRow(std::string("private bytes once the window is shown") + versus, privateBytes,
                     baseline.maximumRatio, "GetProcessMemoryInfo from outside, the program idle for input");
        AddMemoryRow(std::string("working set once the window is shown") + versus, workingSet,
                     baseline.maximumRatio, "the same moment");
    }
    AddNote("Case 8: COMCTL32, which the runtime's set-up initialises, is what the program holds beyond the plain "
            "program; against a plain program that initialises it too the two hold the same. Wine leaves "
            "PrivateUsage 0, so private bytes are read as PagefileUsage, the same commit charge on Windows.");
}
