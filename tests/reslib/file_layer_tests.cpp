// The Windows side of named files: the view's bytes tested exactly where
// they are read (a section without access, or hundreds of view regions,
// before the resources), each resource copied once and only the copy given
// to the system (a file changed from outside while it loads), the reason
// of a failure in the last error, and icons and cursors at a size.
#include <stdint.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reslib/file_resources.h"
#include "runtime/heaps.h"
#include "tests/reslib/hand_made_view.h"
#include "tests/reslib/reslib_test.h"
#include "tests/reslib/resource_descriptions.h"
#include "tests/support/call_recorder.h"
#include "tests/support/format_facts.h"
#include "tests/support/handles.h"
#include "tests/support/heap_census.h"
#include "tests/support/import_slots.h"
#include "tests/support/pe_layout.h"
#include "tests/support/resource_types.h"
#include "tests/support/wait.h"

using namespace vantrel;

namespace {

constexpr uint32_t SMALL_FILE_SIZE = 1536;
constexpr int OLD_REGION_LIMIT = 128;
constexpr uint32_t MENU_HEADER_SIZE = 4;
// Loads of the file while the outside writer changes it.
constexpr int WRITER_LOADS = 1000;
// The writer's own bound, should the test not get to stop it.
constexpr int WRITER_SECONDS = 30;
constexpr DWORD WRITER_WAIT_MS = 10000;

PeLayout LayoutOf(const std::string& file)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(file, bytes)) << file;
    return ReadPeLayout(bytes);
}

// The regions VirtualQuery gives for the view of a mapped file from its
// base up to `rva`.
int RegionsBelow(HMODULE module, uint32_t rva)
{
    const auto* base = static_cast<const uint8_t*>(ViewBase(module));
    int regions = 0;
    for (const uint8_t* at = base; at < base + rva; ++regions) {
        MEMORY_BASIC_INFORMATION info{};
        if (!VirtualQuery(at, &info, sizeof(info)) || info.AllocationBase != base) break;
        at = static_cast<const uint8_t*>(info.BaseAddress) + info.RegionSize;
    }
    return regions;
}

bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Every probe of the seed: the library gives what the plain calls give,
// and they give something.
void ExpectEveryProbeAsThePlainCalls(const std::string& file)
{
    for (const Probe& p : SEED_PROBES) {
        const std::string plain = PlainDescription(file, p.kind, p.number, p.name);
        EXPECT_NE(plain, "none") << file << ": " << DescribeProbe(p);
        EXPECT_EQ(LibraryDescription(file, p.kind, p.number, p.name), plain) << file << ": " << DescribeProbe(p);
    }
}

void ExpectNothingThroughEitherRoute(const std::string& file)
{
    for (const Probe& p : SEED_PROBES) {
        EXPECT_EQ(LibraryDescription(file, p.kind, p.number, p.name), "none") << file << ": " << DescribeProbe(p);
        EXPECT_EQ(PlainDescription(file, p.kind, p.number, p.name), "none") << file << ": " << DescribeProbe(p);
    }
}

using NamedFileFindingTest = ReslibTest;

// Under Wine a section whose characteristics lack read access is mapped
// without access. Testing the view from its base on, the readable part
// once ended there, before the resources: files with such a section were
// refused, and with a root entry leading far away the walk faulted.
TEST_F(NamedFileFindingTest, ASectionWithoutReadAccessBeforeTheResourcesNeitherCrashesNorRefuses)
{
    const std::string strings = FixturePath("small_no-read-far-root-string.dll");
    const std::string menus = FixturePath("small_no-read-far-root-menu.dll");
    for (const std::string& file : {strings, menus}) {
        const PeLayout layout = LayoutOf(file);
        ASSERT_EQ(layout.sections.size(), 2u) << file;
        UniqueModule mapped(MapResourceFile(file.c_str()));
        ASSERT_TRUE(mapped) << file;
        MEMORY_BASIC_INFORMATION info{};
        VirtualQuery(static_cast<const uint8_t*>(ViewBase(mapped.get())) + layout.sections[0].virtualAddress, &info,
                     sizeof(info));
        EXPECT_EQ(info.Protect, static_cast<DWORD>(PAGE_NOACCESS)) << file << ": the section before the resources";
        WIN32_FILE_ATTRIBUTE_DATA attributes{};
        GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &attributes);
        EXPECT_EQ(attributes.nFileSizeLow, SMALL_FILE_SIZE) << file;
    }
    EXPECT_EQ(LibraryLoad(LoadedKind::String, 1, nullptr, 0, strings.c_str(), 100).text, "");
    EXPECT_EQ(LoadMenuResource(1, "", 0, menus.c_str()), nullptr);

    // A valid file whose sections before the resources have no access.
    ExpectEveryProbeAsThePlainCalls(FixturePath("damaged_no-read-section.dll"));
}

// Sections with gaps between them make a view of hundreds of regions; the
// readable part was once taken from the base over at most 128 of them.
TEST_F(NamedFileFindingTest, AViewOfMoreThan128RegionsBeforeTheResourcesNeitherCrashesNorRefuses)
{
    const std::string valid = FixturePath("damaged_many-sections.dll");
    {
        const PeLayout layout = LayoutOf(valid);
        UniqueModule mapped(MapResourceFile(valid.c_str()));
        ASSERT_TRUE(mapped);
        EXPECT_GT(RegionsBelow(mapped.get(), layout.resourceRva), OLD_REGION_LIMIT) << "regions before the resources";
    }
    ExpectEveryProbeAsThePlainCalls(valid);
    // The same with every type entry of the root leading far away.
    ExpectNothingThroughEitherRoute(FixturePath("damaged_many-sections-far-root.dll"));
}

