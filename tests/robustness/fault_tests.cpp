// Every fallible system call of the product refused at every point a
// scenario reaches it, once and from there on, each point in a child
// process of its own: no crash, no hang, a defined result with a true
// reason, a box exactly where a report was asked, nothing left behind, and
// the same again working once nothing is refused. The points are the calls
// of the scenario's clean run.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/robustness/fault_points.h"
#include "tests/robustness/run_counts.h"

namespace {

// Children at once, for scenarios that need no desktop (the suite runs
// other programs beside them).
constexpr int PARALLEL_CHILDREN = 3;
constexpr size_t FINDINGS_SHOWN = 80;

struct Tally {
    int reached = 0;
    int verdicts[VERDICT_COUNT] = {};
};

// Once / from there on, each verdict, the sound ones last.
std::string Figures(const Tally (&tally)[2])
{
    auto pair = [&](int of) { return std::to_string(tally[0].verdicts[of]) + " / " + std::to_string(tally[1].verdicts[of]); };
    std::string out = "points reached " + std::to_string(tally[0].reached) + " / " + std::to_string(tally[1].reached);
    for (int v = 1; v < VERDICT_COUNT; ++v) out += std::string(", ") + VerdictName(static_cast<Verdict>(v)) + " " + pair(v);
    return out + ", sound " + pair(static_cast<int>(Verdict::Sound));
}

void RunEveryPoint(const std::string& name)
{
    const FaultScenario* scenario = FindFaultScenario(name);
    ASSERT_NE(scenario, nullptr) << name;
    const int parallel = scenario->desktop ? 1 : PARALLEL_CHILDREN;

    const std::vector<ChildRun> cleanRuns = RunFaultChildren(*scenario, {FaultPlan{}}, 1);
    const ChildRun& clean = cleanRuns[0];
    const std::string unfit = CheckCleanRun(clean);
    ASSERT_TRUE(unfit.empty()) << name << ", nothing refused:" << unfit;

    const std::vector<FaultPlan> points = FaultPointsOf(clean.seen);
    const std::vector<ChildRun> runs = RunFaultChildren(*scenario, points, parallel);

    Tally tally[2];
    // Failing points grouped by what the checker saw.
    std::map<std::string, std::vector<std::string>> byFinding;
    for (const ChildRun& run : runs) {
        const PointVerdict verdict = CheckFaultPoint(clean.seen, run);
        Tally& counted = tally[run.plan.mode == FaultMode::Once ? 0 : 1];
        if (verdict.reached) ++counted.reached;
        if (verdict.reached || verdict.verdict != Verdict::Sound) ++counted.verdicts[static_cast<int>(verdict.verdict)];
        for (const std::string& finding : verdict.findings) byFinding[finding].push_back(DescribePlan(run.plan));
    }
    ReportFigures("faults " + name, Figures(tally));

    std::string listing;
    size_t shown = 0;
    for (const auto& [finding, plans] : byFinding) {
        if (shown++ == FINDINGS_SHOWN) {
            listing += "\n  ... " + std::to_string(byFinding.size() - FINDINGS_SHOWN) + " more findings";
            break;
        }
        std::string at;
        for (size_t i = 0; i < plans.size() && i < 12; ++i) at += (i ? ", " : "") + plans[i];
        if (plans.size() > 12) at += ", ... (" + std::to_string(plans.size()) + ")";
        listing += "\n  " + finding + "\n      at " + at;
    }
    EXPECT_TRUE(byFinding.empty()) << name << ": " << Figures(tally) << listing;
}

std::vector<std::string> ScenarioNames(bool desktop)
{
    std::vector<std::string> names;
    for (const FaultScenario& scenario : FaultScenarios())
        if (scenario.desktop == desktop) names.push_back(scenario.name);
    return names;
}

std::string TestName(const testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

class FaultPointsTest : public testing::TestWithParam<std::string> {};
using FaultDesktopPointsTest = FaultPointsTest;

TEST_P(FaultPointsTest, EveryRefusalGivesADefinedResultAndLeavesNothing)
{
    RunEveryPoint(GetParam());
}

TEST_P(FaultDesktopPointsTest, EveryRefusalGivesADefinedResultAndLeavesNothing)
{
    RunEveryPoint(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Scenario, FaultPointsTest, testing::ValuesIn(ScenarioNames(false)), TestName);
INSTANTIATE_TEST_SUITE_P(Scenario, FaultDesktopPointsTest, testing::ValuesIn(ScenarioNames(true)), TestName);

}  // namespace

namespace {

// The facility itself: the plan's call refused as the system refuses it,
// once or from there on, only on the armed thread and only while armed.
TEST(FaultInjectionTest, RefusesThePlannedCallsOnlyAndAsTheSystemDoes)
{
    struct Case {
        const char* plan;
        bool refused[4];  // calls 1 to 4
    };
    const Case cases[] = {
        {"none", {false, false, false, false}},
        {"HeapAlloc:2:once", {false, true, false, false}},
        {"HeapAlloc:2:on", {false, true, true, true}},
        {"HeapAlloc:1:on", {true, true, true, true}},
        {"LoadLibraryExA:1:on", {false, false, false, false}},
    };
    HANDLE heap = GetProcessHeap();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plan);
        FaultInjection faults(ParsePlan(c.plan));
        faults.Arm(GetCurrentThreadId());
        for (int call = 0; call < 4; ++call) {
            SetLastError(0);
            void* block = HeapAlloc(heap, 0, 16);
            EXPECT_EQ(block == nullptr, c.refused[call]) << "call " << call + 1;
            if (block) {
                HeapFree(heap, 0, block);
            } else {
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY)) << "call " << call + 1;
            }
        }
        EXPECT_EQ(faults.Calls(FallibleImportIndex("HeapAlloc")), 4);
        // Another thread's calls are neither counted nor refused.
        std::thread other([&] {
            void* block = HeapAlloc(heap, 0, 16);
            EXPECT_NE(block, nullptr);
            HeapFree(heap, 0, block);
        });
        other.join();
        EXPECT_EQ(faults.Calls(FallibleImportIndex("HeapAlloc")), 4);
        faults.Disarm();
        void* block = HeapAlloc(heap, 0, 16);
        EXPECT_NE(block, nullptr) << "refused while disarmed";
        HeapFree(heap, 0, block);
    }
    // Once the injection is gone, the slot calls the system again.
    void* block = HeapAlloc(heap, 0, 16);
    EXPECT_NE(block, nullptr);
    HeapFree(heap, 0, block);
}

TEST(FaultInjectionTest, GivesEachRefusalTheSystemsValueAndCountsNullHeaps)
{
    FaultInjection faults(ParsePlan("GetMessageA:1:once"));
    faults.Arm(GetCurrentThreadId());
    MSG message{};
    SetLastError(0);
    EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(faults.Refusals(), 1);
    EXPECT_EQ(faults.NullHeapCalls(), 0);
    // Wine forgives a null heap; the injection notes it.
    HeapFree(nullptr, 0, nullptr);
    EXPECT_EQ(faults.NullHeapCalls(), 1);
    EXPECT_EQ(faults.FirstNullHeapCall(), "HeapFree");
    EXPECT_EQ(DescribePlan(ParsePlan("LoadStringA:3:on")), "LoadStringA:3:on");
    EXPECT_EQ(DescribePlan(ParsePlan("NoSuchCall:3:on")), "none");
    EXPECT_EQ(DescribePlan(ParsePlan("HeapAlloc:0:once")), "none");
}

}  // namespace
