// The demo program when the system refuses one of its calls, once or from
// some call on: each run its own process (refusing_demo.exe), bounded in
// time, closed through its close box when its window shows, and measured
// against a run in which nothing is refused.
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "app/program_main.h"
#include "tests/support/fixture_paths.h"
#include "tests/support/processes.h"
#include "tests/support/wait.h"

namespace {

constexpr DWORD RUN_BOUND_MS = 15000;
constexpr char PROGRAM[] = "refusing_demo.exe";
constexpr char DEMO_CLASS[] = "WindowClass_0";

enum class Way { Closed, EndsAlone };

struct Refusal {
    const char* import;
    int call;
    bool onward;
    Way way;  // whether the window shows and is closed, or the program ends by itself
    UINT exitCode;
    const char* why;
};

struct Outcome {
    bool ended = false;
    bool windowShown = false;
    DWORD exitCode = 0;
    std::string report;
    std::map<std::string, long long> counts;
};

// One run: started, closed when its window shows and the plan allows it,
// ended within the bound or killed.
Outcome RunDemo(const std::string& arguments, Way way)
{
    Outcome outcome;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return outcome;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process{};
    std::string commandLine = "\"" + PathBesideProgram(PROGRAM) + "\" " + arguments;
    const BOOL started =
        CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return outcome;
    }
    const auto ended = [&process] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; };
    HWND window = nullptr;
    WaitUntil([&] { return ended() || (window = FindProcessWindow(process.dwProcessId, DEMO_CLASS)) != nullptr; },
              RUN_BOUND_MS);
    outcome.windowShown = window != nullptr;
    if (window && way == Way::Closed) {
        // Once it has drawn all it shows, so that every run is measured
        // after the same drawing: the system keeps some of what drawing a
        // frame makes until the process ends. The paint messages are sent.
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PostMessageA(window, WM_CLOSE, 0, 0);
    }
    outcome.ended = WaitForSingleObject(process.hProcess, RUN_BOUND_MS) == WAIT_OBJECT_0;
    if (!outcome.ended) TerminateProcess(process.hProcess, 1);
    GetExitCodeProcess(process.hProcess, &outcome.exitCode);
    char buffer[512];
    DWORD read = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read) outcome.report.append(buffer, read);
    CloseHandle(readEnd);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    std::istringstream words(outcome.report);
    for (std::string word; words >> word;) {
        const size_t equals = word.find('=');
        if (equals != std::string::npos)
            outcome.counts[word.substr(0, equals)] = std::atoll(word.c_str() + equals + 1);
    }
    return outcome;
}

// What a refused run may hold at the end against a run refused nothing:
// nothing that the clean run gave back, and never more of anything.
std::string Leaks(const Outcome& clean, const Outcome& refused)
{
    std::string out;
    for (const char* zero : {"records", "nodeHeap", "windows"})
        if (refused.counts.count(zero) && refused.counts.at(zero) != 0)
            out += std::string(" ") + zero + "=" + std::to_string(refused.counts.at(zero));
    for (const char* atMost : {"mainHeap", "menus", "accelerators", "iconsAndCursors"})
        if (refused.counts.count(atMost) && refused.counts.at(atMost) > clean.counts.at(atMost))
            out += std::string(" ") + atMost + " above the clean run's " + std::to_string(clean.counts.at(atMost));
    if (refused.counts.at("freeGdi") < clean.counts.at("freeGdi"))
        out += " GDI objects: " + std::to_string(clean.counts.at("freeGdi") - refused.counts.at("freeGdi")) +
               " more than the clean run's";
    return out;
}

const Refusal REFUSALS[] = {
    {"HeapCreate", 1, false, Way::EndsAlone, EXIT_WITHOUT_WINDOW, "no main heap"},
    {"HeapCreate", 2, false, Way::EndsAlone, EXIT_WITHOUT_WINDOW, "no node heap"},
    {"HeapAlloc", 1, true, Way::EndsAlone, EXIT_WITHOUT_WINDOW, "no block at all"},
    {"RegisterClassA", 1, false, Way::Closed, EXIT_CLOSED, "the template class, which no window uses"},
    {"RegisterClassA", 2, false, Way::EndsAlone, EXIT_WITHOUT_WINDOW, "the demo window's class"},
    {"CreateWindowExA", 1, false, Way::EndsAlone, EXIT_WITHOUT_WINDOW, "the demo window"},
    {"CreateWindowExA", 2, true, Way::Closed, EXIT_CLOSED, "every control"},
    {"SetWindowLongA", 1, false, Way::Closed, EXIT_CLOSED, "the first text control's subclass"},
    {"SetWindowLongA", 6, false, Way::Closed, EXIT_CLOSED, "the first image control's subclass"},
    {"SetWindowLongA", 1, true, Way::Closed, EXIT_CLOSED, "every subclass"},
    {"CreateAcceleratorTableA", 1, false, Way::Closed, EXIT_CLOSED, "the Tab shortcuts"},
    {"LoadCursorA", 1, true, Way::Closed, EXIT_CLOSED, "every cursor"},
    {"GetMessageA", 1, false, Way::EndsAlone, EXIT_EVENT_WAIT_FAILED, "the first wait"},
    {"GetMessageA", 5, true, Way::EndsAlone, EXIT_EVENT_WAIT_FAILED, "every wait from the fifth on"},
};

TEST(RefusedDemoTest, EndsAtOnceWithoutItsWindowOrRunsWithoutWhatItLacksAndLeavesNothing)
{
    const Outcome clean = RunDemo("none", Way::Closed);
    ASSERT_TRUE(clean.ended && clean.windowShown) << clean.report;
    ASSERT_EQ(clean.exitCode, EXIT_CLOSED) << clean.report;
    ASSERT_TRUE(clean.counts.count("freeGdi") && clean.counts.count("records")) << clean.report;

    for (const Refusal& refusal : REFUSALS) {
        const std::string plan =
            std::string(refusal.import) + " " + std::to_string(refusal.call) + (refusal.onward ? " on" : " once");
        SCOPED_TRACE(plan + ": " + refusal.why);
        const Outcome outcome = RunDemo(plan, refusal.way);
        ASSERT_TRUE(outcome.ended) << "still running after " << RUN_BOUND_MS << " ms; "
                                   << (outcome.windowShown ? "its window showed" : "no window showed");
        EXPECT_GE(outcome.counts.count("calls") ? outcome.counts.at("calls") : 0, refusal.call) << "the refused call was never made: " << outcome.report;
        EXPECT_EQ(outcome.exitCode, refusal.exitCode) << outcome.report;
        // A failing wait may end the program before its window is seen.
        if (refusal.exitCode != EXIT_EVENT_WAIT_FAILED) {
            EXPECT_EQ(outcome.windowShown, refusal.way == Way::Closed);
        }
        ASSERT_TRUE(outcome.counts.count("freeGdi")) << "no report of what was left: " << outcome.report;
        EXPECT_EQ(Leaks(clean, outcome), "") << outcome.report << "\n  the clean run: " << clean.report;
    }
}

}  // namespace
