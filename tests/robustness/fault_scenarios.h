// What runs in one child process with one plan of refusals: a scenario of
// the product (a loader form, a set-up pair, the demo, the string
// variables, the modal box), and what was seen of it, for the checker.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "tests/support/fault_injection.h"

// How a failure says why.
enum class ReasonKind {
    LastError,  // GetLastError after the call
    ExitCode,   // the program's exit code
    None        // the operation has no way to say (it keeps what it had)
};

struct FaultObservation {
    bool finished = false;   // the child got to the end and wrote it all
    int32_t refusals = 0;    // calls the plan refused
    std::string counts;      // the calls of the run per import: "HeapAlloc=3 LoadIconA=1"
    bool failed = false;     // the result is the failure value (0, the empty text, no window)
    ReasonKind reasonKind = ReasonKind::LastError;
    std::string result;      // what the result is, alike for alike results
    DWORD reason = 0;        // the last error or exit code
    int expectedBoxes = -1;  // -1: boxes are not checked
    int boxes = 0;
    std::string boxText;     // the first box's text
    std::vector<std::string> problems;  // "<kind>: what", kind "wrong" or "silent", seen by the scenario
    std::string census;      // the differences of what the process holds, or its end state
    std::string again;       // the same call with nothing refused
    DWORD againReason = 0;
    int againBoxes = 0;
    int32_t nullHeapCalls = 0;
    std::string nullHeapCall;
};

std::string SerializeObservation(const FaultObservation& seen);
FaultObservation ParseObservation(const std::string& text);

struct FaultScenario {
    std::string name;  // "icon.file.1", "pair.reslib", "demo", ...
    bool desktop;      // shows windows or boxes
    DWORD boundMs;     // for one child run
};

// Every scenario, loader forms first.
const std::vector<FaultScenario>& FaultScenarios();
const FaultScenario* FindFaultScenario(const std::string& name);

// Runs the scenario in this process with the plan; call once per process.
FaultObservation RunFaultScenario(const FaultScenario& scenario, const FaultPlan& plan);
