#include "tests/support/fixture_paths.h"

#include <windows.h>

std::string PathBesideProgram(const std::string& name)
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string directory(path);
    directory.erase(directory.find_last_of('\\') + 1);
    return directory + name;
}

std::string FixturePath(const std::string& name)
{
    return PathBesideProgram("reslib_fixtures\\" + name);
}
