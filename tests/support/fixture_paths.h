// Where the files a test needs lie: beside the test program, which the
// build puts in one folder with the helpers and fixtures.
#pragma once

#include <string>

// The full path of this program's own file.
std::string ProgramPath();

// The full path of `name` in the folder of this program's file.
std::string PathBesideProgram(const std::string& name);

// The full path of one of the library's test fixtures (bin/reslib_fixtures).
std::string FixturePath(const std::string& name);