// Under Wine a file aligned to pages in the file too is mapped from the
// file: a writer outside Wine changes the live view while it is mapped. A
// one-item menu whose end flag flips all the while: each load checks and
// hands on one copy, so it gives the one item or, when the copy caught the
// flag cleared, nothing; the system never sees a template other than the
// one checked.
TEST_F(NamedFileFindingTest, AFileChangedFromOutsideWhileItLoadsGivesTheSystemOnlyWhatWasChecked)
{
    const std::string file = FixturePath(("outside-writer-" + std::to_string(GetCurrentProcessId()) + ".dll").c_str());
    const std::string stop = file + ".stop";
    const std::string running = stop + ".running";
    ASSERT_TRUE(CopyFileA(FixturePath("small_file-align-4k.dll").c_str(), file.c_str(), FALSE));
    const PeLayout layout = LayoutOf(file);
    uint32_t flags = 0;
    for (const LeafInfo& leaf : layout.leaves)
        if (leaf.type.number == TYPE_MENU && leaf.dataOffset) flags = leaf.dataOffset + MENU_HEADER_SIZE;
    ASSERT_NE(flags, 0u) << "no menu in " << file;
    ASSERT_EQ(layout.fileAlignment, 0x1000u);

    std::string command = "\"" + FixturePath("view_writer") + "\" \"" + file + "\" " + std::to_string(flags) + " " +
                          std::to_string(MENU_END) + " \"" + stop + "\" " + std::to_string(WRITER_SECONDS);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION writer{};
    ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &writer))
        << command << ": error " << GetLastError();
    CloseHandle(writer.hThread);
    CloseHandle(writer.hProcess);
    ASSERT_TRUE(WaitUntil([&] { return FileExists(running); }, WRITER_WAIT_MS)) << "the writer did not start: " << command;

    int oneItem = 0;
    int refused = 0;
    int other = 0;
    for (int i = 0; i < WRITER_LOADS; ++i) {
        HMENU menu = LoadMenuResource(1, "", 0, file.c_str());
        if (!menu) ++refused;
        else if (GetMenuItemCount(menu) == 1) ++oneItem;
        else ++other;
        if (menu) DestroyMenu(menu);
    }
    CloseHandle(CreateFileA(stop.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    const bool writerEnded = WaitUntil([&] { return !FileExists(running); }, WRITER_WAIT_MS);
    DeleteFileA(stop.c_str());
    DeleteFileA(file.c_str());
    ASSERT_TRUE(writerEnded) << "the writer did not stop";
    EXPECT_EQ(other, 0) << "menus of another form; one item: " << oneItem << ", refused: " << refused;
    // Both states were seen: the writes did reach the view.
    EXPECT_GT(oneItem, 0) << "refused: " << refused;
    EXPECT_GT(refused, 0) << "the writes never showed in the view; one item: " << oneItem;
}

// The outside writer cutting `file` short at each of `offsets` in turn
// and making it whole again until it is told to stop (or its own bound
// passes); Stop() says whether it ended and put the file back.
class OutsideCutter {
public:
    OutsideCutter(const std::string& file, const std::vector<uint32_t>& offsets)
        : stop_(file + ".stop"), running_(stop_ + ".running")
    {
        std::string list;
        for (uint32_t offset : offsets) list += (list.empty() ? "" : ",") + std::to_string(offset);
        command_ = "\"" + FixturePath("view_writer") + "\" \"" + file + "\" " + list + " cut \"" + stop_ + "\" " +
                   std::to_string(WRITER_SECONDS);
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION writer{};
        std::string command = command_;
        if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &writer))
            return;
        CloseHandle(writer.hThread);
        CloseHandle(writer.hProcess);
        started_ = WaitUntil([&] { return FileExists(running_); }, WRITER_WAIT_MS);
    }
    ~OutsideCutter() { Stop(); }
    OutsideCutter(const OutsideCutter&) = delete;
    OutsideCutter& operator=(const OutsideCutter&) = delete;

    bool Started() const { return started_; }
    const std::string& Command() const { return command_; }
    bool Stop()
    {
        if (!started_) return false;
        started_ = false;
        CloseHandle(CreateFileA(stop_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        const bool ended = WaitUntil([&] { return !FileExists(running_); }, WRITER_WAIT_MS);
        DeleteFileA(stop_.c_str());
        return ended;
    }

private:
    std::string stop_;
    std::string running_;
    std::string command_;
    bool started_ = false;
};

// Where the cutter cuts a copy of the page-aligned fixture: at the start
// of its resources (the directory) and at the page of its last resource.
std::vector<uint32_t> CutsOf(const std::string& file)
{
    const PeLayout layout = LayoutOf(file);
    EXPECT_EQ(layout.fileAlignment, 0x1000u);
    if (layout.resourceSection < 0) return {};
    uint32_t lastData = 0;
    for (const LeafInfo& leaf : layout.leaves) lastData = std::max(lastData, leaf.dataOffset);
    const uint32_t directory = layout.sections[static_cast<size_t>(layout.resourceSection)].rawPointer;
    const uint32_t lastPage = lastData & ~0xFFFu;
    EXPECT_GT(lastPage, directory) << "every resource lies in the directory's page";
    return {directory, lastPage};
}

// The same file cut short from outside, at the start of its resources (the
// directory) and at the page of its last resource (a copy), and made whole
// again, over and over while every kind loads from it: under Wine the pages
// past the new end fault when read, in any code. No load faults: each gives
// what the whole file gives, nothing, or (caught while the file grew back,
// its tail still zeros) what the checks passed of the bytes it read.
TEST_F(NamedFileFindingTest, AFileCutShortFromOutsideWhileItLoadsGivesWhatItHoldsOrNothing)
{
    const std::string file = FixturePath(("outside-cutter-" + std::to_string(GetCurrentProcessId()) + ".dll").c_str());
    ASSERT_TRUE(CopyFileA(FixturePath("damaged_file-align-4k-every.dll").c_str(), file.c_str(), FALSE));
    const std::vector<uint32_t> cuts = CutsOf(file);
    ASSERT_EQ(cuts.size(), 2u);

    // What the whole file gives, described.
    std::vector<std::string> whole;
    for (const Probe& p : SEED_PROBES) whole.push_back(LibraryDescription(file, p.kind, p.number, p.name));

    OutsideCutter cutter(file, cuts);
    ASSERT_TRUE(cutter.Started()) << "the writer did not start: " << cutter.Command();
    int wholeLoads = 0;
    int nothing = 0;
    int other = 0;
    for (int i = 0; i < WRITER_LOADS / 10; ++i) {
        for (size_t k = 0; k < sizeof(SEED_PROBES) / sizeof(SEED_PROBES[0]); ++k) {
            const Probe& p = SEED_PROBES[k];
            const std::string seen = LibraryDescription(file, p.kind, p.number, p.name);
            if (seen == whole[k]) ++wholeLoads;
            else if (seen == "none") ++nothing;
            else ++other;
        }
    }
    const bool writerEnded = cutter.Stop();
    DeleteFileA(file.c_str());
    ASSERT_TRUE(writerEnded) << "the writer did not stop";
    // Both states were seen: the cuts did reach the view.
    EXPECT_GT(wholeLoads, 0) << "nothing: " << nothing << ", other: " << other;
    EXPECT_GT(nothing, 0) << "the cuts never showed; whole: " << wholeLoads << ", other: " << other;
}

// One probe through a file held open, described as the per-call loads are.
std::string HeldDescription(const ResourceFile& file, const Probe& p)
{
    Loaded loaded;
    switch (p.kind) {
    case LoadedKind::Menu: loaded.handle = file.Menu(p.number, p.name).release(); break;
    case LoadedKind::Icon: loaded.handle = file.Icon(p.number, p.name).release(); break;
    case LoadedKind::Cursor: loaded.handle = file.Cursor(p.number, p.name).release(); break;
    case LoadedKind::Bitmap: loaded.handle = file.Bitmap(p.number, p.name).release(); break;
    case LoadedKind::String: {
        std::vector<char> text(DESCRIBED_STRING_MAXIMUM + 1);
        file.StringInto(p.number, text.data(), static_cast<int32_t>(text.size()));
        loaded.text = text.data();
        break;
    }
    }
    const std::string description = DescribeLoaded(p.kind, loaded);
    ReleaseLoaded(p.kind, loaded);
    return description;
}

// The same cuts while the file is held open, opened again and again while
// the cutter runs: no load faults, and once the file is whole, every load
// of the file held open gives what the whole file gives. (An image read
// while a page was cut once stayed kept with zeros for that page.)
TEST_F(NamedFileFindingTest, AHeldFileCutShortFromOutsideGivesWhatItHoldsOnceWholeAgain)
{
    const std::string file = FixturePath(("held-cutter-" + std::to_string(GetCurrentProcessId()) + ".dll").c_str());
    ASSERT_TRUE(CopyFileA(FixturePath("damaged_file-align-4k-every.dll").c_str(), file.c_str(), FALSE));
    const std::vector<uint32_t> cuts = CutsOf(file);
    ASSERT_EQ(cuts.size(), 2u);
    std::vector<std::string> whole;
    for (const Probe& p : SEED_PROBES) whole.push_back(LibraryDescription(file, p.kind, p.number, p.name));

    OutsideCutter cutter(file, cuts);
    ASSERT_TRUE(cutter.Started()) << "the writer did not start: " << cutter.Command();
    // Each file held over two rounds of every probe, so that later loads
    // find the image the earlier ones kept or gave up.
    std::vector<ResourceFile> held;
    int wholeLoads = 0;
    int nothing = 0;
    for (int i = 0; i < WRITER_LOADS / 20; ++i) {
        ResourceFile opened = ResourceFile::Open(file.c_str());
        for (int round = 0; round < 2 && opened.IsOpen(); ++round) {
            for (size_t k = 0; k < sizeof(SEED_PROBES) / sizeof(SEED_PROBES[0]); ++k) {
                const std::string seen = HeldDescription(opened, SEED_PROBES[k]);
                if (seen == whole[k]) ++wholeLoads;
                else if (seen == "none") ++nothing;
            }
        }
        if (opened.IsOpen() && held.size() < 8) held.push_back(std::move(opened));
    }
    ASSERT_TRUE(cutter.Stop()) << "the writer did not stop";
    EXPECT_GT(wholeLoads, 0) << "nothing: " << nothing;
    // Whole again: the files held all the while give what the whole file gives.
    for (const ResourceFile& h : held) {
        for (size_t k = 0; k < sizeof(SEED_PROBES) / sizeof(SEED_PROBES[0]); ++k)
            EXPECT_EQ(HeldDescription(h, SEED_PROBES[k]), whole[k]) << DescribeProbe(SEED_PROBES[k]);
    }
    held.clear();
    DeleteFileA(file.c_str());
}

// One listing call of a held file: the types (no type given), the names
// of a type, or the languages of a name.
struct ListingCall {
    int32_t type;
    std::string typeName;
    int32_t number;
    std::string name;
    int level;  // 0 types, 1 names, 2 languages
};

// What the call lists, as one text; "" when it lists nothing.
std::string Listing(const ResourceFile& file, const ListingCall& call, std::vector<ResourceEntry>* entries = nullptr,
                    std::vector<std::string>* names = nullptr)
{
    struct Collected {
        std::string text;
        std::vector<ResourceEntry>* entries;
        std::vector<std::string>* names;
    } collected = {"", entries, names};
    auto collect = [](void* context, const ResourceEntry& entry) {
        auto& c = *static_cast<Collected*>(context);
        c.text += std::to_string(entry.number) + (entry.name ? entry.name : "") + "/" +
                  std::to_string(entry.language) + "/" + std::to_string(entry.size) + " ";
        if (c.entries) c.entries->push_back(entry);
        if (c.names) c.names->push_back(entry.name ? entry.name : "");
        return true;
    };
    const char* typeName = call.typeName.c_str();
    if (call.level == 0) file.ListTypes(collect, &collected);
    else if (call.level == 1) file.ListNames(call.type, typeName, collect, &collected);
    else file.ListLanguages(call.type, typeName, call.number, call.name.c_str(), collect, &collected);
    return collected.text;
}

// Every listing call of the whole file, each level under every entry of
// the one above.
std::vector<ListingCall> ListingCalls(const ResourceFile& file)
{
    std::vector<ListingCall> calls = {{0, "", 0, "", 0}};
    std::vector<ResourceEntry> types;
    std::vector<std::string> typeNames;
    Listing(file, calls[0], &types, &typeNames);
    for (size_t t = 0; t < types.size(); ++t) {
        const ListingCall names = {types[t].name ? -1 : types[t].number, typeNames[t], 0, "", 1};
        calls.push_back(names);
        std::vector<ResourceEntry> entries;
        std::vector<std::string> entryNames;
        Listing(file, names, &entries, &entryNames);
        for (size_t n = 0; n < entries.size(); ++n)
            calls.push_back({names.type, names.typeName, entries[n].name ? -1 : entries[n].number, entryNames[n], 2});
    }
    return calls;
}

// The same cuts while the file is held open, listed and loaded from: its
// view stays mapped all the while, and under Wine its pages past the new
// end fault when read. A listing once read the directory in place there.
// No listing and no load faults: each gives what the whole file gives,
// nothing, or what the checks passed of the bytes it read.
TEST_F(NamedFileFindingTest, AFileHeldOpenAndCutShortFromOutsideListsAndLoadsWhatItHoldsOrNothing)
{
    const std::string path = FixturePath(("listed-cutter-" + std::to_string(GetCurrentProcessId()) + ".dll").c_str());
    ASSERT_TRUE(CopyFileA(FixturePath("damaged_file-align-4k-every.dll").c_str(), path.c_str(), FALSE));
    const std::vector<uint32_t> cuts = CutsOf(path);
    ASSERT_EQ(cuts.size(), 2u);
    struct Tally {
        int whole = 0;
        int nothing = 0;
        int other = 0;
        std::string Text() const
        {
            return "whole " + std::to_string(whole) + ", nothing " + std::to_string(nothing) + ", other " +
                   std::to_string(other);
        }
    };
    Tally listings, loads;
    bool writerEnded = false;
    std::vector<ListingCall> calls;
    std::vector<std::string> wholeListings;
    std::vector<std::string> whole;
    {
        // What the whole file lists and loads, through a holder of its own:
        // a held file keeps the pages it read, so the files read while the
        // cutter runs are opened afresh.
        ResourceFile file = ResourceFile::Open(path.c_str());
        ASSERT_TRUE(file.IsOpen()) << path << ": " << GetLastError();
        calls = ListingCalls(file);
        ASSERT_GT(calls.size(), 2u) << "the file lists no names";
        for (const ListingCall& call : calls) wholeListings.push_back(Listing(file, call));
        for (const Probe& p : SEED_PROBES) whole.push_back(HeldDescription(file, p));
    }
    {
        OutsideCutter cutter(path, cuts);
        ASSERT_TRUE(cutter.Started()) << "the writer did not start: " << cutter.Command();
        for (int i = 0; i < WRITER_LOADS / 10; ++i) {
            const ResourceFile file = ResourceFile::Open(path.c_str());
            for (size_t k = 0; k < calls.size(); ++k) {
                const std::string listed = file.IsOpen() ? Listing(file, calls[k]) : "";
                if (listed == wholeListings[k]) ++listings.whole;
                else if (listed.empty()) ++listings.nothing;
                else ++listings.other;
            }
            for (size_t k = 0; k < sizeof(SEED_PROBES) / sizeof(SEED_PROBES[0]); ++k) {
                const std::string seen = file.IsOpen() ? HeldDescription(file, SEED_PROBES[k]) : "none";
                if (seen == whole[k]) ++loads.whole;
                else if (seen == "none") ++loads.nothing;
                else ++loads.other;
            }
        }
        writerEnded = cutter.Stop();
    }
    DeleteFileA(path.c_str());
    ASSERT_TRUE(writerEnded) << "the writer did not stop";
    // Both states were seen, by the listing and the loads: the cuts did
    // reach the held view.
    EXPECT_GT(listings.whole, 0) << "listings: " << listings.Text();
    EXPECT_GT(listings.nothing, 0) << "the cuts never showed in a listing: " << listings.Text();
    EXPECT_GT(loads.whole, 0) << "loads: " << loads.Text();
    EXPECT_GT(loads.nothing, 0) << "the cuts never showed in a load: " << loads.Text();
}

// Sections that all map the same bytes make an image 96 times the file,
// and a string block whose declared size runs over all of them: each call
// copied the whole span. The copy takes what a string block can use and
// the file holds, and the entries are the plain call's.
decltype(&HeapAlloc) CountedHeapAlloc;
SIZE_T LargestBlock = 0;

LPVOID WINAPI RecordingHeapAlloc(HANDLE heap, DWORD flags, SIZE_T size)
{
    if (heap == MainHeap && size > LargestBlock) LargestBlock = size;
    return CountedHeapAlloc(heap, flags, size);
}

TEST_F(NamedFileFindingTest, AliasedSectionsCopyNoMoreThanTheFileHolds)
{
    const std::string file = FixturePath("damaged_aliased-sections.dll");
    const PeLayout layout = LayoutOf(file);
    ASSERT_EQ(layout.sections.size(), 96u);
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    ASSERT_TRUE(GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &attributes));
    EXPECT_GT(layout.sizeOfImage, 32 * attributes.nFileSizeLow) << "the sections do not alias";
    UniqueModule module(MapResourceFile(file.c_str()));
    ASSERT_TRUE(module);
    for (uint32_t number : {1u, 100u}) {
        char plain[256] = "";
        LoadStringA(module.get(), number, plain, sizeof(plain));
        char library[256] = "";
        {
            ImportHook<decltype(&HeapAlloc)> heapHook{ImportSlot_HeapAlloc, RecordingHeapAlloc};
            CountedHeapAlloc = heapHook.Original();
            LargestBlock = 0;
            ReadFileString(module.get(), number, library, sizeof(library) - 1);
        }
        EXPECT_NE(std::string(plain), "") << number;
        EXPECT_EQ(std::string(library), std::string(plain)) << number;
        EXPECT_LE(LargestBlock, attributes.nFileSizeLow) << "entry " << number << ": a copy of " << LargestBlock
                                                         << " bytes of a file of " << attributes.nFileSizeLow;
    }
}

