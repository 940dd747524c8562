// What a program reads after each loader call: the thread's last error, 0
// when the call loaded, else the one reason for each kind of failure, the
// same with and without the report box. A table of situations through all
// five loaders and the two sized ones.
#include <cstdio>
#include <functional>
#include <memory>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "reslib/loader_module.h"
#include "tests/reslib/reslib_test.h"
#include "tests/support/import_slots.h"

using namespace vantrel;

namespace {

// The loaders as the table's columns: each gives true when it loaded
// something, which it releases again.
struct Column {
    const char* name;
    bool (*load)(int32_t number, const char* name, int32_t reportFlag, const char* fileName);
};

bool Released(LoadedKind kind, void* handle, bool owned)
{
    if (!handle) return false;
    if (kind == LoadedKind::Icon && owned) DestroyIcon(static_cast<HICON>(handle));
    if (kind == LoadedKind::Cursor && owned) DestroyCursor(static_cast<HCURSOR>(handle));
    ReleaseHandle(kind, handle);
    return true;
}

// Null and "" both mean the own module. LoadFull takes the answer as ownership: an icon or cursor
// from a named file is the caller's to destroy, one from the own module is not.
bool NamesAFile(const char* fileName)
{
    return fileName && *fileName;
}

template <LoadedKind Kind>
bool LoadFull(int32_t number, const char* name, int32_t reportFlag, const char* fileName)
{
    return Released(Kind, LoaderOf(Kind).full(number, name, reportFlag, fileName), NamesAFile(fileName));
}

// The name is dropped because a string is found by number alone; rows by name reach this column as
// number -1 and expect PARAMETER. An empty text counts as not loaded.
bool LoadString(int32_t number, const char*, int32_t reportFlag, const char* fileName)
{
    // The text goes into the shared work area; putting the cursor back keeps repeated calls from
    // using the area up.
    char* start = WorkCursor;
    const bool loaded = *LoadStringResource(start, number, 100, reportFlag, fileName) != '\0';
    WorkCursor = start;
    return loaded;
}

bool LoadIcon16(int32_t number, const char* name, int32_t reportFlag, const char* fileName)
{
    return Released(LoadedKind::Icon, LoadIconResource(number, name, reportFlag, fileName, 16, 16), true);
}

bool LoadCursor16(int32_t number, const char* name, int32_t reportFlag, const char* fileName)
{
    return Released(LoadedKind::Cursor, LoadCursorResource(number, name, reportFlag, fileName, 16, 16), true);
}

const Column COLUMNS[] = {
    {"menu", LoadFull<LoadedKind::Menu>},     {"icon", LoadFull<LoadedKind::Icon>},
    {"bitmap", LoadFull<LoadedKind::Bitmap>}, {"cursor", LoadFull<LoadedKind::Cursor>},
    {"string", LoadString},                      {"icon 16 x 16", LoadIcon16},
    {"cursor 16 x 16", LoadCursor16},
};
// Seven now. A new column needs a new value in every row of the table: a row left short is filled
// up with 0, which reads as LOADED.
constexpr size_t COLUMN_COUNT = sizeof(COLUMNS) / sizeof(COLUMNS[0]);

constexpr DWORD LOADED = ERROR_SUCCESS;
constexpr DWORD NO_TYPE = ERROR_RESOURCE_TYPE_NOT_FOUND;
constexpr DWORD NO_NAME = ERROR_RESOURCE_NAME_NOT_FOUND;
constexpr DWORD NO_LANGUAGE = ERROR_RESOURCE_LANG_NOT_FOUND;
constexpr DWORD PARAMETER = ERROR_INVALID_PARAMETER;
constexpr DWORD CHECKS = ERROR_INVALID_DATA;
constexpr DWORD NONE = 0xFFFFFFFF;  // the column is not asked

// Reasons are compared as text so that a failed check prints the constant's name. A code not
// listed prints as a number: a loader that leaves the stale 0xDEAD alone shows up as 57005.
std::string ReasonName(DWORD reason)
{
    switch (reason) {
    case ERROR_SUCCESS: return "0";
    case ERROR_FILE_NOT_FOUND: return "ERROR_FILE_NOT_FOUND";
    case ERROR_PATH_NOT_FOUND: return "ERROR_PATH_NOT_FOUND";
    case ERROR_BAD_EXE_FORMAT: return "ERROR_BAD_EXE_FORMAT";
    case ERROR_RESOURCE_TYPE_NOT_FOUND: return "ERROR_RESOURCE_TYPE_NOT_FOUND";
    case ERROR_RESOURCE_NAME_NOT_FOUND: return "ERROR_RESOURCE_NAME_NOT_FOUND";
    case ERROR_RESOURCE_LANG_NOT_FOUND: return "ERROR_RESOURCE_LANG_NOT_FOUND";
    case ERROR_INVALID_DATA: return "ERROR_INVALID_DATA";
    case ERROR_INVALID_PARAMETER: return "ERROR_INVALID_PARAMETER";
    case ERROR_NOT_ENOUGH_MEMORY: return "ERROR_NOT_ENOUGH_MEMORY";
    case ERROR_INVALID_THREAD_ID: return "ERROR_INVALID_THREAD_ID";
    default: return std::to_string(reason);
    }
}

// A copy of fixture_a.dll whose resources numbered 1 of the five kinds are
// there in no language: their language directories are emptied.
std::string FileWithoutLanguages(const std::string& source, const std::string& target)
{
    std::ifstream in(source, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reads past the end give 0 instead of failing. An unreadable source thus has 0 sections, root
    // stays 0, and the function ends with its message.
    auto dword = [&](size_t at) { return at + 4 <= bytes.size() ? *reinterpret_cast<const DWORD*>(&bytes[at]) : 0u; };
    auto word = [&](size_t at) { return at + 2 <= bytes.size() ? *reinterpret_cast<const WORD*>(&bytes[at]) : 0u; };
    const size_t nt = dword(offsetof(IMAGE_DOS_HEADER, e_lfanew));
    // The PE signature takes 4 bytes, then comes the file header, then the optional header.
    const size_t optional = nt + 4 + sizeof(IMAGE_FILE_HEADER);
    // The layout is that of a 32-bit image; in a 64-bit one the data directories start 16 bytes
    // later.
    const DWORD resourceRva = dword(optional + offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory) +
                                    IMAGE_DIRECTORY_ENTRY_RESOURCE * sizeof(IMAGE_DATA_DIRECTORY));
    const size_t sections = optional + word(nt + 4 + offsetof(IMAGE_FILE_HEADER, SizeOfOptionalHeader));
    size_t root = 0;
    for (WORD i = 0; i < word(nt + 4 + offsetof(IMAGE_FILE_HEADER, NumberOfSections)); ++i) {
        const size_t header = sections + i * sizeof(IMAGE_SECTION_HEADER);
        const DWORD start = dword(header + offsetof(IMAGE_SECTION_HEADER, VirtualAddress));
        // Turns the resource address into a file offset through the section that holds it. With an
        // address of 0x4010, a section start of 0x4000 and raw data at 0x1800, root is 0x1810.
        if (resourceRva >= start && resourceRva < start + dword(header + offsetof(IMAGE_SECTION_HEADER, SizeOfRawData)))
            root = resourceRva - start + dword(header + offsetof(IMAGE_SECTION_HEADER, PointerToRawData));
    }
    // Failures come back as a text in place of the path; the test that opens the file compares it
    // with the expected path and so prints the cause.
    if (!root) return "(no resource section in " + source + ")";
    // The entry with id `id` of the directory at `directory` (offsets from the root).
    auto entry = [&](size_t directory, WORD id) -> size_t {
        // A resource directory has a 16-byte header with the count of named entries at 12 and of
        // numbered ones at 14. The named ones come first, so the search by id starts behind them.
        const size_t named = word(root + directory + 12);
        const size_t numbered = word(root + directory + 14);
        for (size_t i = named; i < named + numbered; ++i) {
            const size_t at = root + directory + 16 + 8 * i;
            // The top bit of the offset only marks a subdirectory and is masked off; the rest
            // counts from the root.
            if (dword(at) == id) return dword(at + 4) & 0x7FFFFFFF;
        }
        // 0 can stand for "not found" because offset 0 is the root itself, which is no entry's
        // child.
        return 0;
    };
    for (WORD type : {4, 14, 2, 12, 6}) {  // menu, group icon, bitmap, group cursor, string
        const size_t names = entry(0, type);
        // Strings are stored in blocks of 16, and block 1 holds numbers 0 to 15, so id 1 is right
        // for string 1 as well.
        const size_t languages = names ? entry(names, 1) : 0;
        if (!languages) return "(no resource 1 of type " + std::to_string(type) + " in " + source + ")";
        // Both counts of the language directory become 0. The entries behind them stay where they
        // are, so no offset or size elsewhere in the file has to change.
        bytes[root + languages + 12] = bytes[root + languages + 13] = 0;
        bytes[root + languages + 14] = bytes[root + languages + 15] = 0;
    }
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out ? target : "(not written: " + target + ")";
}

std::string TemporaryPath(const char* name)
{
    char folder[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, folder);
    // GetTempPathA ends the folder with a backslash, so the name can follow directly.
    return std::string(folder) + name;
}

class LastErrorTest : public ReslibTest {
protected:
    // The copy is made anew for each test of this class, whether it reads the file or not, and
    // removed here.
    void TearDown() override
    {
        DeleteFileA(TemporaryPath("vantrel_no_languages.dll").c_str());
        ReslibTest::TearDown();
    }

