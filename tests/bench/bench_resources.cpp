// Cases 1 to 3: the library's loaders against the Windows calls they make.
#include <cstring>
#include <string>
#include <vector>

#include "runtime/heaps.h"
#include "runtime/work_area.h"
#include "vantrel/reslib.h"
#include "tests/bench/bench.h"
#include "tests/support/format_facts.h"

using namespace vantrel;

namespace {

// ICON_NUMBER and STRING_NUMBER are resource numbers in the benchmark program's own executable,
// the module GetModuleHandleA(nullptr) returns. The row titles and the messages spell the numbers
// out as plain text, so a change here has to be carried into those strings by hand.
constexpr int ICON_NUMBER = 1;
constexpr int SIZED_ICON_SIDE = 16;
constexpr int STRING_NUMBER = 1;
// Counts characters without the terminator. LoadStringA's size counts the terminator too, so
// buffers and its size argument are one larger: 101 bytes hold at most 100 characters, the same
// cut the library is asked for.
constexpr int STRING_MAXIMUM_LENGTH = 100;
// The icon taken from the external file: its first group icon.
constexpr int EXTERNAL_ICON_NUMBER = 1;
// A string-table entry of the external file: "Control Panel" in Wine's
// shell32.dll.
constexpr int EXTERNAL_STRING_NUMBER = 22;

// Results land here, so that no call can be left out as unused.
volatile uintptr_t Sink;

// The plans in this file give either a fixed first number and 0 as the time, or 0 first and a time
// in the fourth place. This one goes by time: 61 rounds in full mode, 5 in quick mode.
Plan ShortPlan()
{
    return Options.quick ? Plan{0, 5, 1, 0.002} : Plan{0, 61, 5, 0.010};
}

// The string rows: LoadStringA's time depends on where the stack lies, so
// their rounds go round the stack places.
Plan StringPlan()
{
    // With 64 stack places this is 2 * 64 + 1 = 129 rounds. An odd count leaves one middle round
    // as the median. Quick mode falls back to ShortPlan, whose 5 rounds could not visit 64 places
    // and which names no stack places.
    return Options.quick ? ShortPlan() : Plan{0, 2 * STACK_PLACES + 1, 5, 0.005, STACK_PLACES};
}

// For the rows judged on their upper quartile: many short rounds, so that
// a batch the machine's other work hits is one round of many and the two
// batches of a pair lie close together; every stack place twice at least.
Plan FinePlan()
{
    // With 64 places this gives 2 * 64 * 2 + 1 = 257 rounds, about double those of StringPlan,
    // each with a shorter time (0.002 against 0.005).
    return Options.quick ? Plan{0, 5, 1, 0.002} : Plan{0, 2 * STACK_PLACES * 2 + 1, 10, 0.002, STACK_PLACES};
}

// GetSystemWow64DirectoryA returns 0 on a 32-bit Windows, which has no such directory; the plain
// system directory is then taken. Nothing is checked here: the caller finds out whether the file
// is usable by loading an icon from it first.
std::string ExternalFile()
{
    char directory[MAX_PATH] = "";
    // A 32-bit process on 64-bit Windows finds its system DLLs there.
    if (!GetSystemWow64DirectoryA(directory, MAX_PATH)) GetSystemDirectoryA(directory, MAX_PATH);
    return std::string(directory) + "\\shell32.dll";
}

}  // namespace

