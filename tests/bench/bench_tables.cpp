// Case 5: object tables. Lookups against a plain array index, and the cost
// of obtaining N ascending numbered ids with the fixed growth step.
#include <string>
#include <vector>

#include "runtime/object_table.h"
#include "tests/bench/bench.h"

namespace {

// The shape of the window and control records: a handle and three fields.
struct BenchRecord {
    HANDLE handle;
    int32_t a;
    int32_t b;
    int32_t c;
};
static_assert(sizeof(BenchRecord) == 16, "the window and control tables' record size");

using BenchTable = ObjectTable<BenchRecord, &BenchRecord::handle, true>;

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
    int moves;  // reallocations that gave a new address
};

// Obtains ids 0 .. n-1 in a fresh table and fills each record as a creation
// path does; the block is given back afterwards.
ObtainRun ObtainAscending(int n)
{
    BenchTable table{};
    ObtainRun run{0, 0, 0};
    const double start = NowSeconds();
    ObjectTableInit(table, INITIAL_LIMIT);
    for (int id = 0; id < n; ++id) {
        BenchRecord* before = table.records;
        const int32_t limit = table.limit;
        BenchRecord* record = ObjectTableObtain(table, id);
        if (table.limit != limit) {
            ++run.reallocations;
            if (table.records != before) ++run.moves;
        }
        record->handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(id + 1));
    }
    run.seconds = NowSeconds() - start;
    Sink = reinterpret_cast<uintptr_t>(table.records[n / 2].handle);
    HeapFree(MainHeap, 0, table.records);
    return run;
}

// The same records in a block that doubles when full, for comparison.
double ObtainDoubling(int n)
{
    const double start = NowSeconds();
    int32_t capacity = INITIAL_LIMIT + TABLE_SPARE_RECORDS;
    auto* records = static_cast<BenchRecord*>(HeapAlloc(MainHeap, HEAP_ZERO_MEMORY, capacity * sizeof(BenchRecord)));
    for (int id = 0; id < n; ++id) {
        if (id + TABLE_SPARE_RECORDS >= capacity) {
            capacity *= 2;
            records = static_cast<BenchRecord*>(
                HeapReAlloc(MainHeap, HEAP_ZERO_MEMORY, records, capacity * sizeof(BenchRecord)));
        }
        records[id].handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(id + 1));
    }
    const double seconds = NowSeconds() - start;
    Sink = reinterpret_cast<uintptr_t>(records[n / 2].handle);
    HeapFree(MainHeap, 0, records);
    return seconds;
}

}  // namespace

void RunObjectTableCase()
{
    // Lookups: LOOKUP_IDS numbered objects and as many dynamic ones.
    BenchTable table{};
    ObjectTableInit(table, INITIAL_LIMIT);
    std::vector<BenchRecord> plain(LOOKUP_IDS);
    std::vector<ObjectId> dynamicIds(LOOKUP_IDS);
    for (int id = 0; id < LOOKUP_IDS; ++id) {
        ObjectTableObtain(table, id)->handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(id + 1));
        plain[id].handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(id + 1));
        BenchRecord* record = ObjectTableObtain(table, ID_AUTO);
        record->handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(id + 1));
        dynamicIds[id] = reinterpret_cast<ObjectId>(record);
    }
    const std::vector<int> order = LookupOrder();

    const Batch arrayIndex = [&](int count) {
        uintptr_t sum = 0;
        for (int i = 0; i < count; ++i)
            for (int index : order) sum += reinterpret_cast<uintptr_t>(plain[index].handle);
        Sink = sum;
    };
    const Batch numbered = [&](int count) {
        uintptr_t sum = 0;
        for (int i = 0; i < count; ++i)
            for (int index : order) sum += reinterpret_cast<uintptr_t>(ObjectTableLookup(table, index).view->handle);
        Sink = sum;
    };
    const Batch dynamic = [&](int count) {
        uintptr_t sum = 0;
        for (int i = 0; i < count; ++i)
            for (int index : order)
                sum += reinterpret_cast<uintptr_t>(ObjectTableLookup(table, dynamicIds[index]).view->handle);
        Sink = sum;
    };
    const Plan plan = Options.quick ? Plan{0, 5, 1, 0.001} : Plan{0, 61, 5, 0.005};
    PairResult result = MeasurePair(numbered, arrayIndex, plan);
    result.ours.median /= LOOKUPS_PER_OP;
    result.baseline.median /= LOOKUPS_PER_OP;
    AddPairRow("5a", "lookup of a numbered id vs a plain array index", result, 0,
               "bounds test, index, handle test; per lookup");
    result = MeasurePair(dynamic, arrayIndex, plan);
    result.ours.median /= LOOKUPS_PER_OP;
    result.baseline.median /= LOOKUPS_PER_OP;
    AddPairRow("5b", "lookup of an ID_AUTO id (record address) vs a plain array index", result, 0,
               "address test and one read; per lookup");

    // Obtaining ascending ids: the block grows by the fixed step each time.
    double previous = 0;
    for (int n : {1000, 10000, 100000}) {
        const int rounds = Options.quick ? 1 : (n >= 100000 ? 5 : 21);
        std::vector<double> stepTimes, doublingTimes, ratios;
        ObtainRun last{};
        for (int r = 0; r < rounds; ++r) {
            last = ObtainAscending(n);
            const double doubling = ObtainDoubling(n);
            stepTimes.push_back(last.seconds);
            doublingTimes.push_back(doubling);
            ratios.push_back(last.seconds / doubling);
        }
        PairResult obtain;
        obtain.ours = SpreadOf(stepTimes);
        obtain.baseline = SpreadOf(doublingTimes);
        obtain.ratio = SpreadOf(ratios);
        obtain.rounds = rounds;
        obtain.opsPerBatch = 1;
        std::string note = FormatCount(last.reallocations) + " reallocations (fixed step of 30), " +
                           FormatCount(last.moves) + " moved the block; " +
                           FormatDuration(obtain.ours.median / n) + " per id";
        if (previous > 0) note += "; x" + FormatRatio(obtain.ours.median / previous) + " for 10x the ids";
        previous = obtain.ours.median;
        AddPairRow("5c", "obtain " + FormatCount(n) + " ascending ids vs a block that doubles", obtain, 0, note);
    }
}
