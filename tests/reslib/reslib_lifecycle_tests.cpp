// The two set-up pairs, the library's (ReslibStartup, ReslibShutdown) and
// the runtime's (RuntimeStartup, RuntimeShutdown): what each sets up and
// ends, that either may be used again, and that a step the system refuses
// leaves nothing behind.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "runtime/heaps.h"
#include "runtime/module_table.h"
#include "runtime/node_list.h"
#include "runtime/runtime_thread.h"
#include "runtime/work_area.h"
#include "tests/reslib/reslib_fixtures.h"
#include "tests/runtime/heap_refusal.h"
#include "tests/support/call_recorder.h"
#include "tests/support/import_slots.h"
#include "vantrel/vantrel.h"

using namespace vantrel;

namespace {

// The own module's entry 1 (own_resources.rc) and the fixture file's.
constexpr const char* OWN_ENTRY_ONE = "Eintrag eins";
constexpr int32_t ENTRY_ONE = 1;

struct Pair {
    const char* name;
    int32_t (*start)();
    void (*shutdown)();
    // What the caller does after the shutdown: the runtime's pair leaves
    // the main heap to it.
    void (*callerEnd)();
    bool takesTheProgramsInstance;  // when the caller set none
    bool reports;                   // its start-up gives a result and a reason
};

void NothingMore() {}
void DestroyTheMainHeap()
{
    if (MainHeap) HeapDestroy(MainHeap);
    MainHeap = nullptr;
}
const Pair PAIRS[] = {
    {"ReslibStartup/ReslibShutdown", ReslibStartup, ReslibShutdown, NothingMore, true, true},
    {"RuntimeStartup/RuntimeShutdown", RuntimeStartup, RuntimeShutdown, DestroyTheMainHeap, false, true},
};
const Pair& LIBRARY_PAIR = PAIRS[0];

void End(const Pair& pair)
{
    pair.shutdown();
    pair.callerEnd();
}

// The own module's entry 1 as a loader gives it, with its last error.
std::string OwnEntryOne(DWORD& reason, char** result = nullptr)
{
    StringVariable text = nullptr;
    char* start = LoadStringResource(WorkCursor, ENTRY_ONE, 0, 0);
    reason = GetLastError();
    if (result) *result = start;
    StringAssignFromWork(&text, start);
    std::string kept = text ? text : "(null)";
    StringFree(text);
    return kept;
}

// Every test begins as a process does: nothing set up, no instance.
class SetUpPairTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProgramInstance = nullptr;
        MainHeap = nullptr;
        StringWorkArea = nullptr;
        WorkCursor = nullptr;
    }
    void TearDown() override
    {
        for (const Pair& pair : PAIRS) End(pair);
        ProgramInstance = nullptr;
    }

    const std::string fileA_ = FixturePath("fixture_a.dll");
};

TEST_F(SetUpPairTest, ASecondStartUpOfEitherPairChangesNothing)
{
    for (const Pair& pair : PAIRS) {
        SCOPED_TRACE(pair.name);
        ASSERT_EQ(pair.start(), 1) << "last error " << GetLastError();
        const HANDLE mainHeap = MainHeap;
        const HANDLE nodeHeap = NodeHeap;
        char* const workArea = StringWorkArea;
        ModuleRecord* const modules = ModuleTable.records;
        {
            HeapRefusal watch;
            SetLastError(0xDEAD);
            EXPECT_EQ(pair.start(), 1);
            if (pair.reports) {
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_INITIALIZED));
            }
            // Nor does the other pair's start-up or shutdown.
            const Pair& other = &pair == &PAIRS[0] ? PAIRS[1] : PAIRS[0];
            other.start();
            other.shutdown();
            EXPECT_EQ(watch.LiveHeaps(), 0) << "a second start-up made a heap of its own";
            EXPECT_EQ(watch.NullHeapCalls(), 0) << watch.FirstNullHeapCall();
        }
        EXPECT_EQ(MainHeap, mainHeap);
        EXPECT_EQ(NodeHeap, nodeHeap);
        EXPECT_EQ(StringWorkArea, workArea);
        EXPECT_EQ(WorkCursor, workArea);
        EXPECT_EQ(ModuleTable.records, modules);
        DWORD reason = 0xDEAD;
        EXPECT_EQ(OwnEntryOne(reason), OWN_ENTRY_ONE);
        EXPECT_EQ(reason, 0u);
        End(pair);
        EXPECT_EQ(NodeHeap, nullptr);
        EXPECT_EQ(MainHeap, nullptr);
    }
}

