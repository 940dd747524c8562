// Case 9: a file held open against the plain calls holding the module:
// batches of every icon and string of a system file, big bitmaps, a long
// string entry under three code pages, and one load against the mapping
// by hand and against the least a load can read.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "reslib/file_resources.h"
#include "runtime/work_area.h"
#include "vantrel/reslib.h"
#include "vantrel/resource_file.h"
#include "tests/bench/bench.h"
#include "tests/support/format_facts.h"

using namespace vantrel;

namespace {

// Every batch stores its result here. The store to a volatile object has to happen, so the
// optimiser cannot drop a load whose result is otherwise unused.
volatile uintptr_t Sink;

constexpr int STRING_ROOM = 4096;  // more than any entry of the system files
// An integer resource name. The plain calls pass it through MAKEINTRESOURCEA, while FileReader
// compares it with the Id of a directory entry.
constexpr int ONE_ICON = 1;
// The version value CreateIconFromResourceEx takes for icon images of the present format.
constexpr DWORD ICON_FORMAT_VERSION = 0x00030000;
// The big bitmaps: 32 bits a pixel, uncompressed.
constexpr int BITMAP_WIDTH = 4096;
constexpr int BITMAP_BITS = 32;
constexpr int BITMAP_ROWS_32_MB = 2048;
constexpr int BITMAP_ROWS_128_MB = 8192;
constexpr int BIG_BITMAP_NUMBER = 1;
// Held against the upper quartile of the ratios ours / plain, not their median: at 1.08 the row is
// met, at 1.12 it is missed.
constexpr double PEAK_TARGET = 1.10;
constexpr WORD NEUTRAL_LANGUAGE = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
// Children the run starts for the peaks, and the rows of the other code
// pages read back.
constexpr DWORD CHILD_WAIT_MS = 600000;
// Starts each row a child prints. RunBenchChild writes it, AddLongEntryRows picks lines by it and
// ParseRow skips its length, so all three have to share this constant.
constexpr const char* ROW_LINE = "row\t";
// Starts the line with a child's peak in bytes. ChildPeak looks for it anywhere in the output, so
// other text before it does no harm.
constexpr const char* PEAK_LINE = "peak\t";

// The WOW64 call returns 0 where there is no such directory, as on 32-bit Windows, and the plain
// system directory is taken then. FileReader reads 32-bit headers, so it depends on this
// preference for the 32-bit DLLs.
std::string SystemFile(const char* name)
{
    char directory[MAX_PATH] = "";
    // A 32-bit process on 64-bit Windows finds its system DLLs there.
    if (!GetSystemWow64DirectoryA(directory, MAX_PATH)) GetSystemDirectoryA(directory, MAX_PATH);
    return std::string(directory) + "\\" + name;
}

std::string ExeFolder()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string text = path;
    return text.substr(0, text.find_last_of('\\'));
}

// The fixtures made at bench time, in the build tree beside bin/.
std::string FixtureFolder()
{
    const std::string folder = ExeFolder() + "\\..\\bench-fixtures";
    // The result is ignored because the call also fails when the folder is already there. A folder
    // that really cannot be made shows later, when MakeFileWith fails to copy into it.
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// A copy of a small file of the system's with one resource added; false
// when it cannot be made.
bool MakeFileWith(const std::string& target, LPCSTR type, WORD number, const void* bytes, DWORD size)
{
    // FALSE lets the copy replace an older file of that name, so the resource is added to a fresh
    // copy and not to the result of an earlier run.
    if (!CopyFileA(SystemFile("version.dll").c_str(), target.c_str(), FALSE)) return false;
    HANDLE update = BeginUpdateResourceA(target.c_str(), FALSE);
    if (!update) return false;
    const bool added = UpdateResourceA(update, type, MAKEINTRESOURCEA(number), NEUTRAL_LANGUAGE,
                                       const_cast<void*>(bytes), size) != FALSE;
    // The second argument means discard: when adding failed, the pending update is dropped, and
    // `&& added` still reports failure even though ending the update succeeded. The bare copy
    // stays at the target then.
    return EndUpdateResourceA(update, !added) && added;
}

// Gives 0 for a file that is missing or cannot be queried, which BigBitmapFile takes as "has to be
// made".
uint64_t FileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &attributes)) return 0;
    return static_cast<uint64_t>(attributes.nFileSizeHigh) << 32 | attributes.nFileSizeLow;
}

// The resource ids of one type of a mapped module, numbers and names.
struct Ids {
    // The two vectors run in parallel: entry i of both describes the same resource, so CollectId
    // appends to both in either branch.
    std::vector<std::string> names;  // empty for a number
    std::vector<int32_t> numbers;    // -1 for a name
};

// Called by EnumResourceNamesA once per resource, with the Ids to fill passed as the context. A
// text name is copied because its pointer is not ours to keep, and the copies stay usable after
// the module is freed. Returning TRUE continues the enumeration.
BOOL CALLBACK CollectId(HMODULE, LPCSTR, LPSTR name, LONG_PTR context)
{
    auto& ids = *reinterpret_cast<Ids*>(context);
    // An integer name is a pointer whose bits above the low 16 are zero, so the number lies in 0
    // to 65535 and cannot be confused with the -1 that marks a text name.
    if (IS_INTRESOURCE(name)) {
        ids.numbers.push_back(static_cast<int32_t>(reinterpret_cast<uintptr_t>(name)));
        ids.names.emplace_back();
    } else {
        ids.numbers.push_back(-1);
        ids.names.emplace_back(name);
    }
    return TRUE;
}

