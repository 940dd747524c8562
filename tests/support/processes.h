// A program of the build started as a second process, for tests that need
// another process's windows; it is ended with its owner.
#pragma once

#include <windows.h>

#include <string>

class ProgramProcess {
public:
    // Starts `file` from beside this program and waits, with a bound, for
    // its visible top-level window of class `windowClass`.
    ProgramProcess(const std::string& file, const char* windowClass, DWORD boundMs = 5000);
    // Asks the window to close, and ends the process if it does not.
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    HWND Window() const { return window_; }
    DWORD ProcessId() const { return process_.dwProcessId; }

private:
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
    DWORD boundMs_;
};

// The visible top-level window of this class that a process shows, or null.
HWND FindProcessWindow(DWORD processId, const char* windowClass);