// ---- Only a private copy reaches the system ------------------------------

// Where the bytes handed to a system call lay when it was called.
struct Handover {
    const char* function;
    uintptr_t address;
    DWORD type;  // MEM_IMAGE, MEM_PRIVATE, ...
};
std::vector<Handover> Handovers;

void Record(const char* function, const void* bytes)
{
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(bytes, &info, sizeof(info));
    Handovers.push_back({function, reinterpret_cast<uintptr_t>(bytes), info.Type});
}

TEST_F(NamedFileFindingTest, OnlyAPrivateCopyOfEachResourceReachesTheSystemAndIsFreedAfter)
{
    CallRecorder recorder;
    recorder.Before<&ImportSlot_LoadMenuIndirectA>([](const MENUTEMPLATEA* menu) { Record("LoadMenuIndirectA", menu); });
    recorder.Before<&ImportSlot_LookupIconIdFromDirectoryEx>(
        [](PBYTE directory, BOOL, int, int, UINT) { Record("LookupIconIdFromDirectoryEx", directory); });
    recorder.Before<&ImportSlot_CreateIconFromResourceEx>(
        [](PBYTE bits, DWORD, BOOL, DWORD, int, int, UINT) { Record("CreateIconFromResourceEx", bits); });
    recorder.Before<&ImportSlot_CreateDIBitmap>(
        [](HDC, const BITMAPINFOHEADER* header, DWORD, const void* bits, const BITMAPINFO*, UINT) {
            Record("CreateDIBitmap header", header);
            Record("CreateDIBitmap bits", bits);
        });
    recorder.Before<&ImportSlot_SetDIBits>(
        [](HDC, HBITMAP, UINT, UINT, const void* bits, const BITMAPINFO* info, UINT) {
            Record("SetDIBits info", info);
            Record("SetDIBits bits", bits);
        });
    recorder.Before<&ImportSlot_WideCharToMultiByte>(
        [](UINT, DWORD, LPCWCH text, int, LPSTR, int, LPCCH, LPBOOL) { Record("WideCharToMultiByte", text); });

    const std::string variants = FixturePath("variants.dll");
    struct Load {
        const std::string& file;
        Probe probe;
    };
    // Every kind, an extended menu, and a monochrome bitmap (made with
    // SetDIBits) beside a colour one.
    const Load loads[] = {
        {fileA_, {LoadedKind::Menu, 1, ""}},       {variants, {LoadedKind::Menu, 1, ""}},
        {fileA_, {LoadedKind::Icon, 1, ""}},       {fileA_, {LoadedKind::Cursor, -1, "POINTER"}},
        {fileA_, {LoadedKind::Bitmap, 1, ""}},     {variants, {LoadedKind::Bitmap, 102, ""}},
        {fileA_, {LoadedKind::String, 1, nullptr}},
    };
    const std::vector<HeapBlock> before = BusyBlocks(MainHeap);
    Handovers.clear();
    for (const Load& load : loads) {
        const size_t from = Handovers.size();
        EXPECT_NE(LibraryDescription(load.file, load.probe.kind, load.probe.number, load.probe.name), "none")
            << DescribeProbe(load.probe);
        EXPECT_GT(Handovers.size(), from) << DescribeProbe(load.probe) << " handed nothing to the system";
    }
    for (const Handover& h : Handovers) {
        EXPECT_EQ(h.type, static_cast<DWORD>(MEM_PRIVATE)) << h.function << " was given 0x" << std::hex << h.address
                                                           << " in memory of type 0x" << h.type;
    }
    for (const Handover& h : Handovers) {
        const std::string function = h.function;
        if (function == "LoadMenuIndirectA" || function == "LookupIconIdFromDirectoryEx") {
            EXPECT_EQ(h.address % 4, 0u) << h.function << " was given 0x" << std::hex << h.address;
        }
    }
    EXPECT_EQ(BusyBlocks(MainHeap), before) << "blocks of the main heap left behind";
}

