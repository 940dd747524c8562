// The loader calls a file's resources ask for: one per icon group, cursor
// group, bitmap and menu, and one per string-table entry, as the library's
// callers would make them (by number, or by name with number -1).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tests/support/library_loaders.h"
#include "tests/support/pe_layout.h"

constexpr int MAX_CALL_NAME = 63;

struct LoaderCall {
    LoadedKind kind;
    int32_t number;                 // -1: by name
    char name[MAX_CALL_NAME + 1];   // empty for a call by number
};

// "icon 7", "menu BAUM": the form of a call in reports and in the lists
// kept beside a regression file.
std::string DescribeCall(const LoaderCall& call);
bool ParseCall(const std::string& text, LoaderCall& call);

// Every call the resources of a file ask for, once each whatever the
// number of languages; string entries that are empty in every language
// are left out.
std::vector<LoaderCall> CallsOfFile(const PeLayout& layout, const std::vector<uint8_t>& file);

// The calls that reach the resource a data entry belongs to (for an icon
// or cursor image: the groups that name it).
std::vector<LoaderCall> CallsOfLeaf(const PeLayout& layout, const std::vector<uint8_t>& file,
                                    const LeafInfo& leaf);
