// The fuzz harness under ctest: a short seeded campaign on the library's
// route, the files kept from earlier campaigns, a sample of the prefix's
// system files through both routes, and the harness's own promises (the
// same file for the same seed and index; a crash is counted against its
// file and the next file still runs).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/fuzz/campaign.h"
#include "tests/support/pe_layout.h"
#include "tests/fuzz/regression_files.h"
#include "tests/support/fixture_paths.h"

namespace {

constexpr uint64_t DEFAULT_CAMPAIGN_SEED = 0x5EED2024;
constexpr uint64_t DEFAULT_CAMPAIGN_FILES = 300;
// A call of the library takes milliseconds; the bound is for a busy
// machine running the whole suite at once.
constexpr DWORD HANG_MILLISECONDS = 10000;
constexpr char SYSTEM_DIRECTORY[] = "C:\\windows\\syswow64\\";

uint64_t Setting(const char* name, uint64_t fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 0) : fallback;
}

std::string TempPath(const char* name)
{
    char directory[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, directory);
    return std::string(directory) + "vantrel-fuzz-" + std::to_string(GetCurrentProcessId()) + "-" + name;
}

std::vector<SeedFile> Seeds(const std::vector<std::string>& paths)
{
    std::vector<SeedFile> seeds;
    for (const std::string& path : paths) {
        SeedFile seed;
        EXPECT_TRUE(LoadSeedFile(path, seed)) << path;
        seeds.push_back(std::move(seed));
    }
    return seeds;
}

std::vector<std::string> CampaignSeedPaths()
{
    return {FixturePath("fixture_a.dll"), FixturePath("fixture_b.dll"), FixturePath("code_fixture.dll"),
            FixturePath("icon_forms.dll"),
            std::string(SYSTEM_DIRECTORY) + "shell32.dll", std::string(SYSTEM_DIRECTORY) + "user32.dll"};
}

std::string RegressionDirectory()
{
    return PathBesideProgram("fuzz_regressions");
}

std::vector<LoaderCall> CallsOf(const std::string& path)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    return CallsOfFile(ReadPeLayout(bytes), bytes);
}

struct TempFile {
    std::string path;
    ~TempFile() { DeleteFileA(path.c_str()); }
};

}  // namespace

TEST(FuzzCampaignTest, LibraryRouteNeitherCrashesNorHangsOnSeededMutants)
{
    const std::vector<SeedFile> seeds = Seeds(CampaignSeedPaths());
    ASSERT_FALSE(HasFailure());
    CampaignOptions options;
    options.seed = Setting("VANTREL_FUZZ_SEED", DEFAULT_CAMPAIGN_SEED);
    options.count = Setting("VANTREL_FUZZ_FILES", DEFAULT_CAMPAIGN_FILES);
    options.plain = false;
    options.hangMilliseconds = HANG_MILLISECONDS;
    TempFile work{TempPath("campaign.dll")};
    options.workPath = work.path;
    CampaignTotals totals;
    RunCampaign(seeds, options, totals);
    EXPECT_EQ(totals.files, options.count);
    for (const Finding& f : totals.findings) {
        ADD_FAILURE() << "seed " << options.seed << ", file " << f.index << ": "
                      << DescribeResult(f.result, {}) << (f.call.empty() ? "" : " in " + f.call) << "\n"
                      << f.description;
    }
    // The campaign reaches resources: a mutant that loads nothing at all
    // tests no loader.
    EXPECT_GT(totals.library.loadedSomething, totals.files / 2);
}

// `fuzz_child FILE` in a process of its own: the replay by the same
// function that serves the runner. Its exit code (a crash's code, as its
// filter ends it), or STILL_ACTIVE when it did not end within the bound.
DWORD ReplayFile(const std::string& path, const char* route)
{
    std::string command = "\"" + PathBesideProgram("fuzz_child.exe") + "\" --route " + route + " \"" + path + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return GetLastError();
    CloseHandle(process.hThread);
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process.hProcess, HANG_MILLISECONDS) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    else TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    return code;
}

TEST(FuzzRegressionTest, KeptFilesLoadThroughTheLibraryWithoutCrashOrHang)
{
    const std::vector<std::string> files = KeptFilesIn(RegressionDirectory());
    if (files.empty()) GTEST_SKIP() << "no kept files in " << RegressionDirectory();
    for (const std::string& path : files) {
        EXPECT_FALSE(ReadKeptFile(path).calls.empty()) << path << ": no calls beside it";
        const DWORD code = ReplayFile(path, "library");
        EXPECT_EQ(code, 0u) << path << ": the replay ended with 0x" << std::hex << code
                            << (code == STILL_ACTIVE ? " (it hung)" : "");
    }
}

// The kept files crashed the plain calls: the child that crashes is
// counted against its file, and the next file runs in a new child.
TEST(FuzzHarnessTest, ACrashIsCountedAgainstItsFileAndTheNextFileStillRuns)
{
    const std::vector<std::string> files = KeptFilesIn(RegressionDirectory());
    if (files.empty()) GTEST_SKIP() << "no kept files in " << RegressionDirectory();
    const std::string good = FixturePath("fixture_a.dll");
    const std::vector<LoaderCall> goodCalls = CallsOf(good);
    ChildProcess child;
    int crashes = 0;
    for (const std::string& path : files) {
        if (path.find("-plain-crash") == std::string::npos) continue;
        const KeptFile kept = ReadKeptFile(path);
        const RouteResult crashed = RunFile(child, Route::Plain, path, kept.calls, HANG_MILLISECONDS);
        EXPECT_EQ(crashed.outcome, Outcome::Crash) << path << ": " << DescribeResult(crashed, kept.calls);
        EXPECT_GE(crashed.call, 0) << path << ": the call under way is not known";
        if (crashed.outcome == Outcome::Crash) ++crashes;
        const RouteResult next = RunFile(child, Route::Plain, good, goodCalls, HANG_MILLISECONDS);
        ASSERT_EQ(next.outcome, Outcome::Done) << "after " << path << ": " << DescribeResult(next, goodCalls);
        EXPECT_EQ(next.loaded, static_cast<int32_t>(goodCalls.size())) << "after " << path;
    }
    EXPECT_GT(crashes, 0);
}

