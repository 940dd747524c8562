// Process entry, start-up and shutdown of the demo program.
#pragma once

#include <windows.h>

// The exit codes: the window closed through its close box; no window could
// be opened; the system stopped delivering messages.
constexpr UINT EXIT_CLOSED = 0;
constexpr UINT EXIT_WITHOUT_WINDOW = 1;
constexpr UINT EXIT_EVENT_WAIT_FAILED = 2;

extern "C" void __stdcall ProgramEntry();

[[noreturn]] void ProgramMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                              int showCommand);