Ids IdsOf(HMODULE module, LPCSTR type)
{
    Ids ids;
    EnumResourceNamesA(module, type, CollectId, reinterpret_cast<LONG_PTR>(&ids));
    return ids;
}

// For a text name the result points into `ids`, so it is good only while `ids` lives and is not
// changed. Number 0 counts as a number; only -1 selects the text.
LPCSTR SystemId(const Ids& ids, size_t i)
{
    return ids.numbers[i] >= 0 ? MAKEINTRESOURCEA(ids.numbers[i]) : ids.names[i].c_str();
}

// ---- Every icon and string of a system file ---------------------------------

void RunAllIconsRow(const std::string& path, const std::string& name)
{
    // This mapping serves only to list the icons and is released before the timing, so that each
    // plain batch below makes a mapping of its own.
    HMODULE mapped = LoadLibraryExA(path.c_str(), nullptr, DATA_FILE_MAPPING);
    const Ids ids = mapped ? IdsOf(mapped, RT_GROUP_ICON) : Ids{};
    if (mapped) FreeLibrary(mapped);
    if (ids.numbers.empty()) {
        NotMeasured("case 9: " + path + " lists no icons");
        return;
    }
    const Batch ours = [&path, &ids](int count) {
        for (int k = 0; k < count; ++k) {
            ResourceFile file = ResourceFile::Open(path.c_str());
            for (size_t i = 0; i < ids.numbers.size(); ++i) {
                // Number and name are both handed over: for a text name the number is -1, for a
                // number the name is an empty string. The icon goes at the end of each pass,
                // matching the DestroyIcon of the plain side.
                OwnedIcon icon = file.Icon(ids.numbers[i], ids.names[i].c_str());
                Sink = reinterpret_cast<uintptr_t>(icon.get());
            }
        }
    };
    const Batch plain = [&path, &ids](int count) {
        for (int k = 0; k < count; ++k) {
            HMODULE module = LoadLibraryExA(path.c_str(), nullptr, DATA_FILE_MAPPING);
            for (size_t i = 0; i < ids.numbers.size(); ++i) {
                HANDLE icon = LoadImageA(module, SystemId(ids, i), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE);
                Sink = reinterpret_cast<uintptr_t>(icon);
                DestroyIcon(static_cast<HICON>(icon));
            }
            FreeLibrary(module);
        }
    };
    // One operation is the whole file: open, every icon, close. A full run is 31 rounds of one
    // such pair after two warm-up rounds, with no calibration, since opsPerBatch is not 0.
    const Plan plan = Options.quick ? Plan{1, 3, 1, 0} : Plan{1, 31, 2, 0};
    AddPairRow("9a",
               "all " + std::to_string(ids.numbers.size()) + " icons of " + name +
                   ": one open file, Icon each, vs LoadLibraryExA (data file + image resource), LoadImageA each",
               MeasureInterleaved(ours, plain, plan), 1.10, "each side opens the file once and destroys every icon",
               Judged::UpperQuartile);
}

// Collects the numbers that give text, checks that both sides return the same strings, and only
// then times them. `module` and `file` stay open across all measurements because the batches use
// them directly.
void RunAllStringsRow(const char* id, const std::string& path, const std::string& name)
{
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, DATA_FILE_MAPPING);
    if (!module) {
        NotMeasured("case 9: " + path + " does not map");
        return;
    }
    // Every entry the file holds: the numbers of each block that give text.
    const Ids blocks = IdsOf(module, RT_STRING);
    std::vector<UINT> numbers;
    char probe[STRING_ROOM];
    for (int32_t block : blocks.numbers) {
        // Leaves out text names (-1) and block 0. For these the unsigned subtraction below would
        // wrap to a huge string number.
        if (block < 1) continue;
        for (UINT i = 0; i < STRINGS_PER_BLOCK; ++i) {
            // Blocks are counted from 1 and strings from 0: block 1 holds the strings 0 to 15,
            // block 64 those from 1008 to 1023.
            const UINT number = (static_cast<UINT>(block) - 1) * STRINGS_PER_BLOCK + i;
            // LoadStringA gives 0 for an entry that is missing or empty, so the unused places of a
            // block do not enter the list.
            if (LoadStringA(module, number, probe, STRING_ROOM) > 0) numbers.push_back(number);
        }
    }
    ResourceFile file = ResourceFile::Open(path.c_str());
    // A file with no strings counts as a failure. This also makes `numbers[0]` in the piece row
    // further down valid.
    bool same = file.IsOpen() && !numbers.empty();
    for (UINT number : numbers) {
        char ours[STRING_ROOM];
        LoadStringA(module, number, probe, STRING_ROOM);
        // Compares the text, and of the length only that it is above 0. After the first difference
        // the `&&` skips the remaining calls to StringInto.
        same = same && file.StringInto(static_cast<int32_t>(number), ours, STRING_ROOM) > 0 && !std::strcmp(ours, probe);
    }
    if (!same) {
        FreeLibrary(module);
        NotMeasured("case 9: the strings of " + path + " do not load, or not alike through the open file and by hand");
        return;
    }
    const Batch ours = [&file, &numbers](int count) {
        char text[STRING_ROOM];
        for (int k = 0; k < count; ++k) {
            for (UINT number : numbers) Sink = static_cast<uintptr_t>(file.StringInto(static_cast<int32_t>(number), text, STRING_ROOM));
        }
    };
    const Batch plain = [module, &numbers](int count) {
        char text[STRING_ROOM];
        for (int k = 0; k < count; ++k) {
            for (UINT number : numbers) Sink = static_cast<uintptr_t>(LoadStringA(module, number, text, STRING_ROOM));
        }
    };
    // A fixed batch: the two sides lie three orders of magnitude apart, and
    // one calibrated on the baseline would take minutes a round.
    const Plan plan = Options.quick ? Plan{1, 3, 1, 0} : Plan{4, 41, 3, 0};
    // The ratio is held against 1.5 by its upper quartile. An operation is one pass over all the
    // strings, so the times in the row are per pass and not per string.
    AddPairRow(id,
               "all " + std::to_string(numbers.size()) + " strings of " + name +
                   ": the open file's StringInto vs LoadStringA on the module, both held",
               MeasurePair(ours, plain, plan), 1.5, "into the caller's buffer of " + std::to_string(STRING_ROOM) + " bytes",
               Judged::UpperQuartile);
    // Where a held string's time goes: the reader of the view, opened and
    // closed around each load (its shadow, the headers read into it).
    if (!std::strcmp(id, "9b")) {
        // The callback does nothing, so what is timed is the cost of setting the reader up and
        // releasing it. A maximum ratio of 0 below gives the row no target: it explains 9b and is
        // not judged.
        const Batch reader = [&file](int count) {
            for (int k = 0; k < count; ++k)
                Sink = WalkFileImage(file.Module(), [](void*, const ImageHeaders&) {}, nullptr);
        };
        const Batch one = [module, &numbers](int count) {
            char text[STRING_ROOM];
            for (int k = 0; k < count; ++k) Sink = static_cast<uintptr_t>(LoadStringA(module, numbers[0], text, STRING_ROOM));
        };
        const Plan piecePlan = Options.quick ? Plan{20, 3, 1, 0} : Plan{200, 41, 3, 0};
        AddPairRow("9b", "piece: the reader of the open file opened and closed, nothing walked, vs one LoadStringA",
                   MeasurePair(reader, one, piecePlan), 0, "the shadow of the view made, its headers read, released");
    }
    // Has to stay behind the last measurement: the batches hold the module handle by value and
    // would otherwise load from a freed module.
    FreeLibrary(module);
}

