// Seeded, structure-aware mutations of PE files with resources: each file
// is its seed with one to three changes aimed at the structures the
// resource loaders read (directories, data entries, icon and cursor
// groups, picture headers, menu templates, string blocks, section
// headers and the sections' layout) or plain byte changes and cuts; some
// changes keep the resource valid in a rare form (12-byte picture headers,
// a string block that ends early, menus nested deep or long, bitmaps far
// wider than high). The same (campaign seed, file index) always gives the
// same file.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tests/fuzz/loader_calls.h"
#include "tests/support/pe_layout.h"

struct SeedFile {
    std::string label;  // the file name, for reports
    std::vector<uint8_t> bytes;
    PeLayout layout;
    std::vector<LoaderCall> calls;
};

bool LoadSeedFile(const std::string& path, SeedFile& seed);

struct Patch {
    uint32_t offset;
    std::vector<uint8_t> bytes;
};

struct Mutant {
    size_t seed = 0;                  // index into the seed list
    std::vector<Patch> patches;       // applied in order
    uint64_t length = 0;              // the file is cut to this length
    // Then laid out anew with these sections before the resources, when
    // `relaid` (RelayoutFile).
    bool relaid = false;
    SectionPlan relayout;
    std::string description;          // one line per change
    std::vector<LoaderCall> focus;    // calls that reach the changed resources
};

Mutant Mutate(const std::vector<SeedFile>& seeds, uint64_t campaignSeed, uint64_t index);

// The seed with the mutant's changes applied.
std::vector<uint8_t> MutantBytes(const SeedFile& seed, const Mutant& mutant);

// A mutant with only some of the changes (for shrinking a file that fails
// to the fewest changes that still make it fail). `keep` has one flag per
// line of the description, in order.
Mutant MutantSubset(const std::vector<SeedFile>& seeds, uint64_t campaignSeed, uint64_t index,
                    const std::vector<bool>& keep);
// How many changes the mutant of (seed, index) makes.
size_t MutationCount(const std::vector<SeedFile>& seeds, uint64_t campaignSeed, uint64_t index);