    // Built while the fixture is constructed, before SetUp runs; fileA_ must therefore have its
    // value from the base class's construction.
    const std::string noLanguages_ = FileWithoutLanguages(fileA_, TemporaryPath("vantrel_no_languages.dll"));
    // One character over the limit, the shortest name that is too long.
    const std::string longName_ = std::string(MAX_RESOURCE_NAME_LENGTH + 1, 'N');
};

struct Situation {
    const char* what;
    std::string file;  // "" for the own module
    int32_t number;
    std::string name;
    DWORD expected[COLUMN_COUNT];  // menu, icon, bitmap, cursor, string, icon 16, cursor 16
};

// Runs each situation through each column, without and with the report box. Some rows depend on
// Windows: 32512 is the number of the system's default icon and arrow cursor, so those columns
// load while menu and string find no such name. 65536 is one above the largest number a resource
// can have.
TEST_F(LastErrorTest, EveryLoaderLeavesTheReasonOfItsResult)
{
    const std::string noFile = FixturePath("no_such_file.dll");
    const std::string noFolder = FixturePath("no_such_folder\\file.dll");
    const std::string notImage = FixturePath("not_pe.dll");
    const std::string empty = FixturePath("empty.dll");
    const std::string noTypes = FixturePath("no_types.dll");
    const DWORD F = ERROR_FILE_NOT_FOUND, P = ERROR_PATH_NOT_FOUND, X = ERROR_BAD_EXE_FORMAT;
    // The own module has one resource of each kind but bitmaps.
    const Situation situations[] = {
        {"own module, number 1", "", 1, "", {LOADED, LOADED, NO_TYPE, LOADED, LOADED, LOADED, LOADED}},
        {"own module, number 999", "", 999, "", {NO_NAME, NO_NAME, NO_TYPE, NO_NAME, NO_NAME, NO_NAME, NO_NAME}},
        {"own module, a name it lacks", "", -1, "NIX", {NO_NAME, NO_NAME, NO_TYPE, NO_NAME, PARAMETER, NO_NAME, NO_NAME}},
        {"own module, system number 32512", "", 32512, "", {NO_NAME, LOADED, NO_TYPE, LOADED, NO_NAME, LOADED, LOADED}},
        {"own module, system bitmap 32734", "", 32734, "", {NO_NAME, NO_NAME, LOADED, NO_NAME, NO_NAME, NO_NAME, NO_NAME}},
        {"own module, number 65536", "", 65536, "", {PARAMETER, PARAMETER, PARAMETER, PARAMETER, PARAMETER, PARAMETER, PARAMETER}},
        {"own module, a name too long", "", -1, longName_,
         {PARAMETER, PARAMETER, PARAMETER, PARAMETER, PARAMETER, PARAMETER, PARAMETER}},
        {"file, number 1", fileA_, 1, "", {LOADED, LOADED, LOADED, LOADED, LOADED, LOADED, LOADED}},
        {"file, by name", fileA_, -1, "PICTURE", {NO_NAME, LOADED, NO_NAME, NO_NAME, PARAMETER, LOADED, NO_NAME}},
        {"file, number 999", fileA_, 999, "", {NO_NAME, NO_NAME, NO_NAME, NO_NAME, NO_NAME, NO_NAME, NO_NAME}},
        {"file, string 3 of a block that holds 1 and 2", fileA_, 3, "", {NO_NAME, NO_NAME, NO_NAME, NO_NAME, NO_NAME, NO_NAME, NO_NAME}},
        {"file, number 65536", fileA_, 65536, "", {PARAMETER, PARAMETER, PARAMETER, PARAMETER, PARAMETER, PARAMETER, PARAMETER}},
        {"file, a name too long", fileA_, -1, longName_,
         {PARAMETER, PARAMETER, PARAMETER, PARAMETER, PARAMETER, PARAMETER, PARAMETER}},
        {"file that does not exist", noFile, 1, "", {F, F, F, F, F, F, F}},
        {"file in a folder that does not exist", noFolder, 1, "", {P, P, P, P, P, P, P}},
        {"file that is no executable image", notImage, 1, "", {X, X, X, X, X, X, X}},
        {"empty file", empty, 1, "", {X, X, X, X, X, X, X}},
        {"file without any of the kinds", noTypes, 1, "", {NO_TYPE, NO_TYPE, NO_TYPE, NO_TYPE, NO_TYPE, NO_TYPE, NO_TYPE}},
        {"file whose resources 1 are there in no language", noLanguages_, 1, "",
         {NO_LANGUAGE, NO_LANGUAGE, NO_LANGUAGE, NO_LANGUAGE, NO_LANGUAGE, NO_LANGUAGE, NO_LANGUAGE}},
        // A damage to one kind drops the other kinds from the file.
        {"file whose menus never end", FixturePath("damaged_menu-never-ends.dll"), 1, "",
         {CHECKS, NO_TYPE, NO_TYPE, NO_TYPE, NO_TYPE, NO_TYPE, NO_TYPE}},
        {"file whose icons and cursors are 0 wide", FixturePath("damaged_icon-width-0.dll"), 1, "",
         {NO_TYPE, CHECKS, NO_TYPE, CHECKS, NO_TYPE, CHECKS, CHECKS}},
        {"file whose bitmaps are too wide", FixturePath("damaged_bitmap-width-huge.dll"), 1, "",
         {NO_TYPE, NO_TYPE, CHECKS, NO_TYPE, NO_TYPE, NO_TYPE, NO_TYPE}},
        {"file whose first string runs past its block", FixturePath("damaged_string-past-block.dll"), 1, "",
         {NO_TYPE, NO_TYPE, NO_TYPE, NO_TYPE, CHECKS, NO_TYPE, NO_TYPE}},
    };
    // Must come before the table: if the copy failed, noLanguages_ holds a message instead of a
    // path, and its row would fail for a misleading reason.
    ASSERT_EQ(noLanguages_, TemporaryPath("vantrel_no_languages.dll"));

    size_t failures = 0;
    for (const Situation& s : situations) {
        for (size_t c = 0; c < COLUMN_COUNT; ++c) {
            if (s.expected[c] == NONE) continue;
            // Each call with a stale reason before it; the report box must not change the reason.
            for (int32_t report : {0, 1}) {
                // The stale value proves that a successful call sets 0 itself and does not just
                // leave the last error untouched.
                SetLastError(0xDEAD);
                const bool loaded = COLUMNS[c].load(s.number, s.name.c_str(), report, s.file.c_str());
                // Taken before the checks below can change it. The column has already released
                // what it loaded, so the release must leave the last error alone too.
                const DWORD seen = GetLastError();
                EXPECT_EQ(ReasonName(seen), ReasonName(s.expected[c]))
                    << s.what << ": " << COLUMNS[c].name << (report ? ", with the report box" : "");
                EXPECT_EQ(loaded, s.expected[c] == LOADED) << s.what << ": " << COLUMNS[c].name;
                // Counts the boxes to expect: a failed call without the report flag must show
                // none.
                if (report && !loaded) ++failures;
            }
        }
    }
    // One box for each failure with the report flag set, whatever the reason.
    EXPECT_EQ(TakeBoxes().size(), failures) << DescribeBoxes();
    // No file may stay open after the table, whether its loads succeeded or failed.
    EXPECT_EQ(Slot1(), nullptr);
}

// The short forms leave the reasons their full forms leave.
TEST_F(LastErrorTest, ShortFormsLeaveTheReasonsOfTheFullForms)
{
    struct Case {
        int32_t number;
        const char* name;
    };
    for (const Loader& loader : HandleLoaders()) {
        // One number that may load, one that is missing, a missing name and a number out of range.
        for (const Case& c : {Case{1, ""}, Case{999, ""}, Case{-1, "NIX"}, Case{65536, ""}}) {
            SetLastError(0xDEAD);
            // An empty file name makes the full form read the own module, which is where the short
            // form looks.
            void* full = loader.full(c.number, c.name, 0, EMPTY_TEXT);
            const DWORD fullReason = GetLastError();
            SetLastError(0xDEAD);
            void* own = loader.own(c.number, c.name, 0);
            EXPECT_EQ(ReasonName(GetLastError()), ReasonName(fullReason)) << loader.function << " " << c.number;
            // Only success is compared, since two loads of one resource may give different
            // handles.
            EXPECT_EQ(own != nullptr, full != nullptr) << loader.function << " " << c.number;
            ReleaseHandle(loader.kind, full);
            // When both calls gave the same handle it has been released above and must not be
            // released twice.
            if (own != full) ReleaseHandle(loader.kind, own);
        }
    }
    // Strings need a loop of their own because their loader takes no name and returns text, not a
    // handle.
    for (int32_t number : {1, 999, -1, 65536}) {
        char* start = WorkCursor;
        SetLastError(0xDEAD);
        LoadStringResource(start, number, 100, 0, EMPTY_TEXT);
        const DWORD fullReason = GetLastError();
        SetLastError(0xDEAD);
        LoadStringResource(start, number, 100, 0);
        EXPECT_EQ(ReasonName(GetLastError()), ReasonName(fullReason)) << "LoadStringResource " << number;
        WorkCursor = start;
    }
}

// A maximum length below 0 holds no character; sizes outside
// 0..MAX_IMAGE_SIDE name no image.
TEST_F(LastErrorTest, LengthsAndSizesOutsideTheirRangeAreInvalidParameters)
{
    for (const char* file : {EMPTY_TEXT, fileA_.c_str()}) {
        char* start = WorkCursor;
        SetLastError(0xDEAD);
        LoadStringResource(start, 1, -1, 0, file);
        EXPECT_EQ(ReasonName(GetLastError()), ReasonName(PARAMETER)) << "maximum length -1, file " << Quoted(file);
        WorkCursor = start;

        struct Size {
            int32_t width;
            int32_t height;
            DWORD expected;
        };
        for (const Size& size : {Size{-1, 16, PARAMETER}, Size{16, -1, PARAMETER}, Size{MAX_IMAGE_SIDE + 1, 16, PARAMETER},
                                 Size{16, MAX_IMAGE_SIDE + 1, PARAMETER}, Size{INT32_MIN, INT32_MAX, PARAMETER},
                                 Size{MAX_IMAGE_SIDE, MAX_IMAGE_SIDE, LOADED}, Size{0, 0, LOADED}}) {
            SetLastError(0xDEAD);
            OwnedIcon icon(LoadIconResource(1, "", 0, file, size.width, size.height));
            EXPECT_EQ(ReasonName(GetLastError()), ReasonName(size.expected))
                << "icon at " << size.width << " x " << size.height << ", file " << Quoted(file);
            EXPECT_EQ(icon.get() != nullptr, size.expected == LOADED) << size.width << " x " << size.height;
            SetLastError(0xDEAD);
            HCURSOR cursor = LoadCursorResource(1, "", 0, file, size.width, size.height);
            EXPECT_EQ(ReasonName(GetLastError()), ReasonName(size.expected))
                << "cursor at " << size.width << " x " << size.height << ", file " << Quoted(file);
            if (cursor) DestroyCursor(cursor);
        }
    }
}

// ---- The system short of memory -----------------------------------------------

// Each system call the loaders make refused, on the test's thread only, as
// the system refuses it when it is short: 0 with the shortage as its last
// error. The reason of the call is then that shortage, never a missing or
// damaged resource, and its report says so.
DWORD RefusingThread;
DWORD Refusal;

bool Refused()
{
    if (GetCurrentThreadId() != RefusingThread) return false;
    SetLastError(Refusal);
    return true;
}

decltype(&CreateIconFromResourceEx) RealCreateIcon;
decltype(&LookupIconIdFromDirectoryEx) RealLookupIconId;
decltype(&LoadMenuIndirectA) RealLoadMenuIndirect;
decltype(&CreateDIBitmap) RealCreateDIBitmap;
decltype(ImportSlot_LoadStringA) RealLoadStringA;
decltype(&LoadIconA) RealLoadIcon;
decltype(&WideCharToMultiByte) RealWideCharToMultiByte;
decltype(&MultiByteToWideChar) RealMultiByteToWideChar;
decltype(&VirtualQuery) RealVirtualQuery;

HICON WINAPI RefusingCreateIcon(PBYTE bits, DWORD size, BOOL icon, DWORD version, int cx, int cy, UINT flags)
{
    return Refused() ? nullptr : RealCreateIcon(bits, size, icon, version, cx, cy, flags);
}
int WINAPI RefusingLookupIconId(PBYTE directory, BOOL icon, int cx, int cy, UINT flags)
{
    return Refused() ? 0 : RealLookupIconId(directory, icon, cx, cy, flags);
}
HMENU WINAPI RefusingLoadMenuIndirect(const MENUTEMPLATEA* menu)
{
    return Refused() ? nullptr : RealLoadMenuIndirect(menu);
}
HBITMAP WINAPI RefusingCreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                                      const BITMAPINFO* info, UINT usage)
{
    return Refused() ? nullptr : RealCreateDIBitmap(dc, header, init, bits, info, usage);
}
// A refused LoadStringA writes nothing at all.
int WINAPI RefusingLoadStringA(HINSTANCE instance, UINT number, LPSTR buffer, int length)
{
    return Refused() ? 0 : RealLoadStringA(instance, number, buffer, length);
}
HICON WINAPI RefusingLoadIcon(HINSTANCE instance, LPCSTR name)
{
    return Refused() ? nullptr : RealLoadIcon(instance, name);
}
int WINAPI RefusingWideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH text, int length, LPSTR out, int room,
                                       LPCCH fallback, LPBOOL used)
{
    return Refused() ? 0 : RealWideCharToMultiByte(codePage, flags, text, length, out, room, fallback, used);
}
int WINAPI RefusingMultiByteToWideChar(UINT codePage, DWORD flags, LPCCH text, int length, LPWSTR out, int room)
{
    return Refused() ? 0 : RealMultiByteToWideChar(codePage, flags, text, length, out, room);
}
SIZE_T WINAPI RefusingVirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION info, SIZE_T size)
{
    return Refused() ? 0 : RealVirtualQuery(address, info, size);
}

