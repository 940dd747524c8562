// Case 5: object tables. Lookups against a plain array index, and the cost
// of obtaining N ascending numbered ids with the fixed growth step.
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/object_table.h"
#include "tests/bench/bench.h"
#include "ui/controls/control_table.h"

using namespace vantrel;

namespace {

// The tables are of the control table's own kind: records of a handle and
// three fields, as the window table's are.

// The handle a record is given for an id (never 0, which marks a free slot).
HWND HandleFor(int id)
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(id + 1));
}

constexpr int32_t INITIAL_LIMIT = 30;  // the control table's
constexpr int LOOKUP_IDS = 1000;       // as many objects as the lookups pick from
constexpr int LOOKUPS_PER_OP = 1000;

volatile uintptr_t Sink;

// A fixed pseudo-random order, the same for every side.
std::vector<int> LookupOrder()
{
    std::vector<int> order(LOOKUPS_PER_OP);
    uint32_t state = 12345;
    for (int& index : order) {
        state = state * 1664525u + 1013904223u;
        index = static_cast<int>((state >> 8) % LOOKUP_IDS);
    }
    return order;
}

struct ObtainRun {
    double seconds;
    int reallocations;
    int moves;          // reallocations that gave a new address
    double bytesMoved;  // the old blocks' sizes at those moves
    int largeSteps;     // reallocations of a block of LARGE_BLOCK bytes or more
    double largeSeconds;
};

// Blocks from this size on are timed apart: the heap keeps them as blocks of
// their own in virtual memory, where growing costs more.
constexpr double LARGE_BLOCK = 512 * 1024;

// Obtains ids 0 .. n-1 in a fresh table and fills each record as a creation
// path does; the block is given back afterwards.
ObtainRun ObtainAscending(int n)
{
    ControlTableType table{};
    ObtainRun run{0, 0, 0, 0, 0, 0};
    const double start = NowSeconds();
    ObjectTableInit(table, INITIAL_LIMIT);
    for (int id = 0; id < n; ++id) {
        ControlRecord* before = table.records;
        const int32_t limit = table.limit;
        const double size = static_cast<double>(limit + TABLE_SPARE_RECORDS) * sizeof(ControlRecord);
        // Only growth steps of large blocks are timed, so the clock costs nothing elsewhere.
        const bool timed = id >= limit && size >= LARGE_BLOCK;
        const double stepStart = timed ? NowSeconds() : 0;
        ControlRecord* record = ObjectTableObtain(table, id);
        if (timed) {
            run.largeSeconds += NowSeconds() - stepStart;
            ++run.largeSteps;
        }
        if (table.limit != limit) {
            ++run.reallocations;
            if (table.records != before) {
                ++run.moves;
                run.bytesMoved += size;
            }
        }
        record->window = HandleFor(id);
    }
    run.seconds = NowSeconds() - start;
    Sink = reinterpret_cast<uintptr_t>(table.records[n / 2].window);
    HeapFree(MainHeap, 0, table.records);
    return run;
}

// The same records in a block that doubles when full, for comparison.
double ObtainDoubling(int n)
{
    const double start = NowSeconds();
    int32_t capacity = INITIAL_LIMIT + TABLE_SPARE_RECORDS;
    auto* records =
        static_cast<ControlRecord*>(HeapAlloc(MainHeap, HEAP_ZERO_MEMORY, capacity * sizeof(ControlRecord)));
    for (int id = 0; id < n; ++id) {
        if (id + TABLE_SPARE_RECORDS >= capacity) {
            capacity *= 2;
            records = static_cast<ControlRecord*>(
                HeapReAlloc(MainHeap, HEAP_ZERO_MEMORY, records, capacity * sizeof(ControlRecord)));
        }
        records[id].window = HandleFor(id);
    }
    const double seconds = NowSeconds() - start;
    Sink = reinterpret_cast<uintptr_t>(records[n / 2].window);
    HeapFree(MainHeap, 0, records);
    return seconds;
}

}  // namespace

