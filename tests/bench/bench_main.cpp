// The benchmark program: every case of the runtime against plain Win32,
// measured interleaved in one run, printed as one table.
//
//     bench.exe [--quick] [--progress] [--out table.md] [--machine "text"] [--cases 1,2,4] [--rows FILE]...
//     bench.exe --child long-entry [--quick] | --child bitmap-peak ours|plain FILE
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/bench/bench.h"
#include "tests/support/runtime_setup.h"

namespace {

bool Selected(int number)
{
    if (Options.cases.empty()) return true;
    for (int c : Options.cases)
        if (c == number) return true;
    return false;
}

int Usage()
{
    std::fprintf(stderr, "usage: bench [--quick] [--progress] [--out FILE] [--machine TEXT] [--cases 1,2,...] [--rows FILE]\n");
    return 2;
}

}  // namespace

void StartRuntime()
{
    static bool started = false;
    if (started) return;
    started = true;
    StartRuntimeAfresh();
}

int main(int argc, char** argv)
{
    if (argc >= 2 && !std::strcmp(argv[1], "--child")) return RunBenchChild(argc - 2, argv + 2);
    std::string machine;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!std::strcmp(arg, "--quick")) {
            Options.quick = true;
        } else if (!std::strcmp(arg, "--progress")) {
            Options.progress = true;
        } else if (!std::strcmp(arg, "--out") && i + 1 < argc) {
            Options.outputPath = argv[++i];
        } else if (!std::strcmp(arg, "--rows") && i + 1 < argc) {
            Options.rowFiles.push_back(argv[++i]);
        } else if (!std::strcmp(arg, "--machine") && i + 1 < argc) {
            machine = argv[++i];
        } else if (!std::strcmp(arg, "--cases") && i + 1 < argc) {
            for (const char* at = argv[++i]; *at;) {
                char* end = nullptr;
                const long number = std::strtol(at, &end, 10);
                if (end == at) return Usage();
                Options.cases.push_back(static_cast<int>(number));
                at = *end == ',' ? end + 1 : end;
            }
        } else {
            return Usage();
        }
    }
    if (machine.empty()) {
        SYSTEMTIME now;
        GetLocalTime(&now);
        char date[32];
        std::snprintf(date, sizeof date, "%04u-%02u-%02u", now.wYear, now.wMonth, now.wDay);
        machine = std::string("Measured ") + date;
    }
    if (Options.quick) machine += " (quick mode: every case briefly, the figures are not stable)";

    // A busy machine shows in the spread; a higher priority keeps the
    // scheduler's own noise out of the short cases.
    SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
    StartRuntime();

    // In the order they run, with the rows each adds and its usual time
    // on this machine (full mode, quick mode) for the estimate of the time
    // left.
    static const CaseInfo CASES[] = {
        {7, "program file", 3, 0.1, 0.1, RunProgramSizeCase},
        {1, "own icon", 2, 4, 0.4, RunOwnIconCase},
        {2, "own string", 12, 19, 0.5, RunOwnStringCase},
        {3, "icons and strings of a named file", 8, 50, 0.6, RunExternalFileCase},
        {4, "event wait", 2, 85, 0.5, RunEventWaitCase},
        {5, "object tables", 5, 3, 0.1, RunObjectTableCase},
        {6, "start-up", 3, 62, 4, RunStartUpCase},
        {8, "memory", 4, 17, 1.6, RunMemoryCase},
        {9, "a held file", 20, 150, 40, RunHeldFileCase},
    };
    std::vector<const CaseInfo*> run;
    for (const CaseInfo& info : CASES)
        if (Selected(info.number)) run.push_back(&info);

    std::printf("bench: %s, %d cases\n", Options.quick ? "quick mode" : "full mode", static_cast<int>(run.size()));
    std::fflush(stdout);
    BeginRun(run);
    for (size_t i = 0; i < run.size(); ++i) {
        BeginCase(static_cast<int>(i));
        run[i]->run();
        EndCase();
    }
    AddNote("Every row times ours and its baseline in alternating batches in the same run, the side that "
            "runs first changing each round; the ratio is taken per round, its median is the ratio column "
            "and its quartiles the spread. A target is held against the median, except where it says "
            "\"upper quartile\": there the spread's upper end must meet it, so that three rounds in four do.");
    const bool written = WriteTable(machine);
    return written && NotMeasuredCount() == 0 ? 0 : 1;
}
