// A kept file: the mutant's bytes in NAME.dll and the calls that were made
// on it in NAME.calls, one per line ("icon 7", "menu BAUM").
#pragma once

#include <string>
#include <vector>

#include "tests/fuzz/loader_calls.h"

struct KeptFile {
    std::string path;
    std::vector<LoaderCall> calls;
};

KeptFile ReadKeptFile(const std::string& dllPath);
// Every NAME.dll of a directory, in name order.
std::vector<std::string> KeptFilesIn(const std::string& directory);
