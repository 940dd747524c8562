// Cases 1 to 3: the library's loaders against the Windows calls they make.
#include <cstring>
#include <string>

#include "runtime/heaps.h"
#include "vantrel/reslib.h"
#include "tests/bench/bench.h"

using namespace vantrel;

namespace {

constexpr int ICON_NUMBER = 1;
constexpr int STRING_NUMBER = 1;
constexpr int STRING_MAXIMUM_LENGTH = 100;
// The icon taken from the external file: its first group icon.
constexpr int EXTERNAL_ICON_NUMBER = 1;
constexpr DWORD LIBRARY_MAPPING = LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE;

// Results land here, so that no call can be left out as unused.
volatile uintptr_t Sink;

Plan ShortPlan()
{
    return Options.quick ? Plan{0, 5, 1, 0.002} : Plan{0, 61, 5, 0.010};
}

std::string ExternalFile()
{
    char directory[MAX_PATH] = "";
    // A 32-bit process on 64-bit Windows finds its system DLLs there.
    if (!GetSystemWow64DirectoryA(directory, MAX_PATH)) GetSystemDirectoryA(directory, MAX_PATH);
    return std::string(directory) + "\\shell32.dll";
}

}  // namespace

void RunOwnIconCase()
{
    HMODULE own = GetModuleHandleA(nullptr);
    if (!LoadIconResource(ICON_NUMBER, EMPTY_TEXT, 0) || !LoadIconA(own, MAKEINTRESOURCEA(ICON_NUMBER))) {
        NotMeasured("case 1: the own icon 1 does not load");
        return;
    }
    const PairResult result = MeasurePair(
        [](int count) {
            for (int i = 0; i < count; ++i) Sink = reinterpret_cast<uintptr_t>(LoadIconResource(ICON_NUMBER, EMPTY_TEXT, 0));
        },
        [own](int count) {
            for (int i = 0; i < count; ++i) Sink = reinterpret_cast<uintptr_t>(LoadIconA(own, MAKEINTRESOURCEA(ICON_NUMBER)));
        },
        ShortPlan());
    AddPairRow("1", "own icon: LoadIconResource(1, \"\", 0) vs LoadIconA(module, 1)", result, 1.05, "");
}

void RunOwnStringCase()
{
    HMODULE own = GetModuleHandleA(nullptr);
    char probe[STRING_MAXIMUM_LENGTH + 1];
    if (!LoadStringA(own, STRING_NUMBER, probe, sizeof probe)) {
        NotMeasured("case 2: the own string 1 does not load");
        return;
    }
    const Batch plain = [own](int count) {
        char buffer[STRING_MAXIMUM_LENGTH + 1];
        for (int i = 0; i < count; ++i) {
            LoadStringA(own, STRING_NUMBER, buffer, sizeof buffer);
            Sink = static_cast<unsigned char>(buffer[0]);
        }
    };
    const Batch kept = [](int count) {
        for (int i = 0; i < count; ++i) {
            StringVariable text = nullptr;
            StringAssignFromWork(&text, LoadStringResource(WorkCursor, STRING_NUMBER, STRING_MAXIMUM_LENGTH, 0));
            Sink = static_cast<unsigned char>(text[0]);
            StringFree(text);
        }
    };
    const PairResult result = MeasurePair(kept, plain, ShortPlan());
    AddPairRow("2", "own string: LoadStringResource(1, 100, 0), kept and freed, vs LoadStringA to the stack",
               result, 1.10, "");

    // The fair peer: what a string class does, LoadStringA to the stack and
    // one heap copy of the text, freed again.
    HANDLE processHeap = GetProcessHeap();
    const Batch copied = [own, processHeap](int count) {
        char buffer[STRING_MAXIMUM_LENGTH + 1];
        for (int i = 0; i < count; ++i) {
            const int length = LoadStringA(own, STRING_NUMBER, buffer, sizeof buffer);
            char* copy = static_cast<char*>(HeapAlloc(processHeap, 0, length + 1));
            std::memcpy(copy, buffer, length + 1);
            Sink = static_cast<unsigned char>(copy[0]);
            HeapFree(processHeap, 0, copy);
        }
    };
    AddPairRow("2",
               "own string: LoadStringResource(1, 100, 0), kept and freed, vs LoadStringA + one heap copy, freed",
               MeasurePair(kept, copied, ShortPlan()), 1.25, "the peer is what a string class does");

    // Where the time of one call goes: each piece against LoadStringA.
    struct Piece {
        const char* what;
        Batch batch;
    };
    HANDLE frontEndHeap = HeapCreate(0, MAIN_HEAP_INITIAL_SIZE, 0);
    ULONG lowFragmentation = 2;
    const bool frontEnd = HeapSetInformation(frontEndHeap, HeapCompatibilityInformation, &lowFragmentation,
                                             sizeof lowFragmentation) != FALSE;
    const Piece pieces[] = {
        {"piece: LoadStringResource(1, 100, 0) alone, the text left in the work area",
         [](int count) {
             for (int i = 0; i < count; ++i) {
                 char* start = WorkCursor;
                 Sink = static_cast<unsigned char>(*LoadStringResource(start, STRING_NUMBER, STRING_MAXIMUM_LENGTH, 0));
                 WorkCursor = start;
             }
         }},
        {"piece: GetModuleHandleA(null)",
         [](int count) {
             for (int i = 0; i < count; ++i) Sink = reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr));
         }},
        {"piece: HeapAlloc + HeapFree of 33 bytes on the main heap",
         [](int count) {
             for (int i = 0; i < count; ++i) {
                 void* block = HeapAlloc(MainHeap, 0, 33);
                 Sink = reinterpret_cast<uintptr_t>(block);
                 HeapFree(MainHeap, 0, block);
             }
         }},
        {"piece, no longer made: StringNewCopy + StringFree of the empty file name",
         [](int count) {
             for (int i = 0; i < count; ++i) {
                 StringVariable copy = nullptr;
                 StringNewCopy(&copy, EMPTY_TEXT);
                 Sink = reinterpret_cast<uintptr_t>(copy);
                 StringFree(copy);
             }
         }},
        {"piece, no longer made: the 101-byte buffer (100 blanks, StringAssignFromWork, StringFree)",
         [](int count) {
             for (int i = 0; i < count; ++i) {
                 StringVariable buffer = nullptr;
                 char* start = WorkCursor;
                 WorkAppendSpaces(STRING_MAXIMUM_LENGTH, start);
                 StringAssignFromWork(&buffer, start);
                 Sink = reinterpret_cast<uintptr_t>(buffer);
                 StringFree(buffer);
             }
         }},
        {"piece: the caller's kept copy of 32 characters (StringAssignFromWork, StringFree)",
         [](int count) {
             for (int i = 0; i < count; ++i) {
                 StringVariable text = nullptr;
                 char* start = WorkCursor;
                 WorkAppendText("Vantrel DEMO Stringeintrag Nr. 1");
                 StringAssignFromWork(&text, start);
                 Sink = reinterpret_cast<uintptr_t>(text);
                 StringFree(text);
             }
         }},
        {frontEnd ? "for comparison: HeapAlloc + HeapFree of 33 bytes, low-fragmentation heap"
                  : "for comparison: HeapAlloc + HeapFree of 33 bytes, a second heap (no low-fragmentation heap here)",
         [frontEndHeap](int count) {
             for (int i = 0; i < count; ++i) {
                 void* block = HeapAlloc(frontEndHeap, 0, 33);
                 Sink = reinterpret_cast<uintptr_t>(block);
                 HeapFree(frontEndHeap, 0, block);
             }
         }},
    };
    for (const Piece& piece : pieces) {
        AddPairRow("2", piece.what, MeasurePair(piece.batch, plain, ShortPlan()), 0,
                   "the baseline is LoadStringA");
    }
    HeapDestroy(frontEndHeap);
    AddNote("Case 2: beyond LoadStringA a kept text costs one main-heap block, the caller's copy made by "
            "StringAssignFromWork (the loader reads the entry straight into the work area, without a buffer "
            "block of its own); one HeapAlloc + HeapFree pair costs about as much as the whole LoadStringA here, "
            "with or without the low-fragmentation heap (pieces). A string class pays one such copy too: the "
            "second row is the fair comparison.");
}