// ---- A view laid out by hand ----------------------------------------------

// The menu's bytes start in the middle of a page at the end of the first
// allocation and end just behind it: 16 bytes into the page behind, less
// than the start's offset in its page.
constexpr uint32_t STRADDLING_RVA = VIEW_SPAN - VIEW_PAGE / 2;
constexpr uint32_t STRADDLING_SIZE = VIEW_PAGE / 2 + 16;

TEST_F(NamedFileFindingTest, TheViewIsReadOnlyWhereEveryRegionOfTheRangeIsItsOwnAndReadable)
{
    struct ViewCase {
        const char* name;
        bool twoAllocations;
        DWORD behind;  // the protection of the page behind the first allocation's end
        bool loads;
    };
    const ViewCase cases[] = {
        {"one allocation, readable throughout", false, PAGE_READONLY, true},
        {"a page without access right behind the first region", false, PAGE_NOACCESS, false},
        {"a guard page right behind the first region", false, PAGE_READONLY | PAGE_GUARD, false},
        {"another allocation right behind the view's", true, PAGE_READONLY, false},
    };
    for (const ViewCase& c : cases) {
        HandMadeView view({TYPE_MENU, 1, STRADDLING_RVA, OneItemMenu(STRADDLING_SIZE)}, SCN_READ,
                          c.twoAllocations);
        ASSERT_TRUE(view.Made()) << c.name;
        ASSERT_TRUE(view.Protect(VIEW_SPAN, VIEW_PAGE, c.behind)) << c.name;
        const LoadResult read = ReadFileResource(view.Module(), MENU_KIND, MAKEINTRESOURCEA(1), 0, 0);
        UniqueMenu menu(static_cast<HMENU>(read.handle));
        const DWORD error = read.reason;
        EXPECT_EQ(menu.get() != nullptr, c.loads) << c.name << ", last error " << error;
        if (!c.loads) {
            EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_DATA)) << c.name;
        }
        // The guard stays: the layer never touched the page.
        if (c.behind & PAGE_GUARD) {
            MEMORY_BASIC_INFORMATION info{};
            VirtualQuery(view.At(VIEW_SPAN), &info, sizeof(info));
            EXPECT_EQ(info.Protect, c.behind) << c.name;
        }
    }
}

