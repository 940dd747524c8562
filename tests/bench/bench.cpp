/*
 * Times batches of operations, alone or against a baseline, reduces the rounds to medians and
 * quartiles, and gathers the results as rows of a Markdown table. A run starts with BeginRun; each
 * case then lies between BeginCase and EndCase, and WriteTable prints what has been gathered.
 * While a case runs, the measuring functions report each round through ProgressRound and finished
 * results go in through AddRow, both of which refresh the progress line. Rows, notes and progress
 * are plain variables shared without a lock, so all calls belong on one thread.
 */
#include "tests/bench/bench.h"

#include <algorithm>
#include <cmath>
#include <malloc.h>
#include <cstdio>
#include <utility>

BenchOptions Options;

namespace {

// Grows over the whole run and is not cleared by BeginRun; a case finds its own rows from the size
// noted when it began.
std::vector<Row> Rows;
std::vector<std::string> Notes;
int NotMeasuredCases;

// An index of -1 means that no case has begun, which keeps PrintProgress from indexing `cases`.
// The CaseInfo objects are only pointed to and must outlive the run.
struct RunProgress {
    std::vector<const CaseInfo*> cases;
    int index = -1;
    size_t firstRow = 0;       // the case's first row in Rows
    int notMeasuredAtStart = 0;
    double partFraction = 0;   // of the part being measured
    double caseStart = 0;
    double doneExpected = 0;   // the usual time of the cases done
    double doneActual = 0;     // and the time they took
    double lastLine = -1;
} Progress;

double Usual(const CaseInfo& info)
{
    return Options.quick ? info.quickSeconds : info.fullSeconds;
}

std::string FormatClock(double seconds)
{
    const long whole = seconds > 0 ? static_cast<long>(seconds + 0.5) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

void PrintProgress(bool force)
{
    if (!Options.progress || Progress.index < 0) return;
    const double now = NowSeconds();
    // At most about four lines a second, however short the rounds are; forced lines also restart
    // the interval.
    if (!force && now - Progress.lastLine < 0.25) return;
    Progress.lastLine = now;
    const CaseInfo& info = *Progress.cases[Progress.index];
    const double rows = static_cast<double>(Rows.size() - Progress.firstRow);
    // With 3 of 8 rows added and the next part half measured, this is 3.5 / 8, shown as 43%. The
    // bounds cover a case that announces no rows or adds more than it announced.
    const double done = std::min(1.0, (rows + Progress.partFraction) / std::max(info.rows, 1));
    const double elapsed = now - Progress.caseStart;
    // The cases' usual times, scaled by how the cases done so far compared.
    const double scale = Progress.doneExpected > 0 ? Progress.doneActual / Progress.doneExpected : 1.0;
    // From a tenth on, the case's own pace decides: 30 s for a quarter leaves 30 * 0.75 / 0.25 =
    // 90 s. Before that the pace is too rough, so the usual time is used, scaled by 1.5 if, say,
    // the cases done took 60 s instead of 40 s.
    double left = done >= 0.1 ? elapsed * (1 - done) / done : std::max(0.0, Usual(info) * scale - elapsed);
    for (size_t i = Progress.index + 1; i < Progress.cases.size(); ++i) left += Usual(*Progress.cases[i]) * scale;
    std::printf("progress case %d (%s), %d of %d: %d%% in %s, about %s left\n", info.number, info.name,
                Progress.index + 1, static_cast<int>(Progress.cases.size()), static_cast<int>(done * 100),
                FormatClock(elapsed).c_str(), FormatClock(left).c_str());
    std::fflush(stdout);
}

double CounterPeriod()
{
    // The counter's frequency does not change while the system runs, so one query serves all later
    // readings.
    static double period = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return 1.0 / static_cast<double>(frequency.QuadPart);
    }();
    return period;
}

// Interpolates between neighbours and needs ascending values. For four values and q = 0.25 the
// position is 0.75: three quarters of the way from the first to the second.
double Quantile(const std::vector<double>& sorted, double q)
{
    if (sorted.empty()) return 0;
    const double at = q * static_cast<double>(sorted.size() - 1);
    const size_t below = static_cast<size_t>(at);
    // At the last position there is no neighbour above, as with a single value, so the last one
    // stands for both.
    const size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (at - static_cast<double>(below));
}

double TimeBatch(const Batch& batch, int count)
{
    // The clock is read only around the whole batch, so its own cost is spread over `count`
    // operations.
    const double start = NowSeconds();
    batch(count);
    return NowSeconds() - start;
}

// The same, with the stack `depth` bytes deeper.
__attribute__((noinline)) double TimeBatchAtDepth(const Batch& batch, int count, int depth)
{
    // The block lasts until this function returns, so the batch's frames lie below it. Without
    // noinline the allocation could end up in the caller's frame and pile up round after round.
    // The extra byte makes the store valid at depth 0, and volatile keeps that store from being
    // dropped.
    volatile char* below = static_cast<char*>(alloca(static_cast<size_t>(depth) + 1));
    below[0] = 0;
    return TimeBatch(batch, count);
}

std::string Cell(std::string text)
{
    // A bar would end the Markdown cell.
    for (char& c : text)
        if (c == '|') c = '/';
    return text;
}

}  // namespace

