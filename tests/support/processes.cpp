/*
 * Starts a program, finds its window by class and ends the process again in the destructor. A
 * start that fails leaves the process handle null, and the destructor then has nothing to do.
 */
#include "tests/support/processes.h"

#include "tests/support/fixture_paths.h"
#include "tests/support/wait.h"
#include "tests/support/window_facts.h"

namespace {

struct ClassSearch {
    DWORD processId;
    const char* windowClass;
    HWND found;
};

BOOL CALLBACK MatchClass(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<ClassSearch*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // TRUE goes on to the next window; the FALSE below stops the enumeration at the first match.
    if (process != search->processId || !IsWindowVisible(window) || ClassNameOf(window) != search->windowClass)
        return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

HWND FindProcessWindow(DWORD processId, const char* windowClass)
{
    ClassSearch search{processId, windowClass, nullptr};
    EnumWindows(MatchClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

ProgramProcess::ProgramProcess(const std::string& file, const char* windowClass, DWORD boundMs) : boundMs_(boundMs)
{
    const std::string path = PathBesideProgram(file);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    if (!CreateProcessA(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_))
        return;
    // window_ stays null if the time runs out, while the process runs on.
    WaitUntil([&] { return (window_ = FindProcessWindow(process_.dwProcessId, windowClass)) != nullptr; }, boundMs);
}

ProgramProcess::~ProgramProcess()
{
    if (!process_.hProcess) return;
    if (window_) PostMessageA(window_, WM_CLOSE, 0, 0);
    // Without a window nothing was asked to close, so the process gets the same time to end by
    // itself before it is terminated.
    if (WaitForSingleObject(process_.hProcess, boundMs_) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}