// While the runtime's pair is set up the library's pair changes nothing:
// its start-up is refused, its shutdown ends nothing of the runtime's.
TEST_F(SetUpPairTest, TheLibrarysPairLeavesTheRuntimesAlone)
{
    const Pair& runtime = PAIRS[1];
    ASSERT_EQ(runtime.start(), 1);
    const HANDLE mainHeap = MainHeap;
    const HANDLE nodeHeap = NodeHeap;
    char* const workArea = StringWorkArea;
    {
        HeapRefusal watch;
        SetLastError(0);
        EXPECT_EQ(ReslibStartup(), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_INITIALIZED));
        ReslibShutdown();
        EXPECT_EQ(watch.LiveHeaps(), 0) << "the library's start-up made heaps of its own";
    }
    EXPECT_EQ(MainHeap, mainHeap);
    EXPECT_EQ(NodeHeap, nodeHeap);
    EXPECT_EQ(StringWorkArea, workArea);
    DWORD reason = 0xDEAD;
    EXPECT_EQ(OwnEntryOne(reason), OWN_ENTRY_ONE);
    EXPECT_EQ(reason, 0u);
    End(runtime);
}

// A shutdown without a start-up, and a second one, end nothing: the first
// shutdown took the module table's records with the heaps.
TEST_F(SetUpPairTest, AShutdownWithoutAStartUpOrASecondShutdownDoesNothing)
{
    for (const Pair& pair : PAIRS) {
        SCOPED_TRACE(pair.name);
        {
            HeapRefusal watch;
            pair.shutdown();
            EXPECT_EQ(watch.NullHeapCalls(), 0) << watch.FirstNullHeapCall();
        }
        ASSERT_EQ(pair.start(), 1) << "last error " << GetLastError();
        const auto numbered = reinterpret_cast<HMODULE>(ModuleOpen(2, fileA_.c_str()));
        const ObjectId automatic = ModuleOpen(ID_AUTO, fileA_.c_str());
        ASSERT_NE(numbered, nullptr);
        ASSERT_NE(automatic, 0);
        const HMODULE automaticModule = reinterpret_cast<ModuleRecord*>(automatic)->module;
        End(pair);
        EXPECT_FALSE(IsMapped(numbered));
        EXPECT_FALSE(IsMapped(automaticModule));
        {
            HeapRefusal watch;
            pair.shutdown();
            pair.shutdown();
            EXPECT_EQ(watch.NullHeapCalls(), 0) << watch.FirstNullHeapCall();
            EXPECT_EQ(watch.LiveHeaps(), 0);
        }
        EXPECT_EQ(RuntimeThreadId, 0u);
    }
}