void RunExternalFileCase()
{
    const std::string file = ExternalFile();
    const char* path = file.c_str();
    if (!LoadIconResource(EXTERNAL_ICON_NUMBER, EMPTY_TEXT, 0, path)) {
        NotMeasured("case 3: icon 1 of " + file + " does not load through the library");
        return;
    }
    const Batch ours = [path](int count) {
        for (int i = 0; i < count; ++i)
            Sink = reinterpret_cast<uintptr_t>(LoadIconResource(EXTERNAL_ICON_NUMBER, EMPTY_TEXT, 0, path));
    };
    auto handWritten = [path](DWORD flags) {
        return [path, flags](int count) {
            for (int i = 0; i < count; ++i) {
                HMODULE module = flags ? LoadLibraryExA(path, nullptr, flags) : LoadLibraryA(path);
                Sink = reinterpret_cast<uintptr_t>(LoadIconA(module, MAKEINTRESOURCEA(EXTERNAL_ICON_NUMBER)));
                FreeLibrary(module);
            }
        };
    };
    const Plan plan = Options.quick ? Plan{1, 3, 1, 0} : Plan{0, 41, 3, 0.050};
    const std::string name = file.substr(file.find_last_of('\\') + 1);
    AddPairRow("3a", "icon 1 of " + name + ": library vs LoadLibraryA + LoadIconA + FreeLibrary",
               MeasurePair(ours, handWritten(0), plan), 0.60, "the plain route runs the file's code");
    AddPairRow("3b",
               "icon 1 of " + name + ": library vs the same mapping by hand (data file + image resource)",
               MeasurePair(ours, handWritten(LIBRARY_MAPPING), plan), 1.10,
               "the lower bound the target is judged against");
    AddPairRow("3c", "icon 1 of " + name + ": library vs data-file mapping alone by hand",
               MeasurePair(ours, handWritten(LOAD_LIBRARY_AS_DATAFILE), plan), 0,
               "a cheaper mapping that the library does not use (it does not check the file)");
    AddNote("Case 3: the library opens, loads and closes the file on every call, mapping it with "
            "LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE, which refuses a file that is not a "
            "complete image; with the data-file flag alone a truncated file is mapped and LoadIconA then "
            "crashes. The target for the lower bound is judged against the same two flags by hand (3b).");
}
