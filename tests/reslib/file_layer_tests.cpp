// The Windows side of named files: the view's bytes tested exactly where
// they are read (a section without access, or hundreds of view regions,
// before the resources), each resource copied once and only the copy given
// to the system (a file changed from outside while it loads), the reason
// of a failure in the last error, and icons and cursors at a size.
#include <stdint.h>

#include <string>
#include <vector>

#include "reslib/file_resources.h"
#include "runtime/heaps.h"
#include "tests/reslib/reslib_test.h"
#include "tests/reslib/resource_descriptions.h"
#include "tests/support/format_facts.h"
#include "tests/support/handles.h"
#include "tests/support/heap_census.h"
#include "tests/support/import_slots.h"
#include "tests/support/pe_layout.h"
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

const void* ViewBase(HMODULE module)
{
    return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(module) & ~DATA_FILE_HANDLE_BITS);
}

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

decltype(&LoadMenuIndirectA) RealLoadMenuIndirect;
decltype(&LookupIconIdFromDirectoryEx) RealLookupIconId;
decltype(&CreateIconFromResourceEx) RealCreateIcon;
decltype(&CreateDIBitmap) RealCreateDIBitmap;
decltype(&SetDIBits) RealSetDIBits;
decltype(&WideCharToMultiByte) RealWideCharToMultiByte;

HMENU WINAPI RecordingLoadMenuIndirect(const MENUTEMPLATEA* menu)
{
    Record("LoadMenuIndirectA", menu);
    return RealLoadMenuIndirect(menu);
}

int WINAPI RecordingLookupIconId(PBYTE directory, BOOL icon, int cx, int cy, UINT flags)
{
    Record("LookupIconIdFromDirectoryEx", directory);
    return RealLookupIconId(directory, icon, cx, cy, flags);
}

HICON WINAPI RecordingCreateIcon(PBYTE bits, DWORD size, BOOL icon, DWORD version, int cx, int cy, UINT flags)
{
    Record("CreateIconFromResourceEx", bits);
    return RealCreateIcon(bits, size, icon, version, cx, cy, flags);
}

HBITMAP WINAPI RecordingCreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                                       const BITMAPINFO* info, UINT usage)
{
    Record("CreateDIBitmap header", header);
    Record("CreateDIBitmap bits", bits);
    return RealCreateDIBitmap(dc, header, init, bits, info, usage);
}

int WINAPI RecordingSetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
                              UINT usage)
{
    Record("SetDIBits info", info);
    Record("SetDIBits bits", bits);
    return RealSetDIBits(dc, bitmap, start, lines, bits, info, usage);
}

int WINAPI RecordingWideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH text, int length, LPSTR out, int room,
                                        LPCCH fallback, LPBOOL used)
{
    Record("WideCharToMultiByte", text);
    return RealWideCharToMultiByte(codePage, flags, text, length, out, room, fallback, used);
}