// Only the thread that set a pair up ends it: another thread's shutdown
// (or start-up) leaves the owner's library working.
TEST_F(SetUpPairTest, AnotherThreadNeitherEndsNorRestartsThePair)
{
    for (const Pair& pair : PAIRS) {
        SCOPED_TRACE(pair.name);
        ASSERT_EQ(pair.start(), 1) << "last error " << GetLastError();
        const HANDLE mainHeap = MainHeap;
        int32_t startedThere = -1;
        DWORD reasonThere = 0;
        std::thread other([&] {
            pair.shutdown();
            startedThere = pair.start();
            reasonThere = GetLastError();
        });
        other.join();
        if (pair.reports) {
            EXPECT_EQ(startedThere, 0);
            EXPECT_EQ(reasonThere, static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
        }
        EXPECT_EQ(MainHeap, mainHeap);
        EXPECT_TRUE(HeapValidate(MainHeap, 0, nullptr));
        DWORD reason = 0xDEAD;
        EXPECT_EQ(OwnEntryOne(reason), OWN_ENTRY_ONE);
        EXPECT_EQ(reason, 0u);
        End(pair);
    }
}

// Start-up, shutdown, start-up: the second round sets everything up in its
// own heaps, with the work cursor at its new work area.
TEST_F(SetUpPairTest, StartUpShutdownStartUpWorksAgain)
{
    for (const Pair& pair : PAIRS) {
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(std::string(pair.name) + ", round " + std::to_string(round));
            SetLastError(0xDEAD);
            ASSERT_EQ(pair.start(), 1) << "last error " << GetLastError();
            if (pair.reports) {
                EXPECT_EQ(GetLastError(), 0u) << "a start-up that set all up";
            }
            ASSERT_NE(StringWorkArea, nullptr);
            EXPECT_EQ(WorkCursor, StringWorkArea);
            EXPECT_EQ(HeapSize(MainHeap, 0, StringWorkArea), static_cast<SIZE_T>(WORK_AREA_SIZE))
                << "the work area is not a block of this round's main heap";
            EXPECT_EQ(HeapSize(MainHeap, 0, ModuleTable.records),
                      (MODULE_TABLE_INITIAL_LIMIT + TABLE_SPARE_RECORDS) * sizeof(ModuleRecord));
            DWORD reason = 0xDEAD;
            char* result = nullptr;
            EXPECT_EQ(OwnEntryOne(reason, &result), OWN_ENTRY_ONE);
            EXPECT_EQ(reason, 0u);
            EXPECT_EQ(result, StringWorkArea) << "the text came back at a stale cursor";
            HICON icon = LoadIconResource(1, "", 0, fileA_.c_str());
            EXPECT_NE(icon, nullptr) << "from the named file, last error " << GetLastError();
            if (icon) DestroyIcon(icon);
            EXPECT_TRUE(HeapValidate(MainHeap, 0, nullptr));
            End(pair);
            EXPECT_EQ(StringWorkArea, nullptr);
            EXPECT_EQ(WorkCursor, nullptr) << "the shutdown left the work cursor set";
            // The runtime's tables are set up afresh by its next start-up.
            if (pair.reports) {
                EXPECT_EQ(ModuleTable.records, nullptr);
            }
            EXPECT_EQ(RuntimeThreadId, 0u);
        }
    }
}

// A DLL sets its own instance before the start-up; only an instance that
// nobody set becomes the program's, and that only in the library's pair
// (the runtime's caller sets it first).
TEST_F(SetUpPairTest, StartUpKeepsAnInstanceTheCallerSet)
{
    const HINSTANCE dll = GetModuleHandleA("kernel32.dll");
    ASSERT_NE(dll, nullptr);
    struct Case {
        HINSTANCE before;
        HINSTANCE after;
        const char* what;
    };
    const Case cases[] = {
        {nullptr, GetModuleHandleA(nullptr), "none set"},
        {dll, dll, "a DLL's own"},
    };
    for (const Pair& pair : PAIRS) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(pair.name) + ", " + c.what);
            ProgramInstance = c.before;
            ASSERT_EQ(pair.start(), 1) << "last error " << GetLastError();
            EXPECT_EQ(ProgramInstance, c.before || pair.takesTheProgramsInstance ? c.after : nullptr);
            End(pair);
        }
    }
}

// The shutdown's order: modules opened under ID_AUTO are known by their
// list nodes, so every module is closed before the node heap goes.
std::vector<std::string> Ends;  // of every thread

void RecordEnds(CallRecorder& recorder, HANDLE nodeHeap)
{
    recorder.Before<&ImportSlot_FreeLibrary>([](HMODULE) { Ends.push_back("FreeLibrary"); });
    recorder.Before<&ImportSlot_HeapDestroy>([nodeHeap](HANDLE heap) {
        Ends.push_back(heap == nodeHeap ? "HeapDestroy(node heap)" : "HeapDestroy(other heap)");
    });
}

std::string Listing(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines) all += "  " + line + "\n";
    return all;
}

TEST_F(SetUpPairTest, ShutdownClosesEveryModuleBeforeTheNodeHeapGoes)
{
    for (const Pair& pair : PAIRS) {
        SCOPED_TRACE(pair.name);
        ASSERT_EQ(pair.start(), 1) << "last error " << GetLastError();
        const ObjectId first = ModuleOpen(ID_AUTO, fileA_.c_str());
        const ObjectId second = ModuleOpen(ID_AUTO, FixturePath("fixture_b.dll").c_str());
        ASSERT_NE(first, 0);
        ASSERT_NE(second, 0);
        const HMODULE modules[] = {reinterpret_cast<ModuleRecord*>(first)->module,
                                   reinterpret_cast<ModuleRecord*>(second)->module};
        Ends.clear();
        {
            CallRecorder recorder(CallRecorder::EVERY_THREAD);
            RecordEnds(recorder, NodeHeap);
            pair.shutdown();
        }
        pair.callerEnd();
        const std::vector<std::string> expected = {"FreeLibrary", "FreeLibrary", "HeapDestroy(node heap)"};
        const std::vector<std::string> seen(Ends.begin(), Ends.begin() + std::min<size_t>(Ends.size(), 3));
        EXPECT_TRUE(seen == expected) << "expected first:\n" << Listing(expected) << "recorded:\n" << Listing(Ends);
        for (HMODULE module : modules) EXPECT_FALSE(IsMapped(module));
    }
}

