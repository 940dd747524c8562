// A seeded campaign: mutants of the seed files, one after another, written
// to one path and loaded through the library's route and the plain route,
// each in its own child process. Crashes and hangs are counted against the
// file; on the library's route the file is kept (shrunk to the fewest
// changes that still fail) with its description and its calls.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/fuzz/child_process.h"
#include "tests/fuzz/mutator.h"

struct CampaignOptions {
    uint64_t seed = 0;
    uint64_t first = 0;           // index of the first file
    uint64_t count = 0;
    bool library = true;
    bool plain = true;
    std::string workPath;         // where each file is written in turn
    std::string keepDirectory;    // empty: keep nothing
    // Keep the files the plain route fails on too: each is a fault the
    // library's checks must stand (the regression files).
    bool keepPlainFailures = false;
    DWORD hangMilliseconds = 5000;
    // At most this many calls per file: the calls that reach the changed
    // resources, then a seeded sample of the others.
    size_t maximumCalls = 64;
    std::function<void()> progress;  // after every file
};

struct RouteTotals {
    uint64_t crashes = 0;
    uint64_t hangs = 0;
    uint64_t loadedSomething = 0;  // files of which at least one call loaded
};

struct Finding {
    uint64_t index;
    RouteResult result;
    std::string description;  // the seed and its changes
    std::string call;         // the call under way
    std::string keptPath;
};

struct CampaignTotals {
    uint64_t files = 0;
    RouteTotals library;
    RouteTotals plain;
    std::vector<Finding> findings;  // the library's route
};

// The one path a campaign writes its files to.
struct WorkFile {
    std::string path;            // where the file is now
    std::string original;
    long seedIndex = -1;         // the seed the file now holds, with `applied`
    std::vector<Patch> applied;
    uint64_t length = 0;
    int generation = 0;          // names after the first: original.1, original.2, ...
    explicit WorkFile(std::string where) : path(std::move(where)) {}
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;
    bool Write(const std::vector<SeedFile>& seeds, const Mutant& mutant);
    bool WriteAt(const std::vector<SeedFile>& seeds, const Mutant& mutant);
    ~WorkFile();
};

CampaignTotals RunCampaign(const std::vector<SeedFile>& seeds, const CampaignOptions& options, CampaignTotals& totals);

// The calls a campaign makes on the mutant.
std::vector<LoaderCall> CallsForMutant(const SeedFile& seed, const Mutant& mutant, uint64_t campaignSeed,
                                       uint64_t index, size_t maximumCalls);

// One file through one route in the given child.
RouteResult RunFile(ChildProcess& child, Route route, const std::string& path,
                    const std::vector<LoaderCall>& calls, DWORD hangMilliseconds);

// "crash 0xC0000005 at 0x7B012345 (data 0x00000010) in icon 3", "hang in menu 1".
std::string DescribeResult(const RouteResult& result, const std::vector<LoaderCall>& calls);