// A failing file is found again from its seed and index alone, and the
// work file, rewritten only where it differs, holds each mutant exactly.
TEST(FuzzMutatorTest, EachSeedAndIndexGiveOneFileWhichTheWorkFileHoldsExactly)
{
    const std::vector<SeedFile> seeds = Seeds({FixturePath("fixture_a.dll"), FixturePath("fixture_b.dll")});
    ASSERT_FALSE(HasFailure());
    TempFile work{TempPath("mutants.dll")};
    WorkFile file{work.path};
    std::vector<std::vector<uint8_t>> seen;
    for (uint64_t index = 0; index < 60; ++index) {
        const Mutant mutant = Mutate(seeds, 11, index);
        const std::vector<uint8_t> bytes = MutantBytes(seeds[mutant.seed], mutant);
        EXPECT_EQ(bytes, MutantBytes(seeds[mutant.seed], Mutate(seeds, 11, index))) << "file " << index;
        EXPECT_NE(bytes, seeds[mutant.seed].bytes) << "file " << index << " is its seed: " << mutant.description;
        ASSERT_TRUE(file.Write(seeds, mutant));
        std::vector<uint8_t> written;
        ASSERT_TRUE(ReadWholeFile(work.path, written));
        EXPECT_EQ(written, bytes) << "file " << index << " after " << (index ? "file " + std::to_string(index - 1) : "none")
                                  << ": " << mutant.description;
        seen.push_back(bytes);
    }
    // Another campaign seed gives other files.
    for (uint64_t index = 0; index < 5; ++index) {
        const Mutant other = Mutate(seeds, 12, index);
        EXPECT_NE(MutantBytes(seeds[other.seed], other), seen[index]) << "file " << index;
    }
}

// Files of the prefix that nobody here wrote: what the plain calls load,
// the library loads alike.
TEST(CorpusSampleTest, SystemFilesLoadAlikeThroughTheLibraryAndThePlainCalls)
{
    struct SampleFile {
        const char* name;
        int minimumTried;  // what the file is known to hold, so the check sees something
    };
    const SampleFile SAMPLE[] = {
        {"user32.dll", 8}, {"comctl32.dll", 25}, {"shell32.dll", 250}, {"comdlg32.dll", 90},
        {"notepad.exe", 15}, {"regedit.exe", 90}, {"cards.dll", 60},
    };
    ChildProcess child;
    for (const SampleFile& sample : SAMPLE) {
        const std::string path = std::string(SYSTEM_DIRECTORY) + sample.name;
        const std::vector<LoaderCall> calls = CallsOf(path);
        const RouteResult result = RunFile(child, Route::Corpus, path, calls, HANG_MILLISECONDS);
        ASSERT_EQ(result.outcome, Outcome::Done) << path << ": " << DescribeResult(result, calls);
        const ChannelBlock& block = child.Block();
        int tried = 0;
        for (const CorpusCounts& counts : block.corpus) {
            tried += counts.tried;
            EXPECT_EQ(counts.both, counts.tried) << path;
        }
        EXPECT_GE(tried, sample.minimumTried) << path;
        int triedOpen = 0;
        for (const CorpusCounts& counts : block.openFile) {
            triedOpen += counts.tried;
            EXPECT_EQ(counts.both, counts.tried) << path << " through the open file";
        }
        EXPECT_EQ(triedOpen, tried) << path << ": calls tried through the open file";
        EXPECT_GT(block.listing.tried, tried / 2) << path << ": entries listed by the system";
        EXPECT_EQ(block.listing.both, block.listing.tried) << path << ": listing";
        EXPECT_EQ(block.listing.different, 0) << path << ": listing";
        EXPECT_STREQ(block.corpusNotes, "") << path;
    }
}

// Animated cursors and icons, which no group answers: the loaders fall
// back to them as LoadImageA does, alike, and the listing holds them.
TEST(CorpusSampleTest, AnimatedResourcesLoadAlikeThroughTheLibraryAndThePlainCalls)
{
    const std::string path = FixturePath("icon_forms.dll");
    const std::vector<LoaderCall> calls = CallsOf(path);
    ChildProcess child;
    const RouteResult result = RunFile(child, Route::Corpus, path, calls, HANG_MILLISECONDS);
    ASSERT_EQ(result.outcome, Outcome::Done) << path << ": " << DescribeResult(result, calls);
    const ChannelBlock& block = child.Block();
    for (const CorpusCounts& counts : block.animated) {
        EXPECT_GE(counts.tried, 1) << "animated resources the plain calls load";
        EXPECT_EQ(counts.both, counts.tried) << block.corpusNotes;
    }
    EXPECT_GT(block.listing.tried, 0);
    EXPECT_EQ(block.listing.both, block.listing.tried) << block.corpusNotes;
}
