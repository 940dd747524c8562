// The child of the fault-injection tests: runs one scenario with the plan
// its environment names (see fault_points.h) and writes what it saw to the
// file named there. A run that hangs is written down, then the process ends.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/robustness/fault_points.h"

namespace {

constexpr DWORD RUN_LENGTH = 4096;

bool WriteText(const std::string& path, const std::string& text)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return std::fclose(out) == 0 && written;
}

TEST(FaultChild, RunsTheScenarioOfItsEnvironment)
{
    char run[RUN_LENGTH] = "";
    ASSERT_GT(GetEnvironmentVariableA(FAULT_RUN_VARIABLE, run, RUN_LENGTH), 0u) << FAULT_RUN_VARIABLE << " is not set";
    const std::string text = run;
    const size_t first = text.find('|');
    const size_t second = first == std::string::npos ? first : text.find('|', first + 1);
    ASSERT_NE(second, std::string::npos) << text;
    const FaultScenario* scenario = FindFaultScenario(text.substr(0, first));
    ASSERT_NE(scenario, nullptr) << text;
    const FaultPlan plan = ParsePlan(text.substr(first + 1, second - first - 1));
    const std::string file = text.substr(second + 1);

    const FaultObservation seen = RunFaultScenario(*scenario, plan);
    ASSERT_TRUE(WriteText(file, SerializeObservation(seen))) << file;
    for (const std::string& problem : seen.problems) {
        // A thread of the program is stuck: it cannot be ended in order.
        if (problem.compare(0, 5, "hang:") == 0) TerminateProcess(GetCurrentProcess(), FAULT_CHILD_HANG_EXIT);
    }
}

}  // namespace