// Both sides are tried once before any timing, so that a missing icon is reported through
// NotMeasured instead of two failing calls being timed against each other. A case reported that
// way adds no rows, and main then returns 1.
void RunOwnIconCase()
{
    HMODULE own = GetModuleHandleA(nullptr);
    if (!LoadIconResource(ICON_NUMBER, EMPTY_TEXT, 0) || !LoadIconA(own, MAKEINTRESOURCEA(ICON_NUMBER))) {
        NotMeasured("case 1: the own icon 1 does not load");
        return;
    }
    // LoadIconA hands out a shared icon that must not be destroyed, so neither loop of this pair
    // frees anything. The sized pair further down differs in exactly this.
    const PairResult result = MeasurePair(
        [](int count) {
            for (int i = 0; i < count; ++i) Sink = reinterpret_cast<uintptr_t>(LoadIconResource(ICON_NUMBER, EMPTY_TEXT, 0));
        },
        [own](int count) {
            for (int i = 0; i < count; ++i) Sink = reinterpret_cast<uintptr_t>(LoadIconA(own, MAKEINTRESOURCEA(ICON_NUMBER)));
        },
        ShortPlan());
    // The number after the result is the target for the ratio of ours to the baseline: with 1.05,
    // a median of 1.04 meets it and 1.06 does not.
    AddPairRow("1", "own icon: LoadIconResource(1, \"\", 0) vs LoadIconA(module, 1)", result, 1.05, "");

    // At a size, each image is made afresh and is the caller's: both sides
    // destroy what they load.
    const PairResult sized = MeasurePair(
        [](int count) {
            for (int i = 0; i < count; ++i) {
                HICON icon = LoadIconResource(ICON_NUMBER, EMPTY_TEXT, 0, EMPTY_TEXT, SIZED_ICON_SIDE, SIZED_ICON_SIDE);
                Sink = reinterpret_cast<uintptr_t>(icon);
                // Without this the loop would pile up icons until the process had no user object
                // handles left, and later loads would fail. The peer's loop destroys its icon too,
                // so the cost falls on both sides of the ratio.
                DestroyIcon(icon);
            }
        },
        [own](int count) {
            for (int i = 0; i < count; ++i) {
                // Without LR_SHARED, LoadImageA makes a new icon on each call. LR_DEFAULTSIZE acts
                // only on a width or height of 0, so here the 16 x 16 passed in decides the size.
                HANDLE icon = LoadImageA(own, MAKEINTRESOURCEA(ICON_NUMBER), IMAGE_ICON, SIZED_ICON_SIDE,
                                         SIZED_ICON_SIDE, LR_DEFAULTSIZE);
                Sink = reinterpret_cast<uintptr_t>(icon);
                DestroyIcon(static_cast<HICON>(icon));
            }
        },
        ShortPlan());
    AddPairRow("1", "own icon at 16 x 16: LoadIconResource(1, \"\", 0, \"\", 16, 16) vs LoadImageA(module, 1, 16, 16)",
               sized, 1.05, "each image made and destroyed");
}