// ---- Big bitmaps ---------------------------------------------------------------

std::string BigBitmapFile(int rows)
{
    // With 4 bytes a pixel each row is already a multiple of 4 bytes, so no padding is needed.
    // 4096 x 2048 x 4 is 33,554,432 bytes, which the shift by 20 in the file name turns into 32;
    // 8192 rows give 128.
    const uint32_t bitsSize = static_cast<uint32_t>(BITMAP_WIDTH) * rows * (BITMAP_BITS / 8);
    const std::string path = FixtureFolder() + "\\big_bitmap_" + std::to_string(bitsSize >> 20) + "mb.dll";
    // A file from an earlier run is used again only when it is larger than the pixels alone. A
    // bare copy of the small DLL, left where adding the bitmap failed, falls short of that and is
    // made anew.
    if (FileSize(path) > bitsSize) return path;
    // A bitmap resource is the info header followed at once by the pixels, without the file header
    // of a .bmp. At 32 bits uncompressed there is no colour table between them.
    std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + bitsSize);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = BITMAP_WIDTH;
    header.biHeight = rows;
    header.biPlanes = 1;
    header.biBitCount = BITMAP_BITS;
    header.biCompression = BI_RGB;
    std::memcpy(dib.data(), &header, sizeof header);
    // Each word of pixels is computed from the one before, in unsigned arithmetic that wraps at 32
    // bits. The start is fixed, so every run makes the same varied pixels.
    uint32_t value = 0x12345678;
    for (size_t at = sizeof header; at + 4 <= dib.size(); at += 4) {
        value = value * 1664525 + 1013904223;
        std::memcpy(&dib[at], &value, 4);
    }
    // An empty path tells RunBigBitmapRows that the file could not be made.
    return MakeFileWith(path, RT_BITMAP, BIG_BITMAP_NUMBER, dib.data(), static_cast<DWORD>(dib.size())) ? path : "";
}

SIZE_T PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) ? counters.PagefileUsage : 0;
}

// The most private bytes seen from its start to Stop, sampled by a thread
// of its own as fast as the system answers.
class PeakSampler {
public:
    // The thread starts in the body, after peak_ and stop_ have their values, because Sample reads
    // both at once. The event is manual-reset and starts unsignalled, so it stays set once Stop
    // signals it.
    PeakSampler() : peak_(PrivateBytes()), stop_(CreateEventA(nullptr, TRUE, FALSE, nullptr))
    {
        thread_ = stop_ ? CreateThread(nullptr, 0, Sample, this, 0, nullptr) : nullptr;
    }
    // Ends the thread before the members it uses go away. After an explicit Stop this call finds
    // no thread and does nothing.
    ~PeakSampler() { Stop(); }
    // The running thread holds the address of this object, so a copy would share its handles but
    // not its sampling.
    PeakSampler(const PeakSampler&) = delete;
    PeakSampler& operator=(const PeakSampler&) = delete;

