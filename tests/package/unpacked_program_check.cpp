// Starts the program from the folder a user unpacked the release zip to,
// waits for its window, closes it through the close box as a user would and
// checks that it ends with exit code 0.
//   unpacked_program_check <folder>
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/support/input.h"
#include "tests/support/window_facts.h"
#include "tests/support/wait.h"

namespace {

// Limit in milliseconds for each wait separately, not for the whole run.
constexpr DWORD WAIT_MS = 20000;
const char TITLE[] = "Vantrel DEMO";

// Ends the program if it is still running, so a failed check leaves no window behind, then returns
// the exit code for main. The zero-length wait only asks whether the process has ended.
int Fail(const char* what, HANDLE process)
{
    std::fprintf(stderr, "unpacked_program_check: %s\n", what);
    if (process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process, 99);
        WaitForSingleObject(process, WAIT_MS);
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: unpacked_program_check <folder>\n");
        // Wrong usage exits with 2, a failed check with 1.
        return 2;
    }
    const std::string folder = argv[1];
    // The quotes keep a folder with spaces in one piece, since CreateProcessA gets no separate
    // application name and takes the program from the command line.
    std::string command = "\"" + folder + "\\bin\\vantrel.exe\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &info)) {
        std::fprintf(stderr, "unpacked_program_check: cannot start %s (error %lu)\n", command.c_str(),
                     GetLastError());
        return 1;
    }
    // Only the process handle is needed later, for the waits and the exit code.
    CloseHandle(info.hThread);
    HANDLE process = info.hProcess;

    HWND window = WaitForTopLevelWindow(TITLE, WAIT_MS, info.dwProcessId);
    if (!window) return Fail("the program's window did not appear", process);
    if (!BringToForeground(window)) return Fail("the window did not come to the foreground", process);
    // Comes before the click so that the close box is not aimed at while the window may still be
    // changing.
    LetWindowSettle(window);
    if (!ClickCloseBox(window)) return Fail("the window has no close box", process);
    if (WaitForSingleObject(process, WAIT_MS) != WAIT_OBJECT_0)
        return Fail("the program still runs after its close box was clicked", process);
    DWORD exitCode = 0;
    // Asked only after the wait has seen the process end; a running process would report
    // STILL_ACTIVE (259) instead.
    GetExitCodeProcess(process, &exitCode);
    CloseHandle(process);
    if (exitCode != 0) {
        std::fprintf(stderr, "unpacked_program_check: exit code %lu, expected 0\n", exitCode);
        return 1;
    }
    std::printf("ok: %s showed \"%s\" and ended with exit code 0\n", command.c_str(), TITLE);
    return 0;
}