void RunObjectTableCase()
{
    // Lookups: LOOKUP_IDS numbered objects and as many dynamic ones.
    ControlTableType table{};
    ObjectTableInit(table, INITIAL_LIMIT);
    std::vector<ControlRecord> plain(LOOKUP_IDS);
    std::vector<ObjectId> dynamicIds(LOOKUP_IDS);
    for (int id = 0; id < LOOKUP_IDS; ++id) {
        ObjectTableObtain(table, id)->window = HandleFor(id);
        plain[id].window = HandleFor(id);
        ControlRecord* record = ObjectTableObtain(table, ID_AUTO);
        record->window = HandleFor(id);
        dynamicIds[id] = reinterpret_cast<ObjectId>(record);
    }
    const std::vector<int> order = LookupOrder();

    const Batch arrayIndex = [&](int count) {
        uintptr_t sum = 0;
        for (int i = 0; i < count; ++i)
            for (int index : order) sum += reinterpret_cast<uintptr_t>(plain[index].window);
        Sink = sum;
    };
    const Batch numbered = [&](int count) {
        uintptr_t sum = 0;
        for (int i = 0; i < count; ++i)
            for (int index : order) sum += reinterpret_cast<uintptr_t>(ObjectTableLookup(table, index).view->window);
        Sink = sum;
    };
    const Batch dynamic = [&](int count) {
        uintptr_t sum = 0;
        for (int i = 0; i < count; ++i)
            for (int index : order)
                sum += reinterpret_cast<uintptr_t>(ObjectTableLookup(table, dynamicIds[index]).view->window);
        Sink = sum;
    };
    const Plan plan = Options.quick ? Plan{0, 5, 1, 0.001} : Plan{0, 61, 5, 0.005};
    // Per lookup: a batch operation is LOOKUPS_PER_OP lookups.
    auto perLookup = [](PairResult result) {
        result.ours.median /= LOOKUPS_PER_OP;
        result.baseline.median /= LOOKUPS_PER_OP;
        result.opsPerBatch *= LOOKUPS_PER_OP;
        return result;
    };
    PairResult result = perLookup(MeasurePair(numbered, arrayIndex, plan));
    AddPairRow("5a", "lookup of a numbered id vs a plain array index", result, 0,
               "bounds test, index, handle test");
    result = perLookup(MeasurePair(dynamic, arrayIndex, plan));
    AddPairRow("5b", "lookup of an ID_AUTO id (record address) vs a plain array index", result, 0,
               "address test, one read, handle test");

    // Obtaining ascending ids: the block grows by the fixed step each time.
    double previous = 0;
    for (int n : {1000, 10000, 100000}) {
        const int rounds = Options.quick ? 1 : (n >= 100000 ? 5 : 21);
        std::vector<double> stepTimes, doublingTimes, ratios;
        ObtainRun last{};
        for (int r = 0; r < rounds; ++r) {
            ProgressRound(r, rounds);
            last = ObtainAscending(n);
            const double doubling = ObtainDoubling(n);
            stepTimes.push_back(last.seconds);
            doublingTimes.push_back(doubling);
            ratios.push_back(last.seconds / doubling);
        }
        const PairResult obtain = PairOfRounds(stepTimes, doublingTimes, ratios, rounds, 1);
        char moved[32];
        std::snprintf(moved, sizeof moved, "%.1f MB", last.bytesMoved / 1e6);
        std::string note = FormatCount(last.reallocations) + " reallocations (the fixed step of 30), " +
                           FormatCount(last.moves) + " of them moved the block (" + moved + " copied); " +
                           FormatDuration(obtain.ours.median / n) + " per id";
        if (previous > 0) note += "; x" + FormatRatio(obtain.ours.median / previous) + " for 10x the ids";
        if (last.largeSteps)
            note += "; the " + FormatCount(last.largeSteps) + " steps of a block of 512 KiB or more took " +
                    FormatDuration(last.largeSeconds) + ", " + FormatDuration(last.largeSeconds / last.largeSteps) +
                    " each";
        previous = obtain.ours.median;
        AddPairRow("5c", "obtain " + FormatCount(n) + " ascending ids vs a block that doubles", obtain, 0, note);
    }
    AddNote("Case 5: the growth step of 30 is fixed by design: obtaining N ascending ids reallocates the block "
            "about N/30 times (a doubling block: 12 times for 100,000).");
}