    // The peak; 0 when there was no thread to sample.
    SIZE_T Stop()
    {
        // Also the answer to a second call, since the first one clears thread_. The peak therefore
        // has to be kept from the first call.
        if (!thread_) return 0;
        SetEvent(stop_);
        // Once the thread has ended nothing else writes peak_, so it can be read below without a
        // lock.
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        CloseHandle(stop_);
        thread_ = nullptr;
        // One more sample catches memory that was taken after the thread's last look and is still
        // held.
        const SIZE_T last = PrivateBytes();
        return last > peak_ ? last : peak_;
    }

private:
    static DWORD WINAPI Sample(void* context)
    {
        auto& sampler = *static_cast<PeakSampler*>(context);
        // A timeout of 0 only asks whether the event is set, so the loop samples without pausing
        // until Stop.
        while (WaitForSingleObject(sampler.stop_, 0) == WAIT_TIMEOUT) {
            const SIZE_T now = PrivateBytes();
            if (now > sampler.peak_) sampler.peak_ = now;
        }
        return 0;
    }

    volatile SIZE_T peak_;
    HANDLE stop_;
    HANDLE thread_ = nullptr;
};

// The bitmap is a GDI object with its own pixels, so the module can be freed before it is
// returned. The caller deletes it; null means that the file did not map or the bitmap did not
// load.
HBITMAP PlainBitmap(const char* path)
{
    HMODULE module = LoadLibraryExA(path, nullptr, DATA_FILE_MAPPING);
    HBITMAP bitmap = module ? LoadBitmapA(module, MAKEINTRESOURCEA(BIG_BITMAP_NUMBER)) : nullptr;
    if (module) FreeLibrary(module);
    return bitmap;
}

// A child process of this program: its output, and whether it ended well.
bool RunChild(const std::string& program, const std::string& arguments, std::string& output)
{
    // TRUE makes both pipe ends inheritable, which the child needs for the write end; the read end
    // is taken out again just below.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    // The quotes keep a program path with spaces in one piece. The string is passed as a writable
    // buffer because CreateProcess may alter its command line.
    std::string command = "\"" + program + "\" " + arguments;
    PROCESS_INFORMATION child{};
    const bool started =
        CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child) != FALSE;
    // The parent's copy of the write end has to go before the reading starts. While it is open the
    // pipe does not end, and ReadFile would wait on after the child has exited.
    CloseHandle(writeEnd);
    if (!started) {
        std::fprintf(stderr, "bench: %s does not start: error %lu\n", command.c_str(), GetLastError());
        CloseHandle(readEnd);
        return false;
    }
    // The output is read to its end before the wait for the process. In the other order, a child
    // that filled the pipe would block on writing while the parent waited for it to exit.
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got) output.append(buffer, got);
    CloseHandle(readEnd);
    // The value reported when the wait runs out or the exit code cannot be had, so that neither
    // looks like success.
    DWORD code = 1;
    const bool ended = WaitForSingleObject(child.hProcess, CHILD_WAIT_MS) == WAIT_OBJECT_0 &&
                       GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    if (!ended || code != 0)
        std::fprintf(stderr, "bench: %s ended with %lu, having written %u bytes\n", command.c_str(), code,
                     static_cast<unsigned>(output.size()));
    return ended && code == 0;
}

std::string ThisProgram()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

// The peak of private bytes of a child that loads the bitmap once.
double ChildPeak(bool ours, const std::string& path)
{
    // Returns 0 when the child failed or printed no peak line; the caller takes anything not above
    // 0 as no peak. strtod stops at the end of the line.
    std::string output;
    if (!RunChild(ThisProgram(), std::string("--child bitmap-peak ") + (ours ? "ours" : "plain") + " \"" + path + "\"", output))
        return 0;
    const size_t at = output.find(PEAK_LINE);
    return at == std::string::npos ? 0 : std::strtod(output.c_str() + at + std::strlen(PEAK_LINE), nullptr);
}

std::string FormatKiB(double bytes)
{
    return FormatCount(static_cast<long long>(bytes / 1024)) + " KiB";
}