// Three ways of taking the same string from the library and by hand come first, then the single
// steps of a call, each timed against the same LoadStringA baseline (plain). The probe comes
// before everything: LoadStringA returns 0 for a missing or an empty entry, so the batches that
// read the first character have one to read.
void RunOwnStringCase()
{
    HMODULE own = GetModuleHandleA(nullptr);
    char probe[STRING_MAXIMUM_LENGTH + 1];
    if (!LoadStringA(own, STRING_NUMBER, probe, sizeof probe)) {
        NotMeasured("case 2: the own string 1 does not load");
        return;
    }
    // The baseline of the first and third rows and of all the pieces. A change to it shifts those
    // ratios together.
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
            // The loader leaves the text in the work area and StringAssignFromWork makes the kept
            // copy from there. This loop does not put WorkCursor back itself; the batch named
            // alone, which makes no such call, has to.
            StringAssignFromWork(&text, LoadStringResource(WorkCursor, STRING_NUMBER, STRING_MAXIMUM_LENGTH, 0));
            Sink = static_cast<unsigned char>(text[0]);
            StringFree(text);
        }
    };
    const PairResult result = MeasurePair(kept, plain, StringPlan());
    AddPairRow("2", "own string: LoadStringResource(1, 100, 0), kept and freed, vs LoadStringA to the stack",
               result, 1.10, "");

    // The fair peer: what a string class does, LoadStringA to the stack and
    // one heap copy of the text, freed again.
    HANDLE processHeap = GetProcessHeap();
    const Batch copied = [own, processHeap](int count) {
        char buffer[STRING_MAXIMUM_LENGTH + 1];
        for (int i = 0; i < count; ++i) {
            // The returned length leaves out the terminator, so length + 1 bytes are allocated and
            // copied. For an entry of 32 characters that is 33 bytes, the block size the heap
            // pieces below use.
            const int length = LoadStringA(own, STRING_NUMBER, buffer, sizeof buffer);
            char* copy = static_cast<char*>(HeapAlloc(processHeap, 0, length + 1));
            std::memcpy(copy, buffer, length + 1);
            Sink = static_cast<unsigned char>(copy[0]);
            HeapFree(processHeap, 0, copy);
        }
    };
    AddPairRow("2",
               "own string: LoadStringResource(1, 100, 0), kept and freed, vs LoadStringA + one heap copy, freed",
               MeasurePair(kept, copied, FinePlan()), 1.15, "the peer is what a string class does",
               Judged::UpperQuartile);
    const Batch alone = [](int count) {
        for (int i = 0; i < count; ++i) {
            // The text stays in the work area here, so the cursor is saved and put back by hand.
            // Each call then starts at the same place, and a long batch does not use up the area.
            char* start = WorkCursor;
            Sink = static_cast<unsigned char>(*LoadStringResource(start, STRING_NUMBER, STRING_MAXIMUM_LENGTH, 0));
            WorkCursor = start;
        }
    };
    AddPairRow("2", "own string: LoadStringResource(1, 100, 0) alone, the text left in the work area, vs LoadStringA",
               MeasurePair(alone, plain, FinePlan()), 1.15, "the system's own work is the floor",
               Judged::UpperQuartile);

    // Where the time of one call goes: each piece against LoadStringA.
    struct Piece {
        const char* what;
        Batch batch;
    };
    // A maximum size of 0 makes this heap growable. It is separate from MainHeap, so that
    // switching its mode leaves the heap the library works with as it is.
    HANDLE frontEndHeap = HeapCreate(0, MAIN_HEAP_INITIAL_SIZE, 0);
    // For HeapCompatibilityInformation the value 2 asks for the low-fragmentation heap. Windows
    // can refuse it; the row is measured all the same, and frontEnd only picks the title that
    // tells which heap was timed.
    ULONG lowFragmentation = 2;
    const bool frontEnd = HeapSetInformation(frontEndHeap, HeapCompatibilityInformation, &lowFragmentation,
                                             sizeof lowFragmentation) != FALSE;
    // Each piece isolates one step of a load, or an alternative to one, so that its share of the
    // whole can be read off as a ratio to LoadStringA. A new piece needs no more than a title and
    // a batch here; the loop below times whatever the array holds.
    const Piece pieces[] = {
        {"piece: LoadStringA into the work area at the cursor, as the loader calls it",
         [own](int count) {
             for (int i = 0; i < count; ++i) {
                 // LoadStringA writes at the cursor but does not move it, so each pass overwrites
                 // the last and nothing has to be put back.
                 LoadStringA(own, STRING_NUMBER, WorkCursor, STRING_MAXIMUM_LENGTH + 1);
                 Sink = static_cast<unsigned char>(*WorkCursor);
             }
         }},
        {"piece, now asked once per set-up: GetModuleHandleA(null)",
         [](int count) {
             for (int i = 0; i < count; ++i) Sink = reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr));
         }},
        {"piece, no longer made: the entry's 32 characters copied onto themselves (WorkAppendText at the cursor)",
         [](int count) {
             // The text is written once at start. Each pass then moves the cursor back to start
             // and appends the text found there, so source and destination are the same bytes. The
             // last line gives the space back.
             char* start = WorkCursor;
             WorkAppendText("Vantrel DEMO Stringeintrag Nr. 1");
             for (int i = 0; i < count; ++i) {
                 WorkCursor = start;
                 WorkAppendText(start);
                 Sink = reinterpret_cast<uintptr_t>(WorkCursor);
             }
             WorkCursor = start;
         }},
        {"piece, weighed and not taken: LoadStringW's read-only pointer + WideCharToMultiByte into the work area",
         [own](int count) {
             for (int i = 0; i < count; ++i) {
                 const WCHAR* entry = nullptr;
                 // With a size of 0 LoadStringW copies nothing: it stores a pointer to the
                 // resource itself in entry and returns the entry's length. That is why the
                 // address of entry is passed as if it were a buffer. The text there need not end
                 // in a terminator, so the length has to travel with it.
                 int units = LoadStringW(own, STRING_NUMBER, reinterpret_cast<LPWSTR>(&entry), 0);
                 // The returned length is that of the whole entry, as no buffer size limited it.
                 // An entry of 250 characters is cut to 100 here.
                 if (units > STRING_MAXIMUM_LENGTH) units = STRING_MAXIMUM_LENGTH;
                 // WideCharToMultiByte fails for a length of 0, so an empty entry skips it and
                 // written stays 0. Given an explicit length, it adds no terminator; the line
                 // after puts one at written.
                 const int written = units ? WideCharToMultiByte(CP_ACP, 0, entry, units, WorkCursor,
                                                                 STRING_MAXIMUM_LENGTH, nullptr, nullptr)
                                           : 0;
                 WorkCursor[written] = '\0';
                 Sink = static_cast<unsigned char>(*WorkCursor);
             }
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
                 // Taken before the append, which moves the cursor to the end of the blanks;
                 // StringAssignFromWork needs the beginning.
                 char* start = WorkCursor;
                 WorkAppendSpaces(STRING_MAXIMUM_LENGTH, start);
                 StringAssignFromWork(&buffer, start);
                 Sink = reinterpret_cast<uintptr_t>(buffer);
                 StringFree(buffer);
             }
         }},
        {"piece: the caller's kept copy of 32 characters (StringAssignFromWork, StringFree)",
         [](int count) {
             // The time of this piece includes writing the 32 characters into the work area, not
             // just the heap block and the copy into it.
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
    // The 0 stands where the other rows have their target: these rows show where time goes and are
    // not held to a ratio.
    for (const Piece& piece : pieces) {
        AddPairRow("2", piece.what, MeasurePair(piece.batch, plain, StringPlan()), 0,
                   "the baseline is LoadStringA");
    }
    // Only after the loop, since the last piece allocates from this heap through the handle it
    // captured.
    HeapDestroy(frontEndHeap);
    AddNote("Case 2: the loader has LoadStringA read the entry straight into the work area at the cursor, "
            "where the caller takes it, and walks its length once, four characters at a time; the text is "
            "not copied onto itself, and the own module is asked of the system once per set-up (pieces). "
            "LoadStringA's own time depends on where the stack lies: at one place in 64 it takes up to a "
            "third longer, so every row of this case goes round 64 places of the stack, 64 bytes apart. "
            "LoadStringW's read-only pointer converted with WideCharToMultiByte costs what LoadStringA costs, "
            "and is not used. Beyond LoadStringA a kept text costs one main-heap block, the caller's copy made "
            "by StringAssignFromWork; one HeapAlloc + HeapFree pair costs about as much as the whole LoadStringA "
            "here, with or without the low-fragmentation heap (pieces). A string class pays one such copy too: "
            "the second row is the fair comparison.");
}

namespace {

// A long string-table entry (LongEntryBlock) cut by the library, against
// LoadStringA on the same mapping by hand: the cut is linear, one
// conversion of each character at most.

// A copy of a small file of the system's with that entry added; "" when
// it cannot be made.
std::string FileWithALongEntry()
{
    // The copy is made in the temporary directory because the system's own file must stay
    // untouched. GetTempPathA's result ends in a backslash, so the file name is joined to it
    // directly, unlike the system directory's.
    char directory[MAX_PATH] = "";
    if (!GetSystemWow64DirectoryA(directory, MAX_PATH)) GetSystemDirectoryA(directory, MAX_PATH);
    char temporary[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temporary);
    const std::string target = std::string(temporary) + "vantrel_long_entry.dll";
    // FALSE lets the copy replace one left over from an earlier run.
    if (!CopyFileA((std::string(directory) + "\\version.dll").c_str(), target.c_str(), FALSE)) return "";
    std::vector<WCHAR> block = LongEntryBlock();
    HANDLE update = BeginUpdateResourceA(target.c_str(), FALSE);
    if (!update) return "";
    // Resource type 6 is RT_STRING. String tables are stored in blocks, numbered from 1: with the
    // 16 strings to a block that Windows uses, entry 40 would lie in block 40 / 16 + 1 = 3. The
    // size is wanted in bytes, hence the factor sizeof(WCHAR).
    const bool added = UpdateResourceA(update, MAKEINTRESOURCEA(6), MAKEINTRESOURCEA(LONG_ENTRY_NUMBER / STRINGS_PER_BLOCK + 1),
                                       MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), block.data(),
                                       static_cast<DWORD>(block.size() * sizeof(WCHAR)));
    // The second argument of EndUpdateResourceA means discard, so a failed add throws the update
    // away. The path is returned only if both the add and the final write succeeded.
    return EndUpdateResourceA(update, !added) && added ? target : "";
}

}  // namespace

