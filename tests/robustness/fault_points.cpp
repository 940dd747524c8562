/*
 * Starts one child process per fault plan, reads back what each child wrote and judges it. A clean
 * run has to come first: the call counts in its observation give FaultPointsOf the plans to try,
 * and the same observation is what CheckFaultPoint measures the refused runs against.
 * RunFaultChildren passes a plan to a child through an environment variable and gets the
 * observation back through a temporary file, with the child's output in a log beside it.
 * CheckCleanRun sends the clean run through the same checker, compared with itself, before it is
 * used as a measure.
 */
#include "tests/robustness/fault_points.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/fixture_paths.h"

namespace {

constexpr char CHILD_PROGRAM[] = "fault_child.exe";
constexpr char CHILD_FILTER[] = "--gtest_filter=FaultChild.*";
// Stands in for an exit code when CreateProcessA made no process. With no observation to read, the
// checker then notes a crash with exit code 0xFFFFFFFF.
constexpr DWORD LAUNCH_FAILED = 0xFFFFFFFF;
constexpr DWORD END_WAIT_MS = 10000;
// Must stay equal to the constant of the same name in fault_scenarios.cpp, which is set before a
// call. A failed run that still shows this value gave no reason.
constexpr DWORD UNTOUCHED_LAST_ERROR = 0x2BAD;
constexpr size_t LOG_TAIL = 400;
constexpr char MISSING_TEXT[] = "existiert nicht";

// Reasons that say the resource, the file or the call's arguments are at
// fault: untrue when the system refused.
constexpr DWORD MISLEADING_REASONS[] = {
    ERROR_FILE_NOT_FOUND,          ERROR_PATH_NOT_FOUND,          ERROR_INVALID_DATA,
    ERROR_INVALID_PARAMETER,       ERROR_MOD_NOT_FOUND,           ERROR_BAD_EXE_FORMAT,
    ERROR_RESOURCE_DATA_NOT_FOUND, ERROR_RESOURCE_TYPE_NOT_FOUND, ERROR_RESOURCE_NAME_NOT_FOUND,
    ERROR_RESOURCE_LANG_NOT_FOUND,
};

// A started child not yet collected. `index` is its place in both `plans` and the results, so
// children may end in any order and the results still match the plans.
struct Running {
    size_t index = 0;
    HANDLE process = nullptr;
    DWORD started = 0;
    std::string file;
};

// With a unique number of 0 the system also creates the empty file, which reserves the name. If
// the child ends before writing, the empty file parses to an observation that is not finished.
std::string TempFileName()
{
    char directory[MAX_PATH] = "";
    char name[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, directory);
    GetTempFileNameA(directory, "flt", 0, name);
    return name;
}

// A file that cannot be opened gives an empty text, the same as a child that wrote nothing.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The TRUE in the security attributes makes the handle inheritable, without which the child could
// not use it as its standard output. The result may be INVALID_HANDLE_VALUE, so Launch tests it
// before closing.
HANDLE InheritableFile(const std::string& path)
{
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts one child; its output and errors go to `<file>.log`.
HANDLE Launch(const FaultScenario& scenario, const FaultPlan& plan, const std::string& file)
{
    // The child splits this at the first two '|', for example "icon.file.0", then the plan, then
    // the rest as the path. The file therefore comes last.
    const std::string run = scenario.name + "|" + DescribePlan(plan) + "|" + file;
    // CreateProcessA gets no environment block of its own, so the child copies this process's
    // variables. The variable is shared by the whole process: two launches at once would overwrite
    // each other's run.
    SetEnvironmentVariableA(FAULT_RUN_VARIABLE, run.c_str());
    std::string commandLine = "\"" + PathBesideProgram(CHILD_PROGRAM) + "\" " + CHILD_FILTER;
    HANDLE log = InheritableFile(file + ".log");
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = log;
    startup.hStdError = log;
    PROCESS_INFORMATION info{};
    const BOOL made = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                     &startup, &info);
    SetEnvironmentVariableA(FAULT_RUN_VARIABLE, nullptr);
    // The child has its own inherited handle to the log; this one would otherwise stay open for as
    // long as the runner lives.
    if (log != INVALID_HANDLE_VALUE) CloseHandle(log);
    if (!made) return nullptr;
    CloseHandle(info.hThread);
    return info.hProcess;
}

// Takes the last "crash:" in the log up to the end of its line: "a\r\ncrash: x\r\nb" gives "crash:
// x". Empty when there is none.
std::string CrashLine(const std::string& log)
{
    const size_t at = log.rfind("crash:");
    if (at == std::string::npos) return "";
    const size_t end = log.find_first_of("\r\n", at);
    return log.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Turns a child that ended, or one whose time is up, into its ChildRun, then closes the process
// handle and deletes both files. The caller still has to remove the emptied entry from its list.
void Collect(Running& child, bool hung, ChildRun& run)
{
    run.hung = hung;
    if (hung) {
        TerminateProcess(child.process, 1);
        // TerminateProcess returns before the process is gone. Without the wait the exit code
        // could still read as active and the files could still be held open when they are read and
        // deleted.
        WaitForSingleObject(child.process, END_WAIT_MS);
    }
    GetExitCodeProcess(child.process, &run.exitCode);
    CloseHandle(child.process);
    run.seen = ParseObservation(ReadFile(child.file));
    const std::string log = ReadFile(child.file + ".log");
    run.crash = CrashLine(log);
    // A child that ended without its crash filter: the end of what it wrote.
    if (run.crash.empty() && !run.seen.finished && !hung)
        run.crash = "ended with exit code " + std::to_string(run.exitCode) + " after: " +
                    log.substr(log.size() > LOG_TAIL ? log.size() - LOG_TAIL : 0);
    DeleteFileA(child.file.c_str());
    DeleteFileA((child.file + ".log").c_str());
    child = Running{};
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::string Quoted(const std::string& text)
{
    return text.empty() ? "nothing" : "\"" + text + "\"";
}

// A census of counts ("name=value, ..."; the demo's, taken in processes of
// their own) holds what the clean run's holds when no count is higher and
// no file view is new: a refused load leaves the system less to keep.
bool CountsWithin(const std::string& seen, const std::string& clean, std::string* over)
{
    // Splits "heaps kept=1, views added=a.nls b.nls " into two named values. A part without '=' is
    // dropped.
    auto parse = [](const std::string& text) {
        std::map<std::string, std::string> items;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find(", ", at);
            if (end == std::string::npos) end = text.size();
            const std::string item = text.substr(at, end - at);
            const size_t equals = item.find('=');
            if (equals != std::string::npos) items[item.substr(0, equals)] = item.substr(equals + 1);
            at = end + 2;
        }
        return items;
    };
    const auto seenItems = parse(seen);
    const auto cleanItems = parse(clean);
    // Walks the names of the refused run, so a count that only the clean run has is no complaint.
    // A name the clean run lacks counts there as 0: "heaps kept=2" against 1 is reported, 0
    // against 1 is not.
    for (const auto& [name, value] : seenItems) {
        const auto found = cleanItems.find(name);
        const std::string was = found == cleanItems.end() ? "" : found->second;
        if (name == "views added") {
            std::istringstream views(value);
            std::string view;
            while (views >> view)
                if (!Contains(" " + was, " " + view + " ")) *over += "\n  view left: " + view;
        } else if (std::strtol(value.c_str(), nullptr, 10) > std::strtol(was.c_str(), nullptr, 10)) {
            *over += "\n  " + name + ": " + value + ", the clean run " + was;
        }
    }
    // Tells the result from the text alone, so the caller must pass an empty string.
    return over->empty();
}

}  // namespace

// Keeps up to `parallel` children running and returns the runs in the order of the plans.
// `parallel` must be at least 1, or no plan is ever started, and at most 64, the most handles one
// WaitForMultipleObjects takes.
std::vector<ChildRun> RunFaultChildren(const FaultScenario& scenario, const std::vector<FaultPlan>& plans,
                                       int parallel)
{
    std::vector<ChildRun> runs(plans.size());
    std::vector<Running> running;
    size_t next = 0;
    while (next < plans.size() || !running.empty()) {
        while (next < plans.size() && static_cast<int>(running.size()) < parallel) {
            Running child;
            child.index = next;
            child.file = TempFileName();
            child.process = Launch(scenario, plans[next], child.file);
            child.started = GetTickCount();
            runs[next].plan = plans[next];
            if (!child.process) {
                // A failed launch is not tried again. Its run stays unfinished, which the checker
                // reports, and the loop goes on to the next plan.
                runs[next].exitCode = LAUNCH_FAILED;
                DeleteFileA(child.file.c_str());
            } else {
                running.push_back(child);
            }
            ++next;
        }
        // Nothing runs, so the inner loop has been through the remaining plans and their launches
        // failed. The outer condition then ends the loop instead of waiting on no handles.
        if (running.empty()) continue;
        std::vector<HANDLE> handles;
        for (const Running& child : running) handles.push_back(child.process);
        // Woken by an end, or at the latest when the oldest child's bound is up.
        DWORD wait = scenario.boundMs;
        // With a bound of 20000 ms and children that have run 5000 and 12000 ms, the wait is 8000
        // ms. A child past its bound gives 0, since the unsigned subtraction would wrap to a huge
        // wait.
        for (const Running& child : running) {
            const DWORD spent = GetTickCount() - child.started;
            wait = std::min(wait, spent >= scenario.boundMs ? 0 : scenario.boundMs - spent);
        }
        // The result is not needed: several children may have ended at once, so the loop below
        // asks each one.
        WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, wait);
        // `i` advances only past a child that stays, because erase moves the next one into its
        // place.
        for (size_t i = 0; i < running.size();) {
            Running& child = running[i];
            // The end is asked before the time. A child found ended is collected as ended, even
            // when its bound has passed too.
            const bool ended = WaitForSingleObject(child.process, 0) == WAIT_OBJECT_0;
            const bool over = GetTickCount() - child.started >= scenario.boundMs;
            if (!ended && !over) {
                ++i;
                continue;
            }
            Collect(child, !ended, runs[child.index]);
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return runs;
}

// Counts of "CreateWindowExA=2" give four plans: call 1 once, call 1 and on, call 2 once, call 2
// and on. Names not in the import table and imports not marked refusable give none.
std::vector<FaultPlan> FaultPointsOf(const FaultObservation& clean)
{
    std::vector<FaultPlan> points;
    std::istringstream counts(clean.counts);
    std::string item;
    while (counts >> item) {
        const size_t equals = item.find('=');
        if (equals == std::string::npos) continue;
        const int import = FallibleImportIndex(item.substr(0, equals));
        const long calls = std::strtol(item.c_str() + equals + 1, nullptr, 10);
        if (import < 0 || !FALLIBLE_IMPORTS[import].refusable) continue;
        for (int32_t call = 1; call <= calls; ++call)
            for (FaultMode mode : {FaultMode::Once, FaultMode::FromThereOn}) points.push_back({import, call, mode});
    }
    return points;
}

const char* VerdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Sound: return "sound";
    case Verdict::Crash: return "crash";
    case Verdict::Hang: return "hang";
    case Verdict::WrongResult: return "wrong result";
    case Verdict::Leak: return "leak";
    case Verdict::Silent: return "silent";
    }
    return "?";
}

