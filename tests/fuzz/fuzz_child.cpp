// The child process of the fuzz runner: loads one file after another
// through the library's loaders or through the plain Windows calls, as the
// runner asks. A crash ends it through its own filter (so no debugger
// starts), with the exception's code as its exit code; the runner counts
// it against the file and starts a new child.
//
//   fuzz_child <mapping> <request event> <reply event> <runner process>
//       (inherited handle values, in decimal)
//   fuzz_child [--route library|plain|corpus] FILE...
//       replays files by the same per-input function, each with the calls
//       of FILE.calls beside it (else every call its resources ask for);
//       prints one line per file and exits 0 when every file was done.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/fuzz/channel.h"
#include "tests/fuzz/corpus_compare.h"
#include "tests/fuzz/regression_files.h"
#include "tests/fuzz/route_calls.h"
#include "tests/support/runtime_setup.h"

namespace {

ChannelBlock* Block = nullptr;

// One input: the request in the block, the answer put there.
void RunInput(ChannelBlock& block)
{
    block.loaded = 0;
    block.callsStarted = 0;
    switch (block.route) {
    case Route::Library: block.loaded = RunLibraryRoute(block); break;
    case Route::Plain: block.loaded = RunPlainRoute(block); break;
    case Route::Corpus: CompareCorpusFile(block); break;
    }
}

bool ParseRoute(const char* text, Route& route)
{
    static const struct {
        const char* name;
        Route route;
    } ROUTES[] = {{"library", Route::Library}, {"plain", Route::Plain}, {"corpus", Route::Corpus}};
    for (const auto& r : ROUTES) {
        if (std::strcmp(text, r.name) == 0) {
            route = r.route;
            return true;
        }
    }
    return false;
}

int Replay(int argc, char** argv)
{
    // The block is the runner's shared one in a campaign; here it is ours.
    std::unique_ptr<ChannelBlock> owned(new ChannelBlock{});
    Block = owned.get();
    Route route = Route::Library;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--route") == 0) {
        if (!ParseRoute(argv[2], route)) {
            std::fprintf(stderr, "fuzz_child: no route %s\n", argv[2]);
            return 2;
        }
        first = 3;
    }
    StartRuntimeAfresh();
    for (int i = first; i < argc; ++i) {
        KeptFile kept = ReadKeptFile(argv[i]);
        if (kept.calls.empty()) {
            std::vector<uint8_t> bytes;
            ReadWholeFile(argv[i], bytes);
            kept.calls = CallsOfFile(ReadPeLayout(bytes), bytes);
        }
        ChannelBlock& block = *Block;
        block.route = route;
        std::snprintf(block.path, sizeof(block.path), "%s", argv[i]);
        block.callCount = static_cast<int32_t>(kept.calls.size() < MAX_CHANNEL_CALLS ? kept.calls.size() : MAX_CHANNEL_CALLS);
        for (int32_t c = 0; c < block.callCount; ++c) block.calls[c] = kept.calls[static_cast<size_t>(c)];
        std::printf("replay %s: ", argv[i]);
        std::fflush(stdout);
        RunInput(block);
        std::printf("%ld of %ld calls loaded\n", static_cast<long>(block.loaded), static_cast<long>(block.callCount));
        std::fflush(stdout);
    }
    EndRuntimeAndMainHeap();
    return 0;
}

LONG WINAPI EndOnCrash(EXCEPTION_POINTERS* info)
{
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    if (!Block) TerminateProcess(GetCurrentProcess(), record->ExceptionCode);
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
    if (Block && info->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW) {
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
    SetUnhandledExceptionFilter(EndOnCrash);
    AddVectoredExceptionHandler(1, NoteStackOverflow);
    const bool child = argc == 5 && std::strspn(argv[1], "0123456789") == std::strlen(argv[1]);
    if (!child) {
        if (argc < 2) {
            std::fprintf(stderr, "usage: fuzz_child <mapping> <request> <reply> <runner>, or [--route R] FILE...\n");
            return 2;
        }
        return Replay(argc, argv);
    }
    HANDLE mapping = HandleArgument(argv[1]);
    HANDLE request = HandleArgument(argv[2]);
    HANDLE reply = HandleArgument(argv[3]);
    HANDLE runner = HandleArgument(argv[4]);
    Block = static_cast<ChannelBlock*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(ChannelBlock)));
    if (!Block) return 2;
    StartRuntimeAfresh();

    const HANDLE waits[] = {request, runner};
    for (;;) {
        // The child ends with its runner.
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) break;
        RunInput(*Block);
        SetEvent(reply);
    }
    EndRuntimeAndMainHeap();
    return 0;
}
