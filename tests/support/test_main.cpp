// main() of every test program: GoogleTest, a crash filter so that a fault
// ends the test at once with its code and address instead of waiting for a
// debugger that never comes, and the guard that fails a test on a message
// box no watcher expects instead of leaving it up until the timeout. The
// program ends as soon as its results are written: under a Japanese locale
// Wine's own teardown of the process (its input method among the DLLs it
// detaches) now and then faults after every test has passed.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

#include "tests/support/box_watcher.h"

namespace {

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info)
{
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    std::fprintf(stderr, "\ncrash: exception 0x%08lX at %p", record->ExceptionCode,
                 record->ExceptionAddress);
    if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2)
        std::fprintf(stderr, " (%s of %p)", record->ExceptionInformation[0] ? "write" : "read",
                     reinterpret_cast<void*>(record->ExceptionInformation[1]));
    std::fprintf(stderr, "\n");
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int main(int argc, char** argv)
{
    SetUnhandledExceptionFilter(ReportCrash);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    ::testing::InitGoogleTest(&argc, argv);
    GuardAgainstUnexpectedBoxes();
    const int result = RUN_ALL_TESTS();
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
    return result;
}
