// The fuzz runner of tools/fuzz, one per worker:
//
//   fuzz_runner campaign --seed S --first F --count N --work FILE [--keep DIR]
//               [--routes library|plain|both] [--keep-plain] [--hang-ms T] [--calls K] SEED...
//   fuzz_runner corpus [--hang-ms T] [--list LISTFILE] FILE...
//   fuzz_runner regress [--hang-ms T] FILE.dll...   (each with FILE.calls beside it)
//
// It prints one line per event, for the script to add up:
//   progress FILES LIB_CRASHES LIB_HANGS LIB_LOADED PLAIN_CRASHES PLAIN_HANGS PLAIN_LOADED
//   finding INDEX OUTCOME-AND-CALL | DESCRIPTION
//   kept PATH
//   corpus FILE KIND TRIED BOTH REFUSED DIFFERENT SYSTEM     (one line per kind, then per kind through
//                                                           the open file "file-menu"..., "animated-icon",
//                                                           "animated-cursor" and "listing")
//   note FILE: TEXT
//   failure FILE: OUTCOME                                  (a corpus or regression file)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fuzz/campaign.h"
#include "tests/fuzz/regression_files.h"

namespace {

// Turns a command line into a fuzzing or comparison run and prints the results as single-line
// events on stdout. main takes the mode from the first argument, Parse fills one Arguments value
// from the rest, and Campaign, Corpus or Regress consumes it. Campaign hands its seeds to
// RunCampaign and reports through a callback, while Corpus and Regress each drive one ChildProcess
// through RunFile, file after file. Corpus also reads its counts from that child's shared block,
// so they must be printed before the next RunFile.
struct Arguments {
    CampaignOptions campaign;
    std::string routes = "both";
    std::vector<std::string> files;
};

// Exit code 2 marks a bad command line, apart from the 1 that Regress returns for failed files.
// The message goes to stderr, so stdout carries event lines only.
[[noreturn]] void Usage(const char* why)
{
    std::fprintf(stderr, "fuzz_runner: %s\n", why);
    std::exit(2);
}

// Starts at argv[2] because argv[1] is the mode. Options and file names may be mixed in any order,
// and every option is accepted in every mode.
Arguments Parse(int argc, char** argv)
{
    Arguments a;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Captures i by reference and advances it, so the loop does not take the value for a file.
        // With "--seed 5 a.dll" from index 2, value() moves i to 3 and the loop goes on at 4.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage(("no value after " + arg).c_str());
            return argv[++i];
        };
        // Base 0 lets numbers be given in hexadecimal as well: "0x10" reads as 16.
        if (arg == "--seed") a.campaign.seed = std::strtoull(value().c_str(), nullptr, 0);
        else if (arg == "--first") a.campaign.first = std::strtoull(value().c_str(), nullptr, 0);
        else if (arg == "--count") a.campaign.count = std::strtoull(value().c_str(), nullptr, 0);
        else if (arg == "--work") a.campaign.workPath = value();
        else if (arg == "--keep") a.campaign.keepDirectory = value();
        else if (arg == "--routes") a.routes = value();
        else if (arg == "--keep-plain") a.campaign.keepPlainFailures = true;
        else if (arg == "--hang-ms") a.campaign.hangMilliseconds = std::strtoul(value().c_str(), nullptr, 0);
        else if (arg == "--calls") a.campaign.maximumCalls = std::strtoul(value().c_str(), nullptr, 0);
        else if (arg == "--list") {
            // One file a line: more files than a command line holds.
            std::vector<uint8_t> bytes;
            if (!ReadWholeFile(value(), bytes)) Usage("cannot read the list");
            std::string line;
            for (uint8_t b : bytes) {
                // Either character ends a line, so CRLF yields an extra empty line, which the
                // emptiness check drops.
                if (b == '\n' || b == '\r') {
                    if (!line.empty()) a.files.push_back(line);
                    line.clear();
                } else {
                    line.push_back(static_cast<char>(b));
                }
            }
            // Keeps a last line that has no line break after it.
            if (!line.empty()) a.files.push_back(line);
        } else if (arg.rfind("--", 0) == 0) Usage(("unknown option " + arg).c_str());
        else a.files.push_back(arg);
    }
    a.campaign.library = a.routes == "both" || a.routes == "library";
    a.campaign.plain = a.routes == "both" || a.routes == "plain";
    return a;
}

// The seven numbers are positional: the order here must stay that of the progress line in the
// header. The flush lets a reader on a pipe see them while the run goes on.
void PrintProgress(const CampaignTotals& t)
{
    std::printf("progress %llu %llu %llu %llu %llu %llu %llu\n", static_cast<unsigned long long>(t.files),
                static_cast<unsigned long long>(t.library.crashes), static_cast<unsigned long long>(t.library.hangs),
                static_cast<unsigned long long>(t.library.loadedSomething),
                static_cast<unsigned long long>(t.plain.crashes), static_cast<unsigned long long>(t.plain.hangs),
                static_cast<unsigned long long>(t.plain.loadedSomething));
    std::fflush(stdout);
}

