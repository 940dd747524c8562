// Process entry, start-up and shutdown of the demo program.
#pragma once

#include <windows.h>

extern "C" void __stdcall ProgramEntry();

[[noreturn]] void ProgramMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                              int showCommand);