// Makes two rows from one fixture: the time, measured in this process, and the peak memory,
// measured in children. Each peak needs a fresh process, because memory used by earlier loads
// would otherwise count towards it.
void RunBigBitmapRows(const char* timeId, const char* peakId, int rows)
{
    const std::string file = BigBitmapFile(rows);
    const std::string size = std::to_string((static_cast<uint64_t>(BITMAP_WIDTH) * rows * (BITMAP_BITS / 8)) >> 20) + " MB";
    if (file.empty()) {
        NotMeasured("case 9: no file with a bitmap of " + size + " could be made");
        return;
    }
    const char* path = file.c_str();
    // Both ways are tried once before the timing, so that a failing load is not timed as a fast
    // one. Width, height and depth have to agree; the pixels are not compared.
    HBITMAP probe = LoadBitmapResource(BIG_BITMAP_NUMBER, EMPTY_TEXT, 0, path);
    HBITMAP plainProbe = PlainBitmap(path);
    BITMAP seen{}, expected{};
    const bool same = probe && plainProbe && GetObjectA(probe, sizeof seen, &seen) && GetObjectA(plainProbe, sizeof expected, &expected) &&
                      seen.bmWidth == expected.bmWidth && seen.bmHeight == expected.bmHeight &&
                      seen.bmBitsPixel == expected.bmBitsPixel;
    if (probe) DeleteObject(probe);
    if (plainProbe) DeleteObject(plainProbe);
    if (!same) {
        NotMeasured("case 9: the bitmap of " + size + " does not load, or not alike through the library and by hand");
        return;
    }
    const Batch ours = [path](int count) {
        for (int i = 0; i < count; ++i) {
            HBITMAP bitmap = LoadBitmapResource(BIG_BITMAP_NUMBER, EMPTY_TEXT, 0, path);
            Sink = reinterpret_cast<uintptr_t>(bitmap);
            DeleteObject(bitmap);
        }
    };
    const Batch plain = [path](int count) {
        for (int i = 0; i < count; ++i) {
            HBITMAP bitmap = PlainBitmap(path);
            Sink = reinterpret_cast<uintptr_t>(bitmap);
            DeleteObject(bitmap);
        }
    };
    const Plan plan = Options.quick ? Plan{1, 2, 0, 0} : Plan{1, 15, 1, 0};
    AddPairRow(timeId,
               "a bitmap of " + size + " (" + std::to_string(BITMAP_WIDTH) + " x " + std::to_string(rows) +
                   ", 32 bits) from a named file: LoadBitmapResource vs LoadLibraryExA + LoadBitmapA + FreeLibrary",
               MeasureInterleaved(ours, plain, plan), 1.15, "each bitmap made and deleted", Judged::UpperQuartile);

    // The peaks, each of a child of its own that loads the bitmap once.
    std::vector<double> oursPeaks, plainPeaks, ratios;
    const int rounds = Options.quick ? 1 : 5;
    for (int r = 0; r < rounds; ++r) {
        ProgressRound(r, rounds);
        // The side that loads first changes every round, and the two results are then sorted back
        // into ours (a) and plain (b).
        const bool oursFirst = r % 2 == 0;
        const double first = ChildPeak(oursFirst, file);
        const double second = ChildPeak(!oursFirst, file);
        const double a = oursFirst ? first : second;
        const double b = oursFirst ? second : first;
        // Also keeps the division below from meeting 0. One failed child drops the whole peak row,
        // while the time row added above stays.
        if (a <= 0 || b <= 0) {
            NotMeasured("case 9: a child loading the bitmap of " + size + " gave no peak");
            return;
        }
        oursPeaks.push_back(a);
        plainPeaks.push_back(b);
        ratios.push_back(a / b);
    }
    const PairResult peaks = PairOfRounds(oursPeaks, plainPeaks, ratios, rounds, 1);
    // The spreads hold bytes here and not seconds, so the row is filled by hand instead of through
    // AddPairRow.
    Row row;
    row.id = peakId;
    row.what = "peak private bytes of a process loading the bitmap of " + size + " once: library vs the plain call";
    row.ours = FormatKiB(peaks.ours.median);
    row.baseline = FormatKiB(peaks.baseline.median);
    row.ratio = FormatRatio(peaks.ratio.median);
    row.spread = FormatRatio(peaks.ratio.low) + " - " + FormatRatio(peaks.ratio.high) + " (" + std::to_string(rounds) +
                 " x 1)";
    row.target = "<= " + FormatRatio(PEAK_TARGET) + " (upper quartile)";
    // Judged by the upper quartile, as the target's text says, while the ratio shown in the row is
    // the median.
    row.verdict = peaks.ratio.high <= PEAK_TARGET ? "met" : "missed";
    row.note = "the most private bytes (PagefileUsage) a child process each showed while it loaded";
    AddRow(row);
}

// ---- The long entry, under three code pages -------------------------------------

// Rows of this process's code page: the open file's StringInto against
// LoadStringA on the held module, the entry cut to a few maxima.
void RunLongEntryRows()
{
    const std::vector<WCHAR> block = LongEntryBlock();
    // The code page is part of the name because the entry's letters depend on it; runs under
    // different code pages thus do not overwrite each other's file.
    const std::string path = FixtureFolder() + "\\long_entry_" + std::to_string(GetACP()) + ".dll";
    // The resource's number is that of the block: 1008 / 16 + 1 = 64. The size is given in bytes,
    // two for each WCHAR.
    if (!MakeFileWith(path, RT_STRING, static_cast<WORD>(LONG_ENTRY_NUMBER / STRINGS_PER_BLOCK + 1), block.data(),
                      static_cast<DWORD>(block.size() * sizeof(WCHAR)))) {
        NotMeasured("case 9: no file with a long string entry could be made");
        return;
    }
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, DATA_FILE_MAPPING);
    ResourceFile file = ResourceFile::Open(path.c_str());
    // The maxima count bytes without the terminator, hence the `+ 1` on every buffer. In a code
    // page with several bytes a letter even the largest one cuts the entry: 63,000 bytes hold
    // 31,500 letters of two bytes or 21,000 of three.
    const int32_t maxima[] = {1000, 31500, LONG_ENTRY_LENGTH};
    for (int32_t maximum : maxima) {
        std::vector<char> expected(static_cast<size_t>(maximum) + 1);
        std::vector<char> seen(static_cast<size_t>(maximum) + 1);
        const int probed = module ? LoadStringA(module, LONG_ENTRY_NUMBER, expected.data(), maximum + 1) : 0;
        const int32_t got = file.StringInto(LONG_ENTRY_NUMBER, seen.data(), maximum + 1);
        if (probed <= 0 || got != probed || std::strcmp(seen.data(), expected.data())) {
            NotMeasured("case 9: the long entry at most " + std::to_string(maximum) + " (code page " +
                        std::to_string(GetACP()) + ") does not load, or not alike through the open file and by hand");
            // Only this maximum is left out; the others are still measured.
            continue;
        }
        // Both sides allocate their buffer once per batch, outside the loop, so its cost is shared
        // by the batch's loads and falls on both alike.
        const Batch ours = [&file, maximum](int count) {
            std::vector<char> text(static_cast<size_t>(maximum) + 1);
            for (int i = 0; i < count; ++i)
                Sink = static_cast<uintptr_t>(file.StringInto(LONG_ENTRY_NUMBER, text.data(), maximum + 1));
        };
        const Batch plain = [module, maximum](int count) {
            std::vector<char> text(static_cast<size_t>(maximum) + 1);
            for (int i = 0; i < count; ++i)
                Sink = static_cast<uintptr_t>(LoadStringA(module, LONG_ENTRY_NUMBER, text.data(), maximum + 1));
        };
        const Plan plan = Options.quick ? Plan{2, 3, 1, 0} : Plan{20, 41, 3, 0};
        AddPairRow("9f",
                   "an entry of 63,000 characters cut to " + std::to_string(maximum) + " bytes, code page " +
                       std::to_string(GetACP()) + ": the open file's StringInto vs LoadStringA, both held",
                   MeasurePair(ours, plain, plan), 2.0, "", Judged::UpperQuartile);
    }
    if (module) FreeLibrary(module);
    DeleteFileA(path.c_str());
}