// Each step of a start-up that the system can refuse, refused once: the
// start-up gives 0 with the reason, leaves no heap and nothing set up, and
// the next start-up (nothing refused) works.
TEST_F(SetUpPairTest, ARefusedStepLeavesNothingAndTheNextStartUpWorks)
{
    struct Case {
        const Pair& pair;
        HeapCall refused;
        int number;
        const char* step;
    };
    const Case cases[] = {
        {LIBRARY_PAIR, HeapCall::HEAP_CREATE, 1, "the main heap"},
        {LIBRARY_PAIR, HeapCall::HEAP_CREATE, 2, "the node heap"},
        {LIBRARY_PAIR, HeapCall::MAIN_HEAP_ALLOC, 1, "the module table's block"},
        {LIBRARY_PAIR, HeapCall::MAIN_HEAP_ALLOC, 2, "the work area"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pair.name) + " without " + c.step);
        {
            HeapRefusal refusal(c.refused, c.number);
            SetLastError(0);
            EXPECT_EQ(c.pair.start(), 0);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
            ASSERT_TRUE(refusal.Refused()) << "the start-up never reached the step";
            EXPECT_EQ(refusal.LiveHeaps(), 0) << "a heap of the refused start-up is left";
            EXPECT_EQ(MainHeap, nullptr);
            EXPECT_EQ(NodeHeap, nullptr);
            EXPECT_EQ(StringWorkArea, nullptr);
            EXPECT_EQ(WorkCursor, nullptr);
            EXPECT_EQ(ModuleTable.records, nullptr);
            // Nothing is set up: the loaders refuse, the shutdown ends nothing.
            SetLastError(0);
            EXPECT_EQ(LoadIconResource(1, "", 0), nullptr);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
            End(c.pair);
            EXPECT_EQ(refusal.NullHeapCalls(), 0) << refusal.FirstNullHeapCall();
        }
        ASSERT_EQ(c.pair.start(), 1) << "after the refusal, last error " << GetLastError();
        DWORD reason = 0xDEAD;
        EXPECT_EQ(OwnEntryOne(reason), OWN_ENTRY_ONE);
        EXPECT_EQ(reason, 0u);
        End(c.pair);
    }
}

// Outside the pairs there is no heap: what the runtime would allocate it
// refuses, what it would free it leaves, and no heap call is made.
TEST_F(SetUpPairTest, OutsideThePairsNoHeapCallIsMadeWithoutAHeap)
{
    for (const Pair& pair : PAIRS) {
        SCOPED_TRACE(pair.name);
        ASSERT_EQ(pair.start(), 1) << "last error " << GetLastError();
        End(pair);
        HeapRefusal watch;
        StringVariable variable = nullptr;
        SetLastError(0);
        EXPECT_EQ(StringNewCopy(&variable, "Text"), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        EXPECT_EQ(variable, nullptr);
        char kept[] = "kept";
        StringFree(kept);
        // The module table is forgotten by the library's end; the runtime's
        // sets it up afresh at its next start-up (the loaders, its only
        // users, refuse outside the pair).
        if (pair.reports) {
            SetLastError(0);
            EXPECT_EQ(ModuleOpen(ID_AUTO, fileA_.c_str()), 0);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
            EXPECT_EQ(ModuleOpen(2, fileA_.c_str()), 0);
            ModuleCloseAll();
        }
        NodeList list{};
        EXPECT_EQ(NodeListAdd(&list, 4), nullptr);
        StringAssignFromWork(&variable, nullptr);
        pair.shutdown();
        EXPECT_EQ(watch.NullHeapCalls(), 0) << "the first: " << watch.FirstNullHeapCall();
    }
}

}  // namespace