TEST_F(NamedFileFindingTest, OnlyAPrivateCopyOfEachResourceReachesTheSystemAndIsFreedAfter)
{
    ImportHook<decltype(&LoadMenuIndirectA)> menuHook{ImportSlot_LoadMenuIndirectA, RecordingLoadMenuIndirect};
    ImportHook<decltype(&LookupIconIdFromDirectoryEx)> lookupHook{ImportSlot_LookupIconIdFromDirectoryEx,
                                                                   RecordingLookupIconId};
    ImportHook<decltype(&CreateIconFromResourceEx)> iconHook{ImportSlot_CreateIconFromResourceEx, RecordingCreateIcon};
    ImportHook<decltype(&CreateDIBitmap)> bitmapHook{ImportSlot_CreateDIBitmap, RecordingCreateDIBitmap};
    ImportHook<decltype(&SetDIBits)> bitsHook{ImportSlot_SetDIBits, RecordingSetDIBits};
    ImportHook<decltype(&WideCharToMultiByte)> textHook{ImportSlot_WideCharToMultiByte, RecordingWideCharToMultiByte};
    RealLoadMenuIndirect = menuHook.Original();
    RealLookupIconId = lookupHook.Original();
    RealCreateIcon = iconHook.Original();
    RealCreateDIBitmap = bitmapHook.Original();
    RealSetDIBits = bitsHook.Original();
    RealWideCharToMultiByte = textHook.Original();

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

// ---- The reason of a failure ----------------------------------------------

decltype(&HeapAlloc) RealHeapAlloc;

LPVOID WINAPI MainHeapWithoutRoom(HANDLE heap, DWORD flags, SIZE_T size)
{
    if (heap == MainHeap) return nullptr;
    return RealHeapAlloc(heap, flags, size);
}

// A call of the layer itself; true when it gave something (released).
bool LayerLoad(HMODULE module, const Probe& p, int32_t width = 0, int32_t height = 0)
{
    const LPCSTR name = p.number >= 0 ? MAKEINTRESOURCEA(p.number) : p.name;
    void* handle = nullptr;
    switch (p.kind) {
    case LoadedKind::Menu: handle = LoadFileMenu(module, name); break;
    case LoadedKind::Icon: handle = LoadFileIcon(module, name, width, height); break;
    case LoadedKind::Cursor: handle = LoadFileCursor(module, name, width, height); break;
    case LoadedKind::Bitmap: handle = LoadFileBitmap(module, name); break;
    case LoadedKind::String: {
        char text[101];
        return LoadFileString(module, static_cast<uint32_t>(p.number), text, 100) != 0;
    }
    }
    if (handle) LoaderOf(p.kind).destroy(handle);
    return handle != nullptr;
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
        {"damaged_directory-loop", {LoadedKind::Menu, 1, ""}, ERROR_INVALID_DATA},
        {"damaged_name-length-past-directory", {LoadedKind::Icon, -1, "PICTURE"}, ERROR_INVALID_DATA},
        {"damaged_name-entry-is-data", {LoadedKind::Menu, 1, ""}, ERROR_INVALID_DATA},
        {"damaged_language-entry-is-directory", {LoadedKind::Menu, -1, "BAUM"}, ERROR_INVALID_DATA},
        {"damaged_data-outside-image", {LoadedKind::Bitmap, 1, ""}, ERROR_INVALID_DATA},
        {"small_no-read-far-root-string", {LoadedKind::String, 1, nullptr}, ERROR_INVALID_DATA},
        {"damaged_menu-never-ends", {LoadedKind::Menu, 1, ""}, ERROR_INVALID_DATA},
        {"damaged_string-past-block", {LoadedKind::String, 1, nullptr}, ERROR_INVALID_DATA},
        {"damaged_icon-width-0", {LoadedKind::Icon, 1, ""}, ERROR_INVALID_DATA},
        {"damaged_cursor-cut-4", {LoadedKind::Cursor, 1, ""}, ERROR_INVALID_DATA},
        {"damaged_rle8-huge", {LoadedKind::Bitmap, 1, ""}, ERROR_INVALID_DATA},
        {"fixture_a", {LoadedKind::Icon, 1, ""}, ERROR_INVALID_PARAMETER, -1},
    };
    for (const Failure& f : failures) {
        const std::string file = FixturePath((std::string(f.file) + ".dll").c_str());
        UniqueModule module(MapResourceFile(file.c_str()));
        ASSERT_TRUE(module) << file;
        SetLastError(0xDEADBEEF);
        EXPECT_FALSE(LayerLoad(module.get(), f.probe, f.width, f.width)) << f.file << ": " << DescribeProbe(f.probe);
        EXPECT_EQ(GetLastError(), f.error) << f.file << ": " << DescribeProbe(f.probe);
    }

    // No room for the copy.
    ImportHook<decltype(&HeapAlloc)> heapHook{ImportSlot_HeapAlloc, MainHeapWithoutRoom};
    RealHeapAlloc = heapHook.Original();
    UniqueModule module(MapResourceFile(fileA_.c_str()));
    for (const Probe& p : SEED_PROBES) {
        SetLastError(0xDEADBEEF);
        EXPECT_FALSE(LayerLoad(module.get(), p)) << DescribeProbe(p);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY)) << DescribeProbe(p);
    }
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
        UniqueIcon ours(c.icon ? LoadFileIcon(module.get(), one, c.width, c.height)
                               : LoadFileCursor(module.get(), one, c.width, c.height));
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