// A row a child printed, as one line of tab-separated cells.
bool ParseRow(const std::string& line, Row& row)
{
    // The cells come in the order of Row's fields, the order RunBenchChild prints. The last one is
    // added after the loop, since no tab follows it, so an empty note still makes a ninth cell.
    // Any other count, as from a tab within a text, rejects the line.
    std::vector<std::string> cells;
    size_t from = std::strlen(ROW_LINE);
    for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
        cells.push_back(line.substr(from, tab - from));
    cells.push_back(line.substr(from));
    if (cells.size() != 9) return false;
    row = {cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], cells[6], cells[7], cells[8]};
    return true;
}

// The rows tools/bench had children of this program make under the other
// code pages: a program started from here would take this one's locale.
void AddLongEntryRows()
{
    if (Options.rowFiles.empty()) {
        RunLongEntryRows();
        AddNote("Case 9: the rows 9f of this code page only; tools/bench adds those of 1252, 932 and UTF-8.");
        return;
    }
    for (const std::string& name : Options.rowFiles) {
        int rows = 0;
        // Opened in binary mode, so a carriage return stays in the line and is stripped together
        // with the newline below.
        if (FILE* file = std::fopen(name.c_str(), "rb")) {
            char line[4096];
            while (std::fgets(line, sizeof line, file)) {
                std::string text = line;
                while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
                Row row;
                // Lines without the row prefix, or with the wrong number of cells, are passed
                // over. A file that cannot be opened or yields no row at all is reported as not
                // measured.
                if (text.compare(0, std::strlen(ROW_LINE), ROW_LINE) == 0 && ParseRow(text, row)) {
                    AddRow(row);
                    ++rows;
                }
            }
            std::fclose(file);
        }
        if (!rows) NotMeasured("case 9: no rows in " + name);
    }
}

// ---- One load: open, load, close --------------------------------------------------

// A file read as a load needs it, and no more: its headers, the directory
// entries on the path to one resource, and that resource's bytes.
class FileReader {
public:
    // CreateFileA reports failure as INVALID_HANDLE_VALUE and not as null. Read tests for it, so a
    // file that did not open shows as a failed Open().
    explicit FileReader(const char* path)
        : file_(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr))
    {
    }
    ~FileReader()
    {
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // The offset travels in the OVERLAPPED structure, so no seek is needed before a read. A read
    // that ends early, as at the end of the file, counts as a failure, so callers see either all
    // the bytes or false.
    bool Read(uint32_t offset, void* into, uint32_t size)
    {
        OVERLAPPED at{};
        at.Offset = offset;
        DWORD got = 0;
        return file_ != INVALID_HANDLE_VALUE && ReadFile(file_, into, size, &got, &at) && got == size;
    }

    // The headers: where the resource directory lies in the file.
    bool Open()
    {
        // One read of 4096 bytes has to hold the NT headers and the whole section table; a shorter
        // file, or one whose headers reach further, is refused.
        uint8_t headers[PAGE_SIZE_BYTES];
        if (!Read(0, headers, sizeof headers)) return false;
        uint32_t nt = 0;
        std::memcpy(&nt, headers + NT_OFFSET_AT, 4);
        // Keeps the copy of the headers inside the buffer. The limit is subtracted from the
        // buffer's size instead of added to `nt`, so a huge `nt` cannot wrap round and pass.
        if (nt > sizeof headers - sizeof(IMAGE_NT_HEADERS32)) return false;
        IMAGE_NT_HEADERS32 ntHeaders;
        std::memcpy(&ntHeaders, headers + nt, sizeof ntHeaders);
        // The section table follows the 4-byte signature, the file header of 20 bytes and the
        // optional header, whose size the file itself states. With `nt` at 248 and an optional
        // header of 224 it starts at 496.
        const uint32_t sections = nt + 4 + sizeof(IMAGE_FILE_HEADER) + ntHeaders.FileHeader.SizeOfOptionalHeader;
        const uint32_t count = ntHeaders.FileHeader.NumberOfSections;
        if (sections + count * sizeof(IMAGE_SECTION_HEADER) > sizeof headers) return false;
        const uint32_t rva = ntHeaders.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE].VirtualAddress;
        for (uint32_t i = 0; i < count; ++i) {
            IMAGE_SECTION_HEADER section;
            std::memcpy(&section, headers + sections + i * sizeof section, sizeof section);
            if (rva >= section.VirtualAddress && rva < section.VirtualAddress + section.SizeOfRawData) {
                // Turns the directory's address in memory into a place in the file. For a section
                // at address 0x5000 stored at 0x4200, a directory at 0x5000 gives directory_
                // 0x4200 and delta_ 0xE00.
                directory_ = section.PointerToRawData + (rva - section.VirtualAddress);
                delta_ = section.VirtualAddress - section.PointerToRawData;
                return true;
            }
        }
        return false;
    }

    // The bytes of the resource of a numbered type and name, first language.
    bool Resource(uint16_t type, uint16_t name, std::vector<uint8_t>& bytes)
    {
        uint32_t at = 0;
        // Walks the three levels type, name and language. Entry takes its offset by value, so `at`
        // can be both the level to search and the place for the result. After the third level it
        // leads to the data entry.
        if (!Entry(0, type, at) || !Entry(at, name, at) || !Entry(at, 0, at, true)) return false;
        IMAGE_RESOURCE_DATA_ENTRY data;
        if (!Read(directory_ + at, &data, sizeof data)) return false;
        bytes.resize(data.Size);
        // Unlike the offsets within the directory, OffsetToData of a data entry is an address in
        // memory. With delta_ 0xE00, address 0x5300 is read at 0x4500 in the file.
        return Read(data.OffsetToData - delta_, bytes.data(), data.Size);
    }