// One hook for the life of one case.
struct AnyHook {
    virtual ~AnyHook() = default;
};
template <typename Function>
struct HookOf : AnyHook {
    HookOf(Function& slot, Function replacement, Function& real) : hook(slot, replacement) { real = hook.Original(); }
    ImportHook<Function> hook;
};
template <typename Function>
std::unique_ptr<AnyHook> Refuse(Function& slot, Function replacement, Function& real)
{
    return std::make_unique<HookOf<Function>>(slot, replacement, real);
}

TEST_F(LastErrorTest, ASystemShortOfMemoryIsToldAsSuchNeverAsAMissingResource)
{
    struct Case {
        const char* what;
        std::function<std::unique_ptr<AnyHook>()> hook;
        LoadedKind kind;
        bool fromFile;
        int32_t number;
        const char* name;
        DWORD refusal;
    };
    const Case cases[] = {
        {"CreateIconFromResourceEx", [] { return Refuse(ImportSlot_CreateIconFromResourceEx, RefusingCreateIcon, RealCreateIcon); },
         LoadedKind::Icon, true, 1, "", ERROR_NOT_ENOUGH_MEMORY},
        {"LookupIconIdFromDirectoryEx",
         [] { return Refuse(ImportSlot_LookupIconIdFromDirectoryEx, RefusingLookupIconId, RealLookupIconId); },
         LoadedKind::Cursor, true, 1, "", ERROR_OUTOFMEMORY},
        {"LoadMenuIndirectA", [] { return Refuse(ImportSlot_LoadMenuIndirectA, RefusingLoadMenuIndirect, RealLoadMenuIndirect); },
         LoadedKind::Menu, true, 1, "", ERROR_NOT_ENOUGH_MEMORY},
        {"CreateDIBitmap", [] { return Refuse(ImportSlot_CreateDIBitmap, RefusingCreateDIBitmap, RealCreateDIBitmap); },
         LoadedKind::Bitmap, true, 1, "", ERROR_NO_SYSTEM_RESOURCES},
        {"WideCharToMultiByte",
         [] { return Refuse(ImportSlot_WideCharToMultiByte, RefusingWideCharToMultiByte, RealWideCharToMultiByte); },
         LoadedKind::String, true, 1, "", ERROR_NOT_ENOUGH_MEMORY},
        {"MultiByteToWideChar of a name",
         [] { return Refuse(ImportSlot_MultiByteToWideChar, RefusingMultiByteToWideChar, RealMultiByteToWideChar); },
         LoadedKind::Icon, true, -1, "PICTURE", ERROR_NOT_ENOUGH_MEMORY},
        {"VirtualQuery", [] { return Refuse(ImportSlot_VirtualQuery, RefusingVirtualQuery, RealVirtualQuery); },
         LoadedKind::Menu, true, 1, "", ERROR_NOT_ENOUGH_MEMORY},
        {"LoadStringA", [] { return Refuse(ImportSlot_LoadStringA, RefusingLoadStringA, RealLoadStringA); },
         LoadedKind::String, false, 1, "", ERROR_NOT_ENOUGH_MEMORY},
        {"LoadIconA", [] { return Refuse(ImportSlot_LoadIconA, RefusingLoadIcon, RealLoadIcon); }, LoadedKind::Icon,
         false, 1, "", ERROR_OUTOFMEMORY},
    };
    RefusingThread = GetCurrentThreadId();
    for (const Case& c : cases) {
        const Loader& loader = LoaderOf(c.kind);
        const std::string file = c.fromFile ? fileA_ : "";
        const std::string what = std::string(c.what) + " refused with " + ReasonName(c.refusal) + ", " + loader.name +
                                 (c.fromFile ? " of a file" : " of the own module");
        for (int32_t report : {0, 1}) {
            Refusal = c.refusal;
            DWORD reason = 0;
            bool loaded = false;
            {
                const std::unique_ptr<AnyHook> hook = c.hook();
                SetLastError(0);
                loaded = c.kind == LoadedKind::String
                             ? LoadString(c.number, c.name, report, file.c_str())
                             : Released(c.kind, loader.full(c.number, c.name, report, file.c_str()), c.fromFile);
                reason = GetLastError();
            }
            EXPECT_FALSE(loaded) << what;
            EXPECT_EQ(ReasonName(reason), ReasonName(c.refusal)) << what << ", report " << report;
            EXPECT_EQ(Slot1(), nullptr) << what;
        }
        const std::string expected = (c.kind == LoadedKind::String ? std::string(MISSING_STRING_PREFIX)
                                                                   : std::string(loader.reportPrefix)) +
                                     (c.number >= 0 ? std::to_string(c.number) : c.name) + SHORTAGE_SUFFIX;
        const std::vector<BoxRecord> seen = TakeBoxes();
        const std::string described = DescribeBoxes();
        WatchBoxes(BoxWatchOptions{});
        ASSERT_EQ(seen.size(), 1u) << what << ": " << described;
        EXPECT_EQ(seen[0].caption, "Info") << what;
        EXPECT_EQ(seen[0].text, expected) << what;
        // Nothing is refused any more: the same call loads.
        EXPECT_TRUE(c.kind == LoadedKind::String ? LoadString(c.number, c.name, 0, file.c_str())
                                                 : Released(c.kind, loader.full(c.number, c.name, 0, file.c_str()),
                                                            c.fromFile))
            << what << ", once nothing is refused";
    }
}

}  // namespace