// An image kept as a file held open keeps it; forgotten with the holder.
class KeptImage {
public:
    explicit KeptImage(HMODULE module) : module_(module) { KeepFileImage(module); }
    ~KeptImage() { ForgetFileImage(module_); }
    KeptImage(const KeptImage&) = delete;
    KeptImage& operator=(const KeptImage&) = delete;

private:
    HMODULE module_;
};

std::string HeldMenu(HMODULE module)
{
    const LoadResult read = ReadFileResource(module, MENU_KIND, MAKEINTRESOURCEA(1), 0, 0);
    UniqueMenu menu(static_cast<HMENU>(read.handle));
    return menu ? "items " + std::to_string(GetMenuItemCount(menu.get())) : "none, reason " + std::to_string(read.reason);
}

// A page of a held file that faults when read, as one cut short from
// outside does, gives nothing that time; the image read then is not kept,
// so that the file, whole again, loads; and what a load read of it is kept,
// whatever becomes of the view. A kept image once held the zeros that
// stood for the faulting page, and the file never loaded again.
TEST_F(NamedFileFindingTest, AHeldFileCutShortWhileItLoadsLoadsAgainOnceWholeAndKeepsWhatItRead)
{
    constexpr uint32_t MENU_RVA = 0x4000;  // a page the opening does not read
    HandMadeView view({TYPE_MENU, 1, MENU_RVA, OneItemMenu(12)}, SCN_READ, false);
    ASSERT_TRUE(view.Made());
    KeptImage kept(view.Module());
    ASSERT_TRUE(view.Protect(MENU_RVA, VIEW_PAGE, PAGE_NOACCESS));
    EXPECT_EQ(HeldMenu(view.Module()), "none, reason " + std::to_string(ERROR_INVALID_DATA)) << "cut short";
    ASSERT_TRUE(view.Protect(MENU_RVA, VIEW_PAGE, PAGE_READONLY));
    EXPECT_EQ(HeldMenu(view.Module()), "items 1") << "whole again";
    ASSERT_TRUE(view.Protect(MENU_RVA, VIEW_PAGE, PAGE_NOACCESS));
    EXPECT_EQ(HeldMenu(view.Module()), "items 1") << "cut short after it was read";
    ASSERT_TRUE(view.Protect(MENU_RVA, VIEW_PAGE, PAGE_READONLY));
}