private:
    static constexpr uint32_t PAGE_SIZE_BYTES = 0x1000;
    static constexpr uint32_t NT_OFFSET_AT = 0x3C;
    static constexpr uint32_t MOST_ENTRIES = 4096;  // read at once; more than any level of the file has
    // The top bit of an entry's offset says whether it leads to another directory or to a data
    // entry. Entry masks it off, as Resource knows from the level which one to expect.
    static constexpr uint32_t ENTRY_IS_DIRECTORY = 0x80000000;

    // The entry of `number` in the directory at `offset` (any first one
    // for a language): where it leads.
    bool Entry(uint32_t offset, uint16_t number, uint32_t& leadsTo, bool first = false)
    {
        // Room for the largest level accepted, about 32 KB on the stack. The header is read first
        // because only it tells how many entries follow.
        struct Level {
            IMAGE_RESOURCE_DIRECTORY header;
            IMAGE_RESOURCE_DIRECTORY_ENTRY entries[MOST_ENTRIES];
        } level;
        if (!Read(directory_ + offset, &level.header, sizeof level.header)) return false;
        const uint32_t named = level.header.NumberOfNamedEntries;
        const uint32_t all = named + level.header.NumberOfIdEntries;
        // An empty level has nothing to find, and one larger than the array is refused before the
        // read that would overrun it.
        if (!all || all > MOST_ENTRIES) return false;
        if (!Read(directory_ + offset + sizeof level.header, level.entries, all * sizeof level.entries[0])) return false;
        // Entries with text names come first in a level and those with numbers after them, so a
        // search by number starts behind the named ones. For the language the first entry of
        // either kind will do.
        for (uint32_t i = first ? 0 : named; i < all; ++i) {
            if (first || level.entries[i].Id == number) {
                leadsTo = level.entries[i].OffsetToData & ~ENTRY_IS_DIRECTORY;
                return true;
            }
        }
        return false;
    }

    HANDLE file_;
    uint32_t directory_ = 0;
    uint32_t delta_ = 0;  // RVA less file offset in the resource section
};

// Loads in two steps, as an icon is stored: the group resource lists the images, and the image
// picked from it is a resource of its own. The caller destroys the icon; null means that a step
// failed.
HICON IconByReading(const char* path)
{
    FileReader reader(path);
    std::vector<uint8_t> group, image;
    if (!reader.Open() || !reader.Resource(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(RT_GROUP_ICON)), ONE_ICON, group))
        return nullptr;
    // Sizes of 0 with LR_DEFAULTSIZE ask for the system's icon size, the same request the
    // LoadImageA side makes, so both choose by the same size. The result is the image's resource
    // number, or 0 on failure.
    const int member = LookupIconIdFromDirectoryEx(group.data(), TRUE, 0, 0, LR_DEFAULTSIZE);
    if (member <= 0 || !reader.Resource(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(RT_ICON)),
                                        static_cast<uint16_t>(member), image))
        return nullptr;
    return CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE, ICON_FORMAT_VERSION, 0, 0,
                                    LR_DEFAULTSIZE);
}