// Adds one row for each maximum. The temporary file has to exist through all of them, since both
// sides open it anew on every call; it is deleted at the end.
static void RunLongEntryRows()
{
    const std::string file = FileWithALongEntry();
    if (file.empty()) {
        NotMeasured("case 3: no copy of version.dll with a long string entry could be made");
        return;
    }
    const char* path = file.c_str();
    const int32_t room = WorkRoom();
    // 31500 is half the entry and 63000 all of it. The last is limited to the room left in the
    // work area, as the library writes its result there: with 50,000 bytes of room the third row
    // cuts at 50,000, and its title says so.
    const int32_t maxima[] = {1000, 31500, room < 63000 ? room : 63000};
    const char* const ids[] = {"3f", "3g", "3h"};
    for (size_t m = 0; m < sizeof maxima / sizeof maxima[0]; ++m) {
        const int32_t maximum = maxima[m];
        std::vector<char> buffer(static_cast<size_t>(maximum) + 1);
        HMODULE mapped = LoadLibraryExA(path, nullptr, DATA_FILE_MAPPING);
        // A file that cannot be mapped gives a length of 0, which makes same false below without
        // the library being called at all.
        const int probed = mapped ? LoadStringA(mapped, LONG_ENTRY_NUMBER, buffer.data(), maximum + 1) : 0;
        if (mapped) FreeLibrary(mapped);
        char* start = WorkCursor;
        // The comparison covers the whole text and its length, so a cut that is off by one
        // character shows. Both sides are copied into strings, so the cursor can be put back right
        // after.
        const bool same = probed > 0 && std::string(LoadStringResource(start, LONG_ENTRY_NUMBER, maximum, 0, path)) ==
                                            std::string(buffer.data(), static_cast<size_t>(probed));
        WorkCursor = start;
        if (!same) {
            NotMeasured("case 3: the long entry at most " + std::to_string(maximum) +
                        " does not load, or not alike through the library and by hand");
            // Only this maximum is dropped; the others are still tried, each with its own id.
            continue;
        }
        const Batch ours = [path, maximum](int count) {
            for (int i = 0; i < count; ++i) {
                char* at = WorkCursor;
                // The result can be tens of thousands of characters long, so the cursor is put
                // back after each call, or a few calls would fill the work area.
                Sink = static_cast<unsigned char>(*LoadStringResource(at, LONG_ENTRY_NUMBER, maximum, 0, path));
                WorkCursor = at;
            }
        };
        const Batch byHand = [path, maximum](int count) {
            std::vector<char> text(static_cast<size_t>(maximum) + 1);
            for (int i = 0; i < count; ++i) {
                HMODULE module = LoadLibraryExA(path, nullptr, DATA_FILE_MAPPING);
                Sink = static_cast<uintptr_t>(LoadStringA(module, LONG_ENTRY_NUMBER, text.data(), maximum + 1));
                FreeLibrary(module);
            }
        };
        // The first number is the pairs in a round, as with the 40 of the string rows. Here it is
        // 4, as a single call may convert up to 63,000 characters.
        const Plan plan = Options.quick ? Plan{1, 3, 1, 0} : Plan{4, 31, 3, 0};
        // Held against the upper quartile: a spread of 1.4 to 1.9 meets 2.0, one of 1.4 to 2.1
        // misses it even with a median of 1.6.
        AddPairRow(ids[m],
                   "a string entry of 63,000 characters (code page " + std::to_string(GetACP()) + ") cut to at most " +
                       std::to_string(maximum) + ": library vs the same mapping + LoadStringA + FreeLibrary",
                   MeasureInterleaved(ours, byHand, plan), 2.0, "the cut is linear", Judged::UpperQuartile);
    }
    DeleteFileA(path);
}