// All seeds must load before the first mutant runs; one bad seed ends the program. Findings do not
// change the exit code, they show only in the printed lines.
int Campaign(const Arguments& a)
{
    if (a.campaign.workPath.empty() || a.files.empty()) Usage("campaign needs --work and seed files");
    std::vector<SeedFile> seeds;
    for (const std::string& path : a.files) {
        SeedFile seed;
        if (!LoadSeedFile(path, seed)) Usage(("not a seed with resources: " + path).c_str());
        seeds.push_back(std::move(seed));
    }
    CampaignTotals totals;
    // A copy, since the arguments are const and the callback has to be set. The callback holds
    // references to locals here, which outlive RunCampaign.
    CampaignOptions options = a.campaign;
    // Number of findings already printed. If the callback finds three and this is 2, it prints
    // only totals.findings[2].
    size_t reported = 0;
    options.progress = [&]() {
        for (; reported < totals.findings.size(); ++reported) {
            const Finding& f = totals.findings[reported];
            std::string description = f.description;
            // A line break in the description would split one event into two lines.
            for (char& c : description)
                if (c == '\n') c = ';';
            std::printf("finding %llu %s | %s\n", static_cast<unsigned long long>(f.index),
                        DescribeResult(f.result, {}).c_str(), description.c_str());
            if (!f.call.empty()) std::printf("finding-call %llu %s\n", static_cast<unsigned long long>(f.index), f.call.c_str());
            if (!f.keptPath.empty()) std::printf("kept %s\n", f.keptPath.c_str());
        }
        PrintProgress(totals);
    };
    RunCampaign(seeds, options, totals);
    PrintProgress(totals);
    return 0;
}

// Returns 0 even when files fail; a failure shows only as its line, and the next file still runs.
int Corpus(const Arguments& a)
{
    ChildProcess child;
    // The order must match the indexes of block.corpus and block.openFile, as k selects both name
    // and counts.
    static const char* const KINDS[] = {"menu", "icon", "bitmap", "cursor", "string"};
    for (const std::string& path : a.files) {
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(path, bytes)) continue;
        const PeLayout layout = ReadPeLayout(bytes);
        const std::vector<LoaderCall> calls = CallsOfFile(layout, bytes);
        // A file without loader calls is still listed.
        if (calls.empty() && layout.leaves.empty()) {
            std::printf("corpus %s none 0 0 0 0 0\n", path.c_str());
            continue;
        }
        // Without this note the counts of a shortened run would pass for those of the whole file.
        if (calls.size() > MAX_CHANNEL_CALLS) std::printf("note %s: only the first %d of %u calls\n", path.c_str(),
                                                         MAX_CHANNEL_CALLS, static_cast<unsigned>(calls.size()));
        const RouteResult result = RunFile(child, Route::Corpus, path, calls, a.campaign.hangMilliseconds);
        // Counts are printed only for a run that reached its end.
        if (result.outcome != Outcome::Done) {
            std::printf("failure %s: %s\n", path.c_str(), DescribeResult(result, calls).c_str());
            continue;
        }
        const ChannelBlock& block = child.Block();
        // Prefix and kind join into one word: "file-" and "menu" print as "file-menu".
        const auto print = [&path](const char* prefix, const char* kind, const CorpusCounts& c) {
            std::printf("corpus %s %s%s %d %d %d %d %d\n", path.c_str(), prefix, kind, c.tried, c.both, c.refused,
                        c.different, c.system);
        };
        for (int k = 0; k < 5; ++k) print("", KINDS[k], block.corpus[k]);
        for (int k = 0; k < 5; ++k) print("file-", KINDS[k], block.openFile[k]);
        print("animated-", "icon", block.animated[0]);
        print("animated-", "cursor", block.animated[1]);
        print("", "listing", block.listing);
        // Each note ends with a line break. For "ab\ncd\n" the loop prints "ab" and "cd", then
        // stops at the terminator; a tail without a line break is not printed.
        const char* line = block.corpusNotes;
        while (*line) {
            const char* end = std::strchr(line, '\n');
            if (!end) break;
            std::printf("note %s: %.*s\n", path.c_str(), static_cast<int>(end - line), line);
            line = end + 1;
        }
        std::fflush(stdout);
    }
    return 0;
}

// Replays the calls stored beside each file rather than deriving them from its resources as Corpus
// does. Every file runs even after a failure, and any number of failures gives exit code 1.
int Regress(const Arguments& a)
{
    ChildProcess child;
    int failures = 0;
    for (const std::string& path : a.files) {
        const KeptFile kept = ReadKeptFile(path);
        const RouteResult result = RunFile(child, Route::Library, path, kept.calls, a.campaign.hangMilliseconds);
        if (result.outcome != Outcome::Done) {
            ++failures;
            std::printf("failure %s: %s\n", path.c_str(), DescribeResult(result, kept.calls).c_str());
        } else {
            std::printf("regression %s: %d of %u calls loaded\n", path.c_str(), result.loaded,
                        static_cast<unsigned>(kept.calls.size()));
        }
    }
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Keeps Windows from opening error boxes that would wait for a user. Child processes inherit
    // this mode by default.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    if (argc < 2) Usage("campaign, corpus or regress");
    const std::string mode = argv[1];
    // Options are parsed before the mode is checked, so a bad option is reported ahead of an
    // unknown mode.
    const Arguments arguments = Parse(argc, argv);
    if (mode == "campaign") return Campaign(arguments);
    if (mode == "corpus") return Corpus(arguments);
    if (mode == "regress") return Regress(arguments);
    Usage(("unknown mode " + mode).c_str());
}