void RunOneLoadRows(const std::string& path, const std::string& name)
{
    const char* file = path.c_str();
    HICON read = IconByReading(file);
    // The file and icon opened here are temporaries that go at the end of the statement, so
    // neither is still held when the timing starts.
    const bool loads = read && ResourceFile::Open(file).Icon(ONE_ICON);
    if (read) DestroyIcon(read);
    if (!loads) {
        NotMeasured("case 9: icon 1 of " + path + " does not load through the open file or by reading the file");
        return;
    }
    const Batch ours = [file](int count) {
        for (int i = 0; i < count; ++i) {
            // The order of the declarations matters: locals go in reverse, so the icon is
            // destroyed before the file closes, as on the mapped side.
            ResourceFile held = ResourceFile::Open(file);
            OwnedIcon icon = held.Icon(ONE_ICON);
            Sink = reinterpret_cast<uintptr_t>(icon.get());
        }
    };
    const Batch mapped = [file](int count) {
        for (int i = 0; i < count; ++i) {
            HMODULE module = LoadLibraryExA(file, nullptr, DATA_FILE_MAPPING);
            HANDLE icon = LoadImageA(module, MAKEINTRESOURCEA(ONE_ICON), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE);
            Sink = reinterpret_cast<uintptr_t>(icon);
            DestroyIcon(static_cast<HICON>(icon));
            FreeLibrary(module);
        }
    };
    const Batch floor = [file](int count) {
        for (int i = 0; i < count; ++i) {
            HICON icon = IconByReading(file);
            Sink = reinterpret_cast<uintptr_t>(icon);
            DestroyIcon(icon);
        }
    };
    // With 0 operations the batch is calibrated, here to at least 50 ms, because a single load is
    // short. A quick run takes one load per batch instead.
    const Plan plan = Options.quick ? Plan{1, 3, 1, 0} : Plan{0, 41, 3, 0.050};
    AddPairRow("9g", "icon 1 of " + name + ": Open + Icon + close vs the same mapping by hand + LoadImageA + FreeLibrary",
               MeasurePair(ours, mapped, plan), 1.10, "each icon destroyed");
    // The floor stands on the side of "ours", so the ratio shows what part of the mapping's time
    // the bare reading takes. There is no target, since neither side is the library.
    AddPairRow("9h",
               "icon 1 of " + name + ": the physical floor (CreateFileA, the headers, the directory path and the "
                                     "icon's bytes read, CreateIconFromResourceEx) vs the mapping by hand",
               MeasurePair(floor, mapped, plan), 0, "no checks: the least a load of the file reads");
    // The same library batch as in 9g, now over the floor: the ratio is how many times the least
    // work a load costs.
    AddPairRow("9i", "icon 1 of " + name + ": Open + Icon + close vs the physical floor", MeasurePair(ours, floor, plan), 0,
               "");
}

}  // namespace

void RunHeldFileCase()
{
    const std::string shell32 = SystemFile("shell32.dll");
    RunAllIconsRow(shell32, "shell32.dll");
    // The id does more than label the row: "9b" also makes RunAllStringsRow add its piece row.
    RunAllStringsRow("9b", shell32, "shell32.dll");
    RunAllStringsRow("9c", SystemFile("tzres.dll"), "tzres.dll");
    RunBigBitmapRows("9d", "9d", BITMAP_ROWS_32_MB);
    RunBigBitmapRows("9e", "9e", BITMAP_ROWS_128_MB);
    AddLongEntryRows();
    RunOneLoadRows(shell32, "shell32.dll");
    AddNote("Case 9: one file held open (ResourceFile) against the plain calls on a module mapped with "
            "LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE, both sides in one run. 9a opens the file "
            "once per batch on either side; 9b and 9c hold both open. The bitmaps (9d, 9e) are made at bench time "
            "into a copy of version.dll under build/release/bench-fixtures; their peaks are each of a child process "
            "of this program that loads the bitmap once. The rows 9f are made by this program run by tools/bench "
            "under LC_ALL=de_DE.UTF-8 (1252) and ja_JP.UTF-8 (932), and by its twin built with a UTF-8 manifest. 9h reads the file "
            "as a load at least must: headers, the directory entries on the path, the icon's bytes.");
}

// The arguments begin with the kind, the word after --child. The status is 0 for success, 1 when a
// measurement or load failed and 2 for an unknown kind; RunChild takes anything but 0 as failure.
int RunBenchChild(int argc, char** argv)
{
    StartRuntime();
    if (argc >= 1 && !std::strcmp(argv[0], "long-entry")) {
        Options.quick = argc >= 2 && !std::strcmp(argv[1], "--quick");
        RunLongEntryRows();
        for (const Row& row : TableRows()) {
            // The cells have to keep the order in which ParseRow reads them back.
            std::printf("%s%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", ROW_LINE, row.id.c_str(), row.what.c_str(),
                        row.ours.c_str(), row.baseline.c_str(), row.ratio.c_str(), row.spread.c_str(),
                        row.target.c_str(), row.verdict.c_str(), row.note.c_str());
        }
        std::fflush(stdout);
        return NotMeasuredCount() == 0 ? 0 : 1;
    }
    if (argc == 3 && !std::strcmp(argv[0], "bitmap-peak")) {
        // Wine gives no peak of private bytes (its PeakPagefileUsage is the
        // present usage): a thread samples the usage while the bitmap loads.
        PeakSampler sampler;
        const bool ours = !std::strcmp(argv[1], "ours");
        HBITMAP bitmap = ours ? LoadBitmapResource(BIG_BITMAP_NUMBER, EMPTY_TEXT, 0, argv[2]) : PlainBitmap(argv[2]);
        // The sampling stops while the bitmap still exists, so the last sample taken in Stop
        // counts its memory too.
        const SIZE_T peak = sampler.Stop();
        if (bitmap) DeleteObject(bitmap);
        // Without a bitmap the peak would describe a failed load, so no peak line is printed and
        // ChildPeak returns 0.
        if (!bitmap || !peak) return 1;
        std::printf("%s%lu\n", PEAK_LINE, static_cast<unsigned long>(peak));
        std::fflush(stdout);
        return 0;
    }
    std::fprintf(stderr, "bench: unknown child\n");
    return 2;
}