double NowSeconds()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * CounterPeriod();
}

Spread SpreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    Spread spread;
    spread.median = Quantile(values, 0.5);
    spread.low = Quantile(values, 0.25);
    spread.high = Quantile(values, 0.75);
    return spread;
}

// Returns the first count whose batch lasts long enough, or the maximum. For a goal of 10 ms and
// 0.5 us an operation it tries 1, 100, 10000 and then 24000, which takes 12 ms.
int CalibrateBatch(const Batch& batch, double batchSeconds, int maximumOps)
{
    int ops = 1;
    for (;;) {
        const double seconds = TimeBatch(batch, ops);
        if (seconds >= batchSeconds || ops >= maximumOps) return ops;
        // Aim a little past the goal so that one more step is rarely needed.
        const double factor = seconds > 0 ? 1.2 * batchSeconds / seconds : 10.0;
        // At least doubling guarantees progress, since 1 * 1.3 would be cut back to 1; at most a
        // hundredfold limits the harm of a poor first timing. The maximum is applied before the
        // conversion to int, so the product cannot overflow it.
        const double next = std::min(static_cast<double>(ops) * std::min(std::max(factor, 2.0), 100.0),
                                     static_cast<double>(maximumOps));
        ops = static_cast<int>(next);
    }
}

PairResult MeasurePair(const Batch& ours, const Batch& baseline, Plan plan)
{
    int ops = plan.opsPerBatch;
    // Calibrated on the baseline alone; both sides then run the same number of operations.
    if (ops <= 0) ops = CalibrateBatch(baseline, plan.batchSeconds, 1 << 24);
    const int steps = plan.warmupRounds + plan.rounds;
    for (int i = 0; i < plan.warmupRounds; ++i) {
        // Progress is printed between batches, outside the timed stretch.
        ProgressRound(i, steps);
        TimeBatch(ours, ops);
        TimeBatch(baseline, ops);
    }
    std::vector<double> oursTimes, baselineTimes, ratios;
    for (int i = 0; i < plan.rounds; ++i) {
        ProgressRound(plan.warmupRounds + i, steps);
        // The side that runs first alternates: whatever running first or
        // second costs falls on both sides alike.
        // Each place takes two rounds in a row, one with either side first.
        const int depth = plan.stackPlaces > 1 ? (i / 2 % plan.stackPlaces) * STACK_PLACE_STEP : 0;
        // With three stack places, rounds 0 to 5 run at depths of 0, 0, 1, 1, 2 and 2 steps. Only
        // a round count that is a multiple of twice the places visits them all equally often.
        double a, b;
        if (i % 2 == 0) {
            a = TimeBatchAtDepth(ours, ops, depth) / ops;
            b = TimeBatchAtDepth(baseline, ops, depth) / ops;
        } else {
            b = TimeBatchAtDepth(baseline, ops, depth) / ops;
            a = TimeBatchAtDepth(ours, ops, depth) / ops;
        }
        oursTimes.push_back(a);
        baselineTimes.push_back(b);
        // Taken within the round, so that a slow change in the machine's speed weighs on both
        // sides of the ratio. A baseline time of 0 gives 0 instead of a division by zero.
        ratios.push_back(b > 0 ? a / b : 0);
    }
    return PairOfRounds(std::move(oursTimes), std::move(baselineTimes), std::move(ratios), plan.rounds, ops);
}

// Alternates single operations instead of whole batches. Here opsPerBatch is the number of pairs
// in a round, 1 if not set, and nothing is calibrated.
PairResult MeasureInterleaved(const Batch& ours, const Batch& baseline, Plan plan)
{
    const int pairs = plan.opsPerBatch > 0 ? plan.opsPerBatch : 1;
    const int steps = plan.warmupRounds + plan.rounds;
    std::vector<double> oursTimes, baselineTimes, ratios;
    for (int i = 0; i < steps; ++i) {
        ProgressRound(i, steps);
        double a = 0, b = 0;
        for (int k = 0; k < pairs; ++k) {
            // The first side changes from pair to pair and also from round to round: with three
            // pairs, ours leads twice in round 0 and the baseline twice in round 1.
            if ((i + k) % 2 == 0) {
                a += TimeBatch(ours, 1);
                b += TimeBatch(baseline, 1);
            } else {
                b += TimeBatch(baseline, 1);
                a += TimeBatch(ours, 1);
            }
        }
        if (i < plan.warmupRounds) continue;
        oursTimes.push_back(a / pairs);
        baselineTimes.push_back(b / pairs);
        ratios.push_back(b > 0 ? a / b : 0);
    }
    return PairOfRounds(std::move(oursTimes), std::move(baselineTimes), std::move(ratios), plan.rounds, pairs);
}

