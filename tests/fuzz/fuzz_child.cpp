// The child process of the fuzz runner: loads one file after another
// through the library's loaders or through the plain Windows calls, as the
// runner asks. A crash ends it through its own filter (so no debugger
// starts); the runner counts it against the file and starts a new child.
//
//   fuzz_child <mapping> <request event> <reply event> <runner process>
//   (inherited handle values, in decimal)
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/channel.h"
#include "tests/fuzz/corpus_compare.h"
#include "tests/fuzz/route_calls.h"
#include "tests/support/runtime_setup.h"

namespace {

ChannelBlock* Block = nullptr;

LONG WINAPI EndOnCrash(EXCEPTION_POINTERS* info)
{
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    Block->crashAddress = static_cast<DWORD>(reinterpret_cast<uintptr_t>(record->ExceptionAddress));
    if (record->NumberParameters >= 2) Block->crashDataAddress = static_cast<DWORD>(record->ExceptionInformation[1]);
    Block->crashCode = record->ExceptionCode;
    TerminateProcess(GetCurrentProcess(), record->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

// A stack overflow leaves too little stack for the filter to be sure to
// run: its code is noted first, in the handler that runs before any other.
LONG WINAPI NoteStackOverflow(EXCEPTION_POINTERS* info)
{
    if (info->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW) {
        Block->crashAddress = static_cast<DWORD>(reinterpret_cast<uintptr_t>(info->ExceptionRecord->ExceptionAddress));
        Block->crashCode = EXCEPTION_STACK_OVERFLOW;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

HANDLE HandleArgument(const char* text)
{
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::strtoul(text, nullptr, 10)));
}

}  // namespace

int main(int argc, char** argv)
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    if (argc != 5) {
        std::fprintf(stderr, "usage: fuzz_child <mapping> <request> <reply> <runner>\n");
        return 2;
    }
    HANDLE mapping = HandleArgument(argv[1]);
    HANDLE request = HandleArgument(argv[2]);
    HANDLE reply = HandleArgument(argv[3]);
    HANDLE runner = HandleArgument(argv[4]);
    Block = static_cast<ChannelBlock*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(ChannelBlock)));
    if (!Block) return 2;
    SetUnhandledExceptionFilter(EndOnCrash);
    AddVectoredExceptionHandler(1, NoteStackOverflow);
    StartRuntimeAfresh();

    const HANDLE waits[] = {request, runner};
    for (;;) {
        // The child ends with its runner.
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) break;
        Block->loaded = 0;
        Block->callsStarted = 0;
        switch (Block->route) {
        case Route::Library: Block->loaded = RunLibraryRoute(*Block); break;
        case Route::Plain: Block->loaded = RunPlainRoute(*Block); break;
        case Route::Corpus: CompareCorpusFile(*Block); break;
        }
        SetEvent(reply);
    }
    EndRuntimeAndMainHeap();
    return 0;
}
