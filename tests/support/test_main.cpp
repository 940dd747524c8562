// main() of every test program: GoogleTest, a crash filter so that a fault
// ends the test at once with its code and address instead of waiting for a
// debugger that never comes, and the guard that fails a test on a message
// box no watcher expects instead of leaving it up until the timeout. The
// program ends as soon as its results are written, but not before every
// thread it started has finished starting: Wine faults on the Unix side
// when a process ends while one of its threads is still in its start-up
// (GoogleTest starts a thread of its own in the first test, and a short
// program can be done a moment later).
#include <gtest/gtest.h>
#include <windows.h>

#include <tlhelp32.h>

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

// The threads of this process that have run their start-up and not yet
// their end, as the loader tells the program's TLS callback. The loader
// calls it for one thread at a time; the lock is for the reader.
constexpr int kThreadRoom = 256;
DWORD runningThreads[kThreadRoom];
int runningCount = 0;
SRWLOCK runningLock = SRWLOCK_INIT;

void NTAPI NoteThread(PVOID, DWORD reason, PVOID)
{
    if (reason != DLL_THREAD_ATTACH && reason != DLL_THREAD_DETACH) return;
    const DWORD self = GetCurrentThreadId();
    AcquireSRWLockExclusive(&runningLock);
    if (reason == DLL_THREAD_ATTACH) {
        if (runningCount < kThreadRoom) runningThreads[runningCount++] = self;
    } else {
        for (int i = 0; i < runningCount; ++i) {
            if (runningThreads[i] == self) {
                runningThreads[i] = runningThreads[--runningCount];
                break;
            }
        }
    }
    ReleaseSRWLockExclusive(&runningLock);
}

bool IsRunning(DWORD thread)
{
    AcquireSRWLockShared(&runningLock);
    bool found = false;
    for (int i = 0; i < runningCount && !found; ++i)
        found = runningThreads[i] == thread;
    ReleaseSRWLockShared(&runningLock);
    return found;
}

// True when every other thread of this process has run its start-up.
bool EveryThreadHasStarted()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return true;
    const DWORD process = GetCurrentProcessId();
    const DWORD self = GetCurrentThreadId();
    bool started = true;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more && started; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == process && entry.th32ThreadID != self)
            started = IsRunning(entry.th32ThreadID);
        entry.dwSize = sizeof entry;
    }
    CloseHandle(snapshot);
    return started;
}

// Waits, within a bound, until no thread of this process is still
// starting (one that has ended already is no longer listed).
void WaitForThreadsToStart()
{
    const DWORD start = GetTickCount();
    while (!EveryThreadHasStarted()) {
        if (GetTickCount() - start >= 5000) {
            std::fprintf(stderr, "test main: a thread of this program did not start within 5 s\n");
            return;
        }
        Sleep(1);
    }
}

}  // namespace

// The loader calls every entry of the program's TLS callback list when a
// thread starts and ends; this one is among them.
extern "C" __attribute__((used, section(".CRT$XLV"))) const PIMAGE_TLS_CALLBACK vantrelTestNoteThread = NoteThread;

int main(int argc, char** argv)
{
    SetUnhandledExceptionFilter(ReportCrash);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    ::testing::InitGoogleTest(&argc, argv);
    GuardAgainstUnexpectedBoxes();
    const int result = RUN_ALL_TESTS();
    std::fflush(stdout);
    std::fflush(stderr);
    WaitForThreadsToStart();
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
    return result;
}