// Icon rows, string rows and long-entry rows follow one another. An icon that does not load ends
// the whole case, while a string that does not load or differs costs only rows 3d and 3e. The
// batches hold path, a pointer into file, so file must live until the last measurement is over.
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
    // Makes the baseline for each of the three icon rows, so that they differ in the way of
    // loading alone. Flags of 0 choose LoadLibraryA, which loads the file as a program module and
    // runs its start-up code; other flags go to LoadLibraryExA and map it as data.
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
    // Takes what follows the last backslash: "C:\Windows\SysWOW64\shell32.dll" becomes
    // "shell32.dll". Without a backslash, npos + 1 wraps to 0 and the whole text is kept.
    const std::string name = file.substr(file.find_last_of('\\') + 1);
    // A target below 1: the library must take at most 60 percent of the plain route's time, say 60
    // microseconds against 100.
    AddPairRow("3a", "icon 1 of " + name + ": library vs LoadLibraryA + LoadIconA + FreeLibrary",
               MeasurePair(ours, handWritten(0), plan), 0.60, "the plain route runs the file's code");
    AddPairRow("3b",
               "icon 1 of " + name + ": library vs the same mapping by hand (data file + image resource)",
               MeasurePair(ours, handWritten(DATA_FILE_MAPPING), plan), 1.10,
               "the lower bound the target is judged against");
    AddPairRow("3c", "icon 1 of " + name + ": library vs data-file mapping alone by hand",
               MeasurePair(ours, handWritten(LOAD_LIBRARY_AS_DATAFILE), plan), 0,
               "a cheaper mapping that the library does not use (it does not check the file)");

    // A string-table entry of the same file, against the same mapping and
    // LoadStringA by hand; the kept text against that and one heap copy.
    char probe[STRING_MAXIMUM_LENGTH + 1] = "";
    HMODULE mapped = LoadLibraryExA(path, nullptr, DATA_FILE_MAPPING);
    const int probed = mapped ? LoadStringA(mapped, EXTERNAL_STRING_NUMBER, probe, sizeof probe) : 0;
    // LoadStringA has copied the text into probe, so the mapping can go before the comparison.
    if (mapped) FreeLibrary(mapped);
    StringVariable text = nullptr;
    StringAssignFromWork(&text, LoadStringResource(WorkCursor, EXTERNAL_STRING_NUMBER, STRING_MAXIMUM_LENGTH, 0, path));
    // Timing two loaders makes sense only if they deliver the same text. text is tested before
    // strcmp, which must not be given a null pointer.
    const bool same = probed > 0 && text && std::strcmp(text, probe) == 0;
    // Released before the branch, so that both outcomes free it.
    StringFree(text);
    if (!same) {
        NotMeasured("case 3: string " + std::to_string(EXTERNAL_STRING_NUMBER) + " of " + file +
                    " does not load, or not alike through the library and by hand");
    } else {
        const Batch stringAlone = [path](int count) {
            for (int i = 0; i < count; ++i) {
                char* start = WorkCursor;
                Sink = static_cast<unsigned char>(
                    *LoadStringResource(start, EXTERNAL_STRING_NUMBER, STRING_MAXIMUM_LENGTH, 0, path));
                WorkCursor = start;
            }
        };
        const Batch stringKept = [path](int count) {
            for (int i = 0; i < count; ++i) {
                StringVariable kept = nullptr;
                StringAssignFromWork(&kept, LoadStringResource(WorkCursor, EXTERNAL_STRING_NUMBER,
                                                               STRING_MAXIMUM_LENGTH, 0, path));
                Sink = static_cast<unsigned char>(kept[0]);
                StringFree(kept);
            }
        };
        HANDLE processHeap = GetProcessHeap();
        // copy selects the peer: false for 3d, where the library's text just stays in the work
        // area, true for 3e, where the library's side pays for a kept copy as well.
        auto stringByHand = [path, processHeap](bool copy) {
            return [path, processHeap, copy](int count) {
                char buffer[STRING_MAXIMUM_LENGTH + 1];
                for (int i = 0; i < count; ++i) {
                    HMODULE module = LoadLibraryExA(path, nullptr, DATA_FILE_MAPPING);
                    const int length = LoadStringA(module, EXTERNAL_STRING_NUMBER, buffer, sizeof buffer);
                    // The module is closed before the copy is made; the text is already in the
                    // buffer on the stack and no longer depends on the mapping.
                    FreeLibrary(module);
                    if (copy) {
                        char* kept = static_cast<char*>(HeapAlloc(processHeap, 0, length + 1));
                        std::memcpy(kept, buffer, length + 1);
                        Sink = static_cast<unsigned char>(kept[0]);
                        HeapFree(processHeap, 0, kept);
                    } else {
                        Sink = static_cast<unsigned char>(buffer[0]);
                    }
                }
            };
        };
        // Judged on the upper quartile: the two sides' calls interleaved one
        // by one, so that a burst of the machine's other work, which moves
        // a mapping's time by a tenth, falls on both alike.
        const Plan stringPlan = Options.quick ? Plan{2, 3, 1, 0} : Plan{40, 61, 3, 0};
        const std::string what = "string " + std::to_string(EXTERNAL_STRING_NUMBER) + " of " + name + ": library";
        AddPairRow("3d", what + ", the text left in the work area, vs the same mapping + LoadStringA + FreeLibrary",
                   MeasureInterleaved(stringAlone, stringByHand(false), stringPlan), 1.10, "the mapping dominates",
                   Judged::UpperQuartile);
        AddPairRow("3e", what + ", kept and freed, vs the same mapping + LoadStringA + FreeLibrary + one heap copy",
                   MeasureInterleaved(stringKept, stringByHand(true), stringPlan), 1.10,
                   "the peer is what a string class does", Judged::UpperQuartile);
    }
    // Outside the branch above, so the long-entry rows run even when the string of the external
    // file could not be measured; they use a file of their own.
    RunLongEntryRows();
    AddNote("Case 3: the library opens, loads and closes the file on every call, mapping it with "
            "LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE, which refuses a file that is not a "
            "complete image; with the data-file flag alone a truncated file is mapped and LoadIconA then "
            "crashes. The targets for the lower bound are judged against the same two flags by hand (3b, 3d, "
            "3e); the library reads a string entry of the file itself, from a checked copy, and converts it "
            "as LoadStringA does. The string rows interleave the two sides call by call (40 pairs a round), "
            "as a mapping's time moves by a tenth with the machine's other work. Rows 3f to 3h: a copy of "
            "version.dll with one entry of 63,000 letters the active code page holds (every seventh an \"a\"), "
            "cut to a maximum; the library converts each character once, in pieces.");
}