// The system maps a resource section marked write-only copy-on-write, and
// one marked execute-only executable: both readable, and the plain calls
// load from them.
TEST_F(NamedFileFindingTest, AResourceSectionOfWriteOrExecuteAccessAloneLoadsAsThroughThePlainCalls)
{
    struct FlagCase {
        const char* file;
        DWORD mapped;
    };
    const FlagCase cases[] = {
        {"damaged_resource-write-only", PAGE_WRITECOPY},
        {"damaged_resource-execute-only", PAGE_EXECUTE},
    };
    for (const FlagCase& c : cases) {
        const std::string file = FixturePath((std::string(c.file) + ".dll").c_str());
        const PeLayout layout = LayoutOf(file);
        {
            UniqueModule mapped(MapResourceFile(file.c_str()));
            ASSERT_TRUE(mapped) << file;
            MEMORY_BASIC_INFORMATION info{};
            VirtualQuery(static_cast<const uint8_t*>(ViewBase(mapped.get())) + layout.resourceRva, &info, sizeof(info));
            EXPECT_EQ(info.Protect, c.mapped) << file << ": the resource section as mapped";
        }
        ExpectEveryProbeAsThePlainCalls(file);
    }
}

// An extended template of two items laid out for an address of 2 modulo
// 4, as a linker leaves one at such an RVA: the second item follows the
// first one's text at once, a 4-aligned address only there.
std::vector<uint8_t> ExtendedMenuForTwoModuloFour()
{
    std::vector<uint8_t> menu = {1, 0, 4, 0, 0, 0, 0, 0};
    const auto put = [&menu](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) menu.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    for (const char* text : {"A", "B"}) {
        put(0, 4);
        put(0, 4);
        put(text[0] == 'A' ? 0x66 : 0x67, 4);
        put(text[0] == 'A' ? 0 : MENU_END_FLAG, 2);
        put(static_cast<uint8_t>(text[0]), 2);
        put(0, 2);
    }
    return menu;
}

// A 4 x 2 bitmap of 1 bit a pixel: a header of `headerSize` bytes, the
// colour table given (0xAARRGGBB quads, AA the reserved byte), rows of
// alternating pixels.
std::vector<uint8_t> OneBitBitmap(uint32_t headerSize, const std::vector<uint32_t>& table, int32_t width = 4)
{
    std::vector<uint8_t> dib(headerSize, 0);
    const auto put = [&dib](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) dib[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    };
    put(0, headerSize, 4);
    put(4, static_cast<uint32_t>(width), 4);
    put(8, 2, 4);
    put(12, 1, 2);
    put(14, 1, 2);
    put(32, static_cast<uint32_t>(table.size()), 4);
    for (uint32_t quad : table)
        for (int i = 0; i < 4; ++i) dib.push_back(static_cast<uint8_t>(quad >> (8 * i)));
    const size_t row = (static_cast<size_t>(width) + 31) / 32 * 4;
    for (size_t i = 0; i < 2 * row; ++i) dib.push_back(0xA5);
    return dib;
}

// A V4 header whose mask fields (where the system's loader reads the two
// colours) read as black and white, its table two greys.
std::vector<uint8_t> V4MasksBlackAndWhite()
{
    std::vector<uint8_t> dib = OneBitBitmap(108, {0x404040, 0x808080});
    for (size_t i = 44; i < 47; ++i) dib[i] = 0xFF;
    return dib;
}

// The same in a file: menu 1 of the seed (and any other long enough) an
// extended one 2 bytes on.
TEST_F(NamedFileFindingTest, ExtendedMenusAtTwoModuloFourLoadAsThroughThePlainCalls)
{
    const std::string file = FixturePath("damaged_menu-extended-shifted.dll");
    for (const Probe& p : SEED_PROBES) {
        if (p.kind != LoadedKind::Menu) continue;
        const std::string plain = PlainDescription(file, p.kind, p.number, p.name);
        if (p.number == 1) {
            EXPECT_NE(plain.find("\"X\" 1536"), std::string::npos) << "menu 1 rewritten: " << plain;
        }
        EXPECT_EQ(LibraryDescription(file, p.kind, p.number, p.name), plain) << DescribeProbe(p);
    }
}

