#include "tests/support/fixture_paths.h"

#include <windows.h>

std::string ProgramPath()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

std::string PathBesideProgram(const std::string& name)
{
    std::string directory = ProgramPath();
    directory.erase(directory.find_last_of('\\') + 1);
    return directory + name;
}

std::string FixturePath(const std::string& name)
{
    return PathBesideProgram("reslib_fixtures\\" + name);
}