// Each list is sorted on its own, so the median ratio need not be the quotient of the medians:
// ours 2, 3, 10 against 1, 3, 2 gives ratios 2, 1, 5 with median 2, while the medians give 1.5.
PairResult PairOfRounds(std::vector<double> ours, std::vector<double> baseline, std::vector<double> ratios,
                        int rounds, int opsPerBatch)
{
    PairResult result;
    result.ours = SpreadOf(std::move(ours));
    result.baseline = SpreadOf(std::move(baseline));
    result.ratio = SpreadOf(std::move(ratios));
    result.rounds = rounds;
    result.opsPerBatch = opsPerBatch;
    return result;
}

Spread MeasureSingle(const Batch& batch, Plan plan, int* opsPerBatch)
{
    int ops = plan.opsPerBatch;
    if (ops <= 0) ops = CalibrateBatch(batch, plan.batchSeconds, 1 << 24);
    const int steps = plan.warmupRounds + plan.rounds;
    for (int i = 0; i < plan.warmupRounds; ++i) {
        ProgressRound(i, steps);
        TimeBatch(batch, ops);
    }
    std::vector<double> times;
    for (int i = 0; i < plan.rounds; ++i) {
        ProgressRound(plan.warmupRounds + i, steps);
        times.push_back(TimeBatch(batch, ops) / ops);
    }
    // The caller may pass null if it does not need the count used.
    if (opsPerBatch) *opsPerBatch = ops;
    return SpreadOf(times);
}

std::string FormatDuration(double seconds)
{
    char text[32];
    const double magnitude = std::fabs(seconds);
    if (magnitude >= 1.0) {
        std::snprintf(text, sizeof text, "%.3g s", seconds);
    } else if (magnitude >= 1e-3) {
        std::snprintf(text, sizeof text, "%.3g ms", seconds * 1e3);
    } else if (magnitude >= 1e-6) {
        std::snprintf(text, sizeof text, "%.3g us", seconds * 1e6);
    } else {
        std::snprintf(text, sizeof text, "%.3g ns", seconds * 1e9);
    }
    return text;
}

std::string FormatRatio(double ratio)
{
    char text[32];
    std::snprintf(text, sizeof text, ratio >= 10 ? "%.1f" : "%.3f", ratio);
    return text;
}

std::string FormatCount(long long value)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains, but not at the front:
        // 16777216 gets one before its third and sixth digits, 16,777,216.
        if (i && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return value < 0 ? "-" + grouped : grouped;
}

void AddRow(const Row& row)
{
    Rows.push_back(row);
    // The finished part now counts as a row; keeping its fraction would count it twice.
    Progress.partFraction = 0;
    PrintProgress(false);
}

// The reference follows later additions, but references to single rows may dangle after the next
// AddRow.
const std::vector<Row>& TableRows()
{
    return Rows;
}

void BeginRun(const std::vector<const CaseInfo*>& cases)
{
    Progress = RunProgress{};
    Progress.cases = cases;
}

// Needs BeginRun first: `index` is a position in its list and is not checked.
void BeginCase(int index)
{
    Progress.index = index;
    Progress.firstRow = Rows.size();
    Progress.notMeasuredAtStart = NotMeasuredCases;
    Progress.partFraction = 0;
    Progress.caseStart = NowSeconds();
    PrintProgress(true);
}

void EndCase()
{
    const CaseInfo& info = *Progress.cases[Progress.index];
    const double took = NowSeconds() - Progress.caseStart;
    // Usual and actual time grow together; their quotient scales the estimates for the cases still
    // to come.
    Progress.doneExpected += Usual(info);
    Progress.doneActual += took;
    int met = 0, missed = 0;
    for (size_t i = Progress.firstRow; i < Rows.size(); ++i) {
        // Rows without a target have neither verdict and count only in the total.
        met += Rows[i].verdict == "met";
        missed += Rows[i].verdict == "missed";
    }
    std::string line = "bench: case " + std::to_string(info.number) + " (" + info.name + "): " +
                       std::to_string(Rows.size() - Progress.firstRow) + " rows, " + std::to_string(met) +
                       " targets met, " + std::to_string(missed) + " missed";
    if (NotMeasuredCases > Progress.notMeasuredAtStart) line += ", NOT MEASURED";
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, ", %.1f s", took);
    std::printf("%s%s\n", line.c_str(), seconds);
    std::fflush(stdout);
}

