// The runner's side of the refusals: one child process per point (a plan),
// with a bound on its time, the points of a scenario taken from the calls
// of its clean run, and the one checker every run goes through.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/robustness/fault_scenarios.h"

// What happened to one child.
struct ChildRun {
    FaultPlan plan;
    bool hung = false;   // no end within the bound: ended from here
    DWORD exitCode = 0;
    std::string crash;   // the child's crash line, if it wrote one
    FaultObservation seen;
};

// The environment variable a child reads its run from:
// "<scenario>|<plan>|<file to write the observation to>".
constexpr char FAULT_RUN_VARIABLE[] = "VANTREL_FAULT_RUN";
// The exit code of a child that found the program hung and wrote so.
constexpr UINT FAULT_CHILD_HANG_EXIT = 4;

// Runs the plans in children of fault_child.exe, `parallel` at a time.
std::vector<ChildRun> RunFaultChildren(const FaultScenario& scenario, const std::vector<FaultPlan>& plans,
                                       int parallel);

// Every point the clean run reached: each call of each import, refused
// once and from there on.
std::vector<FaultPlan> FaultPointsOf(const FaultObservation& clean);

enum class Verdict { Sound, Crash, Hang, WrongResult, Leak, Silent };
constexpr int VERDICT_COUNT = 6;
const char* VerdictName(Verdict verdict);

struct PointVerdict {
    Verdict verdict = Verdict::Sound;
    bool reached = false;                // the plan refused a call
    std::vector<std::string> findings;   // "<verdict>: what", each thing the checker saw
};

// The one checker: the run against the clean run of its scenario.
PointVerdict CheckFaultPoint(const FaultObservation& clean, const ChildRun& run);
// What is wrong with a clean run itself ("" when it is fit to compare with).
std::string CheckCleanRun(const ChildRun& clean);
