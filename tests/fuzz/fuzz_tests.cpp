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
#include "tests/fuzz/regression_files.h"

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

std::string Fixture(const char* name)
{
    return ProgramDirectory() + "reslib_fixtures\\" + name;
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
    return {Fixture("fixture_a.dll"), Fixture("fixture_b.dll"), Fixture("code_fixture.dll"),
            std::string(SYSTEM_DIRECTORY) + "shell32.dll"};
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