// Judges in three stages: did the child end in order, does what it saw hold against the clean run,
// and which of the kinds found ranks highest. The findings keep every complaint, also those of
// lower rank.
PointVerdict CheckFaultPoint(const FaultObservation& clean, const ChildRun& run)
{
    PointVerdict verdict;
    const FaultObservation& seen = run.seen;
    verdict.reached = seen.refusals > 0;
    bool found[VERDICT_COUNT] = {};
    auto note = [&](Verdict kind, const std::string& what) {
        found[static_cast<int>(kind)] = true;
        verdict.findings.push_back(std::string(VerdictName(kind)) + ": " + what);
    };

    if (run.hung) {
        note(Verdict::Hang, "no end within the bound");
    } else if (run.exitCode == FAULT_CHILD_HANG_EXIT) {
        for (const std::string& problem : seen.problems) note(Verdict::Hang, problem.substr(problem.find(' ') + 1));
        if (seen.problems.empty()) note(Verdict::Hang, "the child found the program hung");
    } else if (!seen.finished) {
        char code[32];
        std::snprintf(code, sizeof code, "exit code 0x%08lX", static_cast<unsigned long>(run.exitCode));
        note(Verdict::Crash, run.crash.empty() ? code : run.crash);
    }
    // After a crash or a hang the observation is empty or partial, and comparing it would only add
    // complaints that follow from the first.
    if (!found[static_cast<int>(Verdict::Crash)] && !found[static_cast<int>(Verdict::Hang)]) {
        for (const std::string& problem : seen.problems)
            note(problem.compare(0, 7, "silent:") == 0 ? Verdict::Silent : Verdict::WrongResult,
                 problem.substr(problem.find(' ') + 1));

        // The result contract: what the clean run gives with no reason, or the
        // failure value with a true reason.
        if (!seen.failed) {
            if (seen.result != clean.result)
                note(Verdict::WrongResult, "result " + Quoted(seen.result) + ", the clean run gives " +
                                               Quoted(clean.result));
            // The scenarios set 0x2BAD before the call, so a success has to have put the last
            // error back to 0.
            if (seen.reasonKind == ReasonKind::LastError && seen.reason != 0)
                note(Verdict::WrongResult, "success with last error " + std::to_string(seen.reason));
        } else if (!verdict.reached) {
            note(Verdict::WrongResult, "fails though nothing was refused");
        } else if (seen.reasonKind == ReasonKind::LastError) {
            // Either value means the failure named no reason: 0 claims success, and 0x2BAD is what
            // was there before the call.
            if (seen.reason == 0 || seen.reason == UNTOUCHED_LAST_ERROR) {
                note(Verdict::Silent, "failed with last error " + std::to_string(seen.reason));
            } else if (std::find(std::begin(MISLEADING_REASONS), std::end(MISLEADING_REASONS), seen.reason) !=
                       std::end(MISLEADING_REASONS)) {
                note(Verdict::WrongResult, "a refused call reported as reason " + std::to_string(seen.reason));
            }
        } else if (seen.reasonKind == ReasonKind::ExitCode && seen.reason == 0) {
            note(Verdict::Silent, Quoted(seen.result) + ": no window and exit code 0");
        }

        // One box exactly where a report was asked and a call failed.
        if (seen.expectedBoxes >= 0 && seen.boxes != seen.expectedBoxes) {
            if (seen.expectedBoxes == 1 && seen.boxes == 0) {
                note(Verdict::Silent, "no box though a report was asked");
            } else {
                note(Verdict::WrongResult, std::to_string(seen.boxes) + " boxes where " +
                                               std::to_string(seen.expectedBoxes) + " belong");
            }
        }
        if (seen.boxes > 0 && verdict.reached && Contains(seen.boxText, MISSING_TEXT))
            note(Verdict::WrongResult, "the box calls a refused call a missing resource: " + Quoted(seen.boxText));

        std::string over;
        // A census comes in two forms. One of "name=value" counts may be lower than the clean
        // run's; the other lists differences, is empty when nothing was left, and has to match
        // exactly.
        if (Contains(clean.census, "=") ? !CountsWithin(seen.census, clean.census, &over) : seen.census != clean.census)
            note(Verdict::Leak, "the census differs:" + (over.empty() ? seen.census : over));
        // The repeat ran in the same process after the refusal. A difference here means the
        // refusal left something behind that changes later calls.
        if (seen.again != clean.again || seen.againReason != clean.againReason || seen.againBoxes != clean.againBoxes)
            note(Verdict::WrongResult, "with nothing refused the same again gives " + Quoted(seen.again) +
                                           " with reason " + std::to_string(seen.againReason) + " and " +
                                           std::to_string(seen.againBoxes) + " boxes");
        if (seen.nullHeapCalls)
            note(Verdict::WrongResult, std::to_string(seen.nullHeapCalls) + " heap calls with a null heap, first " +
                                           seen.nullHeapCall);
    }
    // The first kind found in this order gives the verdict: a run with both a leak and a silent
    // failure is a Leak. With nothing found it stays Sound.
    for (Verdict kind : {Verdict::Crash, Verdict::Hang, Verdict::WrongResult, Verdict::Leak, Verdict::Silent}) {
        if (found[static_cast<int>(kind)]) {
            verdict.verdict = kind;
            break;
        }
    }
    return verdict;
}

// Compared with itself a run cannot differ, so only the checks that need no comparison can speak.
// What that hides, a failing clean run or things left behind, is added below.
std::string CheckCleanRun(const ChildRun& clean)
{
    PointVerdict verdict = CheckFaultPoint(clean.seen, clean);
    std::string out;
    for (const std::string& finding : verdict.findings) out += "\n  " + finding;
    if (clean.seen.failed) out += "\n  the clean run fails: " + Quoted(clean.seen.result);
    // A census of differences that is not empty is something left behind.
    if (clean.seen.census.find('\n') != std::string::npos) out += "\n  the clean run leaves:" + clean.seen.census;
    // FaultPointsOf would make no plan from empty counts, and the scenario would pass without a
    // single refusal.
    if (clean.seen.finished && clean.seen.counts.empty()) out += "\n  the clean run made no fallible call";
    return out;
}