void ProgressRound(int done, int total)
{
    Progress.partFraction = total > 0 ? std::min(1.0, static_cast<double>(done) / total) : 0;
    PrintProgress(false);
}

void AddPairRow(const std::string& id, const std::string& what, const PairResult& result,
                double maximumRatio, const std::string& note, Judged judged)
{
    Row row;
    row.id = id;
    row.what = what;
    row.ours = FormatDuration(result.ours.median);
    row.baseline = FormatDuration(result.baseline.median);
    row.ratio = FormatRatio(result.ratio.median);
    row.spread = FormatRatio(result.ratio.low) + " - " + FormatRatio(result.ratio.high) + " (" +
                 std::to_string(result.rounds) + " x " + FormatCount(result.opsPerBatch) + ")";
    // A maximum of 0 or less means no target, and target and verdict are left as they were in the
    // new row.
    if (maximumRatio > 0) {
        const bool upper = judged == Judged::UpperQuartile;
        row.target = "<= " + FormatRatio(maximumRatio) + (upper ? " (upper quartile)" : "");
        // Compares the unrounded value: 1.0504 against 1.05 is missed although both print as
        // 1.050. With a median of 1.02 and an upper quartile of 1.08, the same target is met by
        // the one and missed by the other.
        row.verdict = (upper ? result.ratio.high : result.ratio.median) <= maximumRatio ? "met" : "missed";
    }
    row.note = note;
    AddRow(row);
}

void AddNote(const std::string& note)
{
    Notes.push_back(note);
}

void NotMeasured(const std::string& what)
{
    ++NotMeasuredCases;
    AddNote(what + "; not measured");
    // Said at once as well, since the notes appear only with the table.
    std::fprintf(stderr, "bench: %s; not measured\n", what.c_str());
}

int NotMeasuredCount()
{
    return NotMeasuredCases;
}

bool WriteTable(const std::string& machine)
{
    std::string table;
    table += "| Case | What | Ours | Baseline | Ratio | Spread of the ratio (rounds x ops) | Target | "
             "Verdict | Note |\n";
    table += "|---|---|---:|---:|---:|---|---|---|---|\n";
    for (const Row& row : Rows) {
        table += "| " + Cell(row.id) + " | " + Cell(row.what) + " | " + Cell(row.ours) + " | " +
                 Cell(row.baseline) + " | " + Cell(row.ratio) + " | " + Cell(row.spread) + " | " +
                 Cell(row.target) + " | " + Cell(row.verdict) + " | " + Cell(row.note) + " |\n";
    }
    std::string text = "# Benchmark: the runtime against plain Win32\n\n";
    text += machine + "\n\n";
    text += table;
    if (!Notes.empty()) {
        text += "\n";
        for (const std::string& note : Notes) text += "- " + note + "\n";
    }

    // Printed before the file is tried, so the results are still seen when it cannot be written.
    std::printf("\n%s", text.c_str());
    std::fflush(stdout);
    if (Options.outputPath.empty()) return true;
    // Binary mode keeps the line ends as they are built here.
    FILE* file = std::fopen(Options.outputPath.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "bench: cannot write %s\n", Options.outputPath.c_str());
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Buffered data may fail to reach the disk only at closing, so that result counts too. fclose
    // stands first so that the file is closed even after a short write.
    return std::fclose(file) == 0 && written;
}

namespace {

// Each choice is a single WCHAR, so the block's length is the same under every code page and only
// the converted size differs.
WCHAR WidestLetter()
{
    switch (GetACP()) {
    case 932: return 0x65E5;      // a kanji, two bytes
    case CP_UTF8: return 0x4E2D;  // three bytes
    default: return 0x00E4;       // a letter with an umlaut, one byte
    }
}

}  // namespace

// Builds a block in the layout of a string table resource: each entry is a length in WCHARs
// followed by that many characters, without a terminator.
std::vector<WCHAR> LongEntryBlock()
{
    std::vector<WCHAR> block;
    for (UINT i = 0; i < STRINGS_PER_BLOCK; ++i) {
        if (i != LONG_ENTRY_NUMBER % STRINGS_PER_BLOCK) {
            // An empty entry still needs its zero length, because entries are found by walking
            // over those before them.
            block.push_back(0);
            continue;
        }
        block.push_back(static_cast<WCHAR>(LONG_ENTRY_LENGTH));
        // Every seventh character is a plain one-byte letter, so widths mix: seven characters take
        // 1 + 6 * 3 = 19 bytes in UTF-8 and 13 in code page 932.
        for (int32_t c = 0; c < LONG_ENTRY_LENGTH; ++c) block.push_back(c % 7 ? WidestLetter() : L'a');
    }
    return block;
}