// Resources of a view made by hand, through the library and through the
// plain calls over the same view (LoadMenuA and LoadBitmapA find a resource
// in any image a handle names): alike, and loaded where `loads` says.
TEST_F(NamedFileFindingTest, HandMadeResourcesLoadAsThroughThePlainCalls)
{
    struct HandMadeCase {
        const char* name;
        ViewResource resource;
        LoadedKind kind;
        LPCSTR lookup;
        bool loads;
    };
    const HandMadeCase cases[] = {
        // The system aligns an extended menu's items to their addresses.
        {"extended menu at an RVA of 2 modulo 4", {TYPE_MENU, 1, 0x2002, ExtendedMenuForTwoModuloFour()},
         LoadedKind::Menu, MAKEINTRESOURCEA(1), true},
        {"extended menu at an RVA of 6 modulo 8", {TYPE_MENU, 1, 0x2006, ExtendedMenuForTwoModuloFour()},
         LoadedKind::Menu, MAKEINTRESOURCEA(1), true},
        // LoadMenuA's lookup skips bytes of 0x80 and up before the number;
        // LoadBitmapA's, over the name in Unicode, does not.
        {"menu \"#\\xA05\"", {TYPE_MENU, 5, 0x2000, OneItemMenu(12)}, LoadedKind::Menu, "#\xA0" "5", true},
        {"bitmap \"#\\xA05\"", {TYPE_BITMAP, 5, 0x2000, OneBitBitmap(40, {0, 0xFFFFFF})}, LoadedKind::Bitmap,
         "#\xA0" "5", false},
        // The monochrome decision of the system's loader.
        {"black and white", {TYPE_BITMAP, 1, 0x2000, OneBitBitmap(40, {0, 0xFFFFFF})}, LoadedKind::Bitmap,
         MAKEINTRESOURCEA(1), true},
        {"black and white, the reserved bytes 0xFF",
         {TYPE_BITMAP, 1, 0x2000, OneBitBitmap(40, {0xFF000000, 0xFFFFFFFF})}, LoadedKind::Bitmap,
         MAKEINTRESOURCEA(1), true},
        {"a V4 header whose masks read as black and white", {TYPE_BITMAP, 1, 0x2000, V4MasksBlackAndWhite()},
         LoadedKind::Bitmap, MAKEINTRESOURCEA(1), true},
        // A language entry of the wrong kind is passed over for the next.
        {"the neutral language leading to a directory, English behind it",
         {TYPE_MENU, 1, 0x2000, OneItemMenu(12), L"", true}, LoadedKind::Menu, MAKEINTRESOURCEA(1), true},
        // The system's bitmap loader refuses a side above 65535.
        {"70000 x 2", {TYPE_BITMAP, 1, 0x2000, OneBitBitmap(40, {0, 0xFFFFFF}, 70000)}, LoadedKind::Bitmap,
         MAKEINTRESOURCEA(1), false},
    };
    for (const HandMadeCase& c : cases) {
        HandMadeView view(c.resource, SCN_READ, false);
        ASSERT_TRUE(view.Made()) << c.name;
        std::string library;
        std::string plain;
        if (c.kind == LoadedKind::Menu) {
            UniqueMenu mine(static_cast<HMENU>(ReadFileResource(view.Module(), MENU_KIND, c.lookup, 0, 0).handle));
            UniqueMenu system(LoadMenuA(view.Module(), c.lookup));
            library = mine ? DescribeMenu(mine.get()) : "none";
            plain = system ? DescribeMenu(system.get()) : "none";
        } else {
            const auto mine = static_cast<HBITMAP>(ReadFileResource(view.Module(), BITMAP_KIND, c.lookup, 0, 0).handle);
            const HBITMAP system = LoadBitmapA(view.Module(), c.lookup);
            library = DescribeBitmap(mine);
            plain = DescribeBitmap(system);
            if (mine) DeleteObject(mine);
            if (system) DeleteObject(system);
        }
        EXPECT_EQ(library, plain) << c.name;
        EXPECT_EQ(library != "none", c.loads) << c.name << ": " << library;
    }
}

// ---- The reason of a failure ----------------------------------------------

decltype(&HeapAlloc) RealHeapAlloc;

LPVOID WINAPI MainHeapWithoutRoom(HANDLE heap, DWORD flags, SIZE_T size)
{
    if (heap == MainHeap) return nullptr;
    return RealHeapAlloc(heap, flags, size);
}

// A read of the layer itself: whether it gave something (released), and
// the reason it gives.
struct LayerRead {
    bool gave;
    DWORD reason;
};

LayerRead LayerLoad(HMODULE module, const Probe& p, int32_t width = 0, int32_t height = 0)
{
    const LPCSTR name = p.number >= 0 ? MAKEINTRESOURCEA(p.number) : p.name;
    LoadResult read = {nullptr, ERROR_SUCCESS};
    switch (p.kind) {
    case LoadedKind::Menu: read = ReadFileResource(module, MENU_KIND, name, width, height); break;
    case LoadedKind::Icon: read = ReadFileResource(module, ICON_KIND, name, width, height); break;
    case LoadedKind::Cursor: read = ReadFileResource(module, CURSOR_KIND, name, width, height); break;
    case LoadedKind::Bitmap: read = ReadFileResource(module, BITMAP_KIND, name, width, height); break;
    case LoadedKind::String: {
        char text[101];
        const StringRead entry = ReadFileString(module, static_cast<uint32_t>(p.number), text, 100);
        return {entry.length != 0, entry.reason};
    }
    }
    if (read.handle) LoaderOf(p.kind).destroy(read.handle);
    return {read.handle != nullptr, read.reason};
}

