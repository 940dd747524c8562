/*
 * Finds kept files on disk and reads the calls stored beside them. Each line of the .calls file
 * goes through ParseCall, and lines it rejects are skipped.
 */
#include "tests/fuzz/regression_files.h"

#include <windows.h>

#include <algorithm>

KeptFile ReadKeptFile(const std::string& dllPath)
{
    KeptFile kept{dllPath, {}};
    std::vector<uint8_t> bytes;
    const std::string callsPath = dllPath.substr(0, dllPath.find_last_of('.')) + ".calls";
    // Without a readable .calls file the result has its path but no calls.
    if (!ReadWholeFile(callsPath, bytes)) return kept;
    std::string line;
    for (uint8_t b : bytes) {
        if (b == '\n') {
            LoaderCall call;
            if (ParseCall(line, call)) kept.calls.push_back(call);
            line.clear();
        } else if (b != '\r') {
            line.push_back(static_cast<char>(b));
        }
    }
    return kept;
}

std::vector<std::string> KeptFilesIn(const std::string& directory)
{
    std::vector<std::string> files;
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((directory + "\\*.dll").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return files;
    do {
        files.push_back(directory + "\\" + found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // The search returns names in whatever order the file system gives.
    std::sort(files.begin(), files.end());
    return files;
}
