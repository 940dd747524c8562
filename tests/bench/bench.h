// The benchmark's shared machinery: a clock, paired measurements taken
// interleaved (ours, baseline, ours, baseline ...), and the one result table.
#pragma once

#include <windows.h>

#include "tests/support/format_facts.h"

#include <functional>
#include <string>
#include <vector>

struct BenchOptions {
    bool quick = false;          // every case briefly: ctest's mode
    bool progress = false;       // "progress ..." lines for a terminal's status line
    std::string outputPath;      // the Markdown table; none when empty
    std::vector<int> cases;      // the cases to run; all when empty
    std::vector<std::string> rowFiles;  // rows other runs of the benchmark made (--rows FILE)
};
extern BenchOptions Options;

double NowSeconds();

// Runs an operation `count` times.
using Batch = std::function<void(int count)>;

struct Plan {
    int opsPerBatch;  // 0: calibrate to batchSeconds
    int rounds;       // timed rounds, each one batch of every side
    int warmupRounds;
    double batchSeconds;  // the least time a calibrated batch takes
    // The rounds run at this many stack depths in turn, STACK_PLACE_STEP
    // bytes apart, both sides of a round at the same one. Some system calls
    // take a third longer at one place of the stack in 64: no one place,
    // where the benchmark's own frames happen to put it, decides a row.
    int stackPlaces = 1;
};
constexpr int STACK_PLACE_STEP = 64;
constexpr int STACK_PLACES = 64;

// Seconds per operation over the rounds: median and quartiles.
struct Spread {
    double median = 0;
    double low = 0;   // first quartile
    double high = 0;  // third quartile
};

struct PairResult {
    Spread ours;
    Spread baseline;
    Spread ratio;  // of the paired rounds, ours / baseline
    int rounds = 0;
    int opsPerBatch = 0;
};

Spread SpreadOf(std::vector<double> values);
// The result of paired rounds: per-round times of each side and their ratios.
PairResult PairOfRounds(std::vector<double> ours, std::vector<double> baseline, std::vector<double> ratios,
                        int rounds, int opsPerBatch);
int CalibrateBatch(const Batch& batch, double batchSeconds, int maximumOps);

// Times a batch of each side in turn, round after round, on the same
// number of operations, the side that goes first alternating; the ratio is
// taken per round, so that a drift of the machine shows in both sides of a
// pair alike.
PairResult MeasurePair(const Batch& ours, const Batch& baseline, Plan plan);
// For operations of a millisecond or more, whose batches the machine's
// other work hits unevenly: each round is plan.opsPerBatch pairs of single
// calls, one of each side in turn (the side first alternating), each timed
// on its own; the round's ratio is the sum of ours over the baseline's.
PairResult MeasureInterleaved(const Batch& ours, const Batch& baseline, Plan plan);
Spread MeasureSingle(const Batch& batch, Plan plan, int* opsPerBatch = nullptr);

std::string FormatDuration(double seconds);
std::string FormatRatio(double ratio);
std::string FormatCount(long long value);

struct Row {
    std::string id;        // "1", "3a", ...
    std::string what;
    std::string ours;
    std::string baseline;
    std::string ratio;
    std::string spread;
    std::string target;
    std::string verdict;   // "met", "missed" or empty
    std::string note;
};

void AddRow(const Row& row);
// The rows so far, for a child that hands its rows to the run that started it.
const std::vector<Row>& TableRows();
// What a target is held against: the median of the rounds' ratios, or
// their upper quartile, for targets close to their floor, where a median
// at the target would pass or miss with the noise of the run.
enum class Judged { Median, UpperQuartile };
// A row of a paired measurement; maximumRatio <= 0 means no target.
void AddPairRow(const std::string& id, const std::string& what, const PairResult& result,
                double maximumRatio, const std::string& note, Judged judged = Judged::Median);
void AddNote(const std::string& note);  // a line beneath the table
// A case that could not be measured: noted beneath the table, printed, and
// the program ends with a failure status.
void NotMeasured(const std::string& what);
int NotMeasuredCount();

// Where the run is. A case is begun and ended by the caller; its rows mark
// its parts, and a measurement tells how far it is within the part it
// makes. With Options.progress a "progress ..." line (at most a few a
// second) tells the case, how far it is and an estimate of the time left;
// every case ends with one line of its own.
struct CaseInfo {
    int number;
    const char* name;
    int rows;              // the rows it adds
    double fullSeconds;    // its usual time in full mode
    double quickSeconds;   // and in quick mode
    void (*run)();
};
void BeginRun(const std::vector<const CaseInfo*>& cases);
void BeginCase(int index);
void EndCase();
void ProgressRound(int done, int total);

// Prints the table and writes it as Markdown; false when the file cannot be written.
bool WriteTable(const std::string& machine);

// Cases: each adds its rows.
void RunProgramSizeCase();    // 7
void RunObjectTableCase();    // 5
void RunOwnIconCase();        // 1
void RunOwnStringCase();      // 2
void RunExternalFileCase();   // 3
void RunEventWaitCase();      // 4
void RunStartUpCase();        // 6
void RunMemoryCase();         // 8
void RunHeldFileCase();       // 9

// A child of the benchmark (bench.exe --child KIND ...): rows under its own
// code page, or the peak of one load; gives the exit status.
int RunBenchChild(int argc, char** argv);

// Sets the runtime up as the program's start-up steps 1-9 do.
void StartRuntime();

// The long string-table entry of cases 3 and 9: the first of block 64,
// LONG_ENTRY_LENGTH letters the active code page holds, of the most bytes
// it takes for one (one in 1252, two in 932, three in UTF-8).
constexpr int32_t LONG_ENTRY_LENGTH = 63000;
constexpr UINT LONG_ENTRY_NUMBER = 1008;
// The block that holds it, as a string-table resource's bytes.
std::vector<WCHAR> LongEntryBlock();