TEST_F(NamedFileFindingTest, EveryFailureLeavesItsReasonInTheLastError)
{
    struct Failure {
        const char* file;
        Probe probe;
        DWORD error;
        int32_t width = 0;
    };
    const Failure failures[] = {
        {"fixture_a", {LoadedKind::Menu, 7, ""}, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"fixture_a", {LoadedKind::Icon, -1, "NOSUCH"}, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"fixture_a", {LoadedKind::Icon, -1, "#70000"}, ERROR_RESOURCE_NAME_NOT_FOUND},
        // An empty entry of an existing block, an entry of no block, a
        // number above the identifiers.
        {"fixture_a", {LoadedKind::String, 3, nullptr}, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"fixture_a", {LoadedKind::String, 1000, nullptr}, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"fixture_a", {LoadedKind::String, 70000, nullptr}, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"small_file-align-4k", {LoadedKind::Icon, 1, ""}, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"small_file-align-4k", {LoadedKind::String, 1, nullptr}, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"damaged_language-directory-empty", {LoadedKind::Menu, 1, ""}, ERROR_RESOURCE_LANG_NOT_FOUND},
        {"damaged_directories-two", {LoadedKind::Menu, 1, ""}, ERROR_RESOURCE_DATA_NOT_FOUND},
        {"damaged_directories-two", {LoadedKind::String, 1, nullptr}, ERROR_RESOURCE_DATA_NOT_FOUND},
        // Directories, data entries and resources that fail the checks.
        {"damaged_name-length-past-directory", {LoadedKind::Icon, -1, "PICTURE"}, ERROR_INVALID_DATA},
        {"damaged_name-entry-is-data", {LoadedKind::Menu, 1, ""}, ERROR_INVALID_DATA},
        // Each language passed over as the system passes it over: none left.
        {"damaged_language-entry-is-directory", {LoadedKind::Menu, -1, "BAUM"}, ERROR_RESOURCE_LANG_NOT_FOUND},
        // The loop leads back to the root: at the language level only
        // directories, passed over.
        {"damaged_directory-loop", {LoadedKind::Menu, 1, ""}, ERROR_RESOURCE_LANG_NOT_FOUND},
        {"damaged_data-outside-image", {LoadedKind::Bitmap, 1, ""}, ERROR_INVALID_DATA},
        {"small_no-read-far-root-string", {LoadedKind::String, 1, nullptr}, ERROR_INVALID_DATA},
        {"damaged_menu-never-ends", {LoadedKind::Menu, 1, ""}, ERROR_INVALID_DATA},
        {"damaged_string-past-block", {LoadedKind::String, 1, nullptr}, ERROR_INVALID_DATA},
        {"damaged_icon-width-0", {LoadedKind::Icon, 1, ""}, ERROR_INVALID_DATA},
        {"damaged_icon-height-1", {LoadedKind::Cursor, 1, ""}, ERROR_INVALID_DATA},
        {"damaged_rle8-huge", {LoadedKind::Bitmap, 1, ""}, ERROR_INVALID_DATA},
        // A group that names members the file lacks: the group fails, not
        // the member's lookup.
        {"damaged_group-member-missing", {LoadedKind::Icon, 1, ""}, ERROR_INVALID_DATA},
        {"damaged_group-member-missing", {LoadedKind::Cursor, 1, ""}, ERROR_INVALID_DATA},
        {"fixture_a", {LoadedKind::Icon, 1, ""}, ERROR_INVALID_PARAMETER, -1},
    };
    for (const Failure& f : failures) {
        const std::string file = FixturePath((std::string(f.file) + ".dll").c_str());
        UniqueModule module(MapResourceFile(file.c_str()));
        ASSERT_TRUE(module) << file;
        const LayerRead read = LayerLoad(module.get(), f.probe, f.width, f.width);
        EXPECT_FALSE(read.gave) << f.file << ": " << DescribeProbe(f.probe);
        EXPECT_EQ(read.reason, f.error) << f.file << ": " << DescribeProbe(f.probe);
    }

    // No room for the copy.
    ImportHook<decltype(&HeapAlloc)> heapHook{ImportSlot_HeapAlloc, MainHeapWithoutRoom};
    RealHeapAlloc = heapHook.Original();
    UniqueModule module(MapResourceFile(fileA_.c_str()));
    for (const Probe& p : SEED_PROBES) {
        const LayerRead read = LayerLoad(module.get(), p);
        EXPECT_FALSE(read.gave) << DescribeProbe(p);
        EXPECT_EQ(read.reason, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY)) << DescribeProbe(p);
    }
}

decltype(&GetDC) RealGetDC;

HDC WINAPI NoScreenDC(HWND window)
{
    if (!window) {
        SetLastError(0);
        return nullptr;
    }
    return RealGetDC(window);
}

// Without the screen's DC a bitmap would be made monochrome, whatever its
// colours: none is made, for a reason.
TEST_F(NamedFileFindingTest, ABitmapWithoutTheScreensDcIsNoneWithItsReason)
{
    ImportHook<decltype(&GetDC)> hook{ImportSlot_GetDC, NoScreenDC};
    RealGetDC = hook.Original();
    UniqueModule module(MapResourceFile(fileA_.c_str()));
    ASSERT_TRUE(module);
    int bitmaps = 0;
    for (const Probe& p : SEED_PROBES) {
        if (p.kind != LoadedKind::Bitmap) continue;
        ++bitmaps;
        const LayerRead read = LayerLoad(module.get(), p);
        EXPECT_FALSE(read.gave) << DescribeProbe(p);
        EXPECT_EQ(read.reason, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY)) << DescribeProbe(p);
    }
    EXPECT_GT(bitmaps, 0) << "bitmap probes of the seed";
}

// ---- Icons and cursors at a size ------------------------------------------

SIZE IconSize(HICON icon)
{
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return {0, 0};
    BITMAP mask{};
    GetObjectA(info.hbmMask, sizeof(mask), &mask);
    const SIZE size = {mask.bmWidth, info.hbmColor ? mask.bmHeight : mask.bmHeight / 2};
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return size;
}

// At 0 x 0 the member of the system's size as LR_DEFAULTSIZE gives it; at
// any other size the member LoadImageA picks for it, made at that size,
// with the same pixels.
TEST_F(NamedFileFindingTest, IconsAndCursorsAtASizeAreTheMembersThePlainCallPicksMadeAtThatSize)
{
    struct Sized {
        const char* file;
        bool icon;
        int32_t width;
        int32_t height;
        SIZE expected;
    };
    // sizes.ico holds 16 x 16, 32 x 32 and 48 x 48; the fixture cursor is
    // 32 x 32; the rare form's icon has a 12-byte header.
    const Sized cases[] = {
        {"variants", true, 0, 0, {32, 32}},   {"variants", true, 16, 16, {16, 16}}, {"variants", true, 32, 32, {32, 32}},
        {"variants", true, 48, 48, {48, 48}}, {"variants", true, 24, 24, {24, 24}}, {"variants", true, 20, 40, {20, 40}},
        {"fixture_a", false, 0, 0, {32, 32}}, {"fixture_a", false, 16, 16, {16, 16}},
        {"fixture_a", false, 48, 48, {48, 48}}, {"unusual", true, 16, 16, {16, 16}},
    };
    for (const Sized& c : cases) {
        const std::string what = std::string(c.file) + (c.icon ? " icon" : " cursor") + " at " +
                                 std::to_string(c.width) + " x " + std::to_string(c.height);
        UniqueModule module(MapResourceFile(FixturePath((std::string(c.file) + ".dll").c_str()).c_str()));
        ASSERT_TRUE(module) << what;
        const LPCSTR one = MAKEINTRESOURCEA(1);
        UniqueIcon ours(
            static_cast<HICON>(ReadFileResource(module.get(), c.icon ? ICON_KIND : CURSOR_KIND, one, c.width, c.height)
                                   .handle));
        UniqueIcon plain(static_cast<HICON>(LoadImageA(module.get(), one, c.icon ? IMAGE_ICON : IMAGE_CURSOR, c.width,
                                                       c.height, c.width || c.height ? 0 : LR_DEFAULTSIZE)));
        ASSERT_TRUE(plain) << what;
        const SIZE size = IconSize(ours.get());
        EXPECT_EQ(size.cx, c.expected.cx) << what;
        EXPECT_EQ(size.cy, c.expected.cy) << what;
        EXPECT_EQ(DescribeIcon(ours.get()), DescribeIcon(plain.get())) << what;
    }
}

}  // namespace
