// The loaders of menus, icons, bitmaps and cursors: own module and named
// files, numbers, names and system ranges, reports, slot 1, handles that
// outlive their file, and files that must not run or do not load.
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/reslib/reslib_test.h"
#include "tests/support/handles.h"
#include "tests/support/call_recorder.h"
#include "tests/support/import_slots.h"

using namespace vantrel;

namespace {

// The Windows loads the library asked for, with the instance it passed;
// for a named file, the system calls that built a handle from the file's
// bytes, and whether those lay in a private copy (not in the mapped image).
struct WindowsLoad {
    LoadedKind kind;
    // Null for a load from the system and also for a build from bytes, so a check for the system
    // must look at fromBytes too.
    HINSTANCE instance;
    bool byName;
    // Stays 0 for a load by name or from bytes; 0 is a real identifier only when both of those
    // flags are false.
    uintptr_t number;  // the identifier, when it was one
    std::string name;  // the name, when it was one
    bool fromBytes;    // built from bytes of a mapped file
    bool copied;       // ... given to the system in a private block
};
std::vector<WindowsLoad> Loads;
std::vector<HMODULE> Mapped;  // every file mapping the library made

void Record(LoadedKind kind, HINSTANCE instance, LPCSTR name)
{
    if (IS_INTRESOURCE(name)) {
        Loads.push_back({kind, instance, false, reinterpret_cast<uintptr_t>(name), {}, false, false});
    } else {
        Loads.push_back({kind, instance, true, 0, name, false, false});
    }
}

void RecordBytes(LoadedKind kind, const void* bytes)
{
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(bytes, &info, sizeof(info));
    Loads.push_back({kind, nullptr, false, 0, {}, true, info.Type == MEM_PRIVATE});
}

// The Windows loads and mappings of the test's own thread (the box watcher
// loads the system's icons too, on its own).
void RecordLoads(CallRecorder& recorder)
{
    recorder.Before<&ImportSlot_LoadIconA>([](HINSTANCE instance, LPCSTR name) {
        Record(LoadedKind::Icon, instance, name);
    });
    recorder.Before<&ImportSlot_LoadCursorA>([](HINSTANCE instance, LPCSTR name) {
        Record(LoadedKind::Cursor, instance, name);
    });
    recorder.Before<&ImportSlot_LoadBitmapA>([](HINSTANCE instance, LPCSTR name) {
        Record(LoadedKind::Bitmap, instance, name);
    });
    recorder.Before<&ImportSlot_LoadMenuA>([](HINSTANCE instance, LPCSTR name) {
        Record(LoadedKind::Menu, instance, name);
    });
    // Icons and cursors of a named file come unshared, through LoadImageA.
    recorder.Before<&ImportSlot_LoadImageA>([](HINSTANCE instance, LPCSTR name, UINT type, int, int, UINT) {
        if (type == IMAGE_ICON) Record(LoadedKind::Icon, instance, name);
        if (type == IMAGE_CURSOR) Record(LoadedKind::Cursor, instance, name);
        if (type == IMAGE_BITMAP) Record(LoadedKind::Bitmap, instance, name);
    });
    recorder.Before<&ImportSlot_CreateIconFromResourceEx>([](PBYTE bits, DWORD, BOOL icon, DWORD, int, int, UINT) {
        RecordBytes(icon ? LoadedKind::Icon : LoadedKind::Cursor, bits);
    });
    recorder.Before<&ImportSlot_LoadMenuIndirectA>([](const MENUTEMPLATEA* menu) {
        RecordBytes(LoadedKind::Menu, menu);
    });
    recorder.Before<&ImportSlot_CreateDIBitmap>(
        [](HDC, const BITMAPINFOHEADER*, DWORD, const void* bits, const BITMAPINFO*, UINT) {
            RecordBytes(LoadedKind::Bitmap, bits);
        });
    // A monochrome bitmap gets its bits this way.
    recorder.Before<&ImportSlot_SetDIBits>(
        [](HDC, HBITMAP, UINT, UINT, const void* bits, const BITMAPINFO*, UINT) {
            RecordBytes(LoadedKind::Bitmap, bits);
        });
    recorder.After<&ImportSlot_LoadLibraryExA>([](HMODULE module, LPCSTR, HANDLE, DWORD) {
        if (module) Mapped.push_back(module);
    });
}

// Callback for EnumResourceNamesA that picks out the first resource with a number. The last
// argument carries the address of the caller's uintptr_t, which keeps its start value if all
// resources have names.
BOOL CALLBACK FirstNumberedResource(HMODULE, LPCSTR, LPSTR name, LONG_PTR found)
{
    if (!IS_INTRESOURCE(name)) return TRUE;
    *reinterpret_cast<uintptr_t*>(found) = reinterpret_cast<uintptr_t>(name);
    // FALSE ends the enumeration, so a later number can't overwrite the first.
    return FALSE;
}

// What the system itself gives for a number of a system range.
void* SystemResource(LoadedKind kind, int32_t number)
{
    const LPCSTR id = MAKEINTRESOURCEA(number);
    switch (kind) {
    case LoadedKind::Icon: return Unrecorded<&ImportSlot_LoadIconA>()(nullptr, id);
    case LoadedKind::Cursor: return Unrecorded<&ImportSlot_LoadCursorA>()(nullptr, id);
    case LoadedKind::Bitmap: return Unrecorded<&ImportSlot_LoadBitmapA>()(nullptr, id);
    case LoadedKind::Menu:
    case LoadedKind::String: break;
    }
    return nullptr;
}

class ResourceLoaderTest : public ReslibTest {
protected:
    // The slots are hooked from construction on, and the start-up steps
    // already load through them (the window class's icon).
    ResourceLoaderTest() { RecordLoads(recorder_); }

    void SetUp() override
    {
        ReslibTest::SetUp();
        Loads.clear();
        Mapped.clear();
    }

    CallRecorder recorder_;
};

TEST_F(ResourceLoaderTest, OwnModuleGivesItsResourcesByNumberAndByName)
{
    HMODULE self = GetModuleHandleA(nullptr);
    HICON iconByNumber = LoadIconResource(1, EMPTY_TEXT, 0);
    HICON iconByName = LoadIconResource(-1, "icon_1", 0);
    EXPECT_NE(iconByNumber, nullptr);
    EXPECT_EQ(iconByNumber, Unrecorded<&ImportSlot_LoadIconA>()(self, MAKEINTRESOURCEA(1)));
    EXPECT_EQ(iconByName, Unrecorded<&ImportSlot_LoadIconA>()(self, "ICON_1"));
    EXPECT_NE(IconPixels(iconByNumber), IconPixels(iconByName));
    // A null file name is the own module too.
    EXPECT_EQ(LoadIconResource(1, EMPTY_TEXT, 0, nullptr), iconByNumber);

    OwnedBitmap bitmapByNumber(LoadBitmapResource(1, "", 0));
    OwnedBitmap bitmapByName(LoadBitmapResource(-1, "bitmap_1", 0));
    const SIZE size = BitmapSize(bitmapByNumber.get());
    EXPECT_EQ(size.cx, 64);
    EXPECT_EQ(size.cy, 64);
    EXPECT_NE(BitmapPixels(bitmapByNumber.get()),
              BitmapPixels(bitmapByName.get()));

    OwnedMenu menu(LoadMenuResource(-1, "menu_1", 0));
    ASSERT_TRUE(menu);
    EXPECT_EQ(GetMenuItemCount(menu.get()), 2);
    EXPECT_EQ(MenuItemText(menu.get(), 0), "Datei");
    EXPECT_EQ(MenuItemText(menu.get(), 1), "Bearbeiten");

    for (const WindowsLoad& load : Loads) EXPECT_EQ(load.instance, self);
    EXPECT_TRUE(Mapped.empty()) << "the own module needs no file";
}

TEST_F(ResourceLoaderTest, SystemRangesAtBothEndsComeFromTheSystem)
{
    struct Case {
        LoadedKind kind;
        int32_t number;
        bool system;
    };
    const Case cases[] = {
        {LoadedKind::Icon, 32511, false},   {LoadedKind::Icon, 32512, true},
        {LoadedKind::Icon, 32517, true},    {LoadedKind::Icon, 32518, false},
        {LoadedKind::Cursor, 32511, false}, {LoadedKind::Cursor, 32512, true},
        {LoadedKind::Cursor, 32516, true},  {LoadedKind::Cursor, 32517, false},
        {LoadedKind::Cursor, 32641, false}, {LoadedKind::Cursor, 32642, true},
        {LoadedKind::Cursor, 32646, true},  {LoadedKind::Cursor, 32647, false},
        {LoadedKind::Cursor, 32648, true},  {LoadedKind::Cursor, 32663, true},
        {LoadedKind::Cursor, 32664, false}, {LoadedKind::Bitmap, 32733, false},
        {LoadedKind::Bitmap, 32734, true},  {LoadedKind::Bitmap, 32767, true},
        {LoadedKind::Bitmap, 32768, false}, {LoadedKind::Menu, 32512, false},
    };
    // The fixture file has every one of these numbers, in its own colour.
    for (const Case& c : cases) {
        const Loader& loader = LoaderOf(c.kind);
        Loads.clear();
        void* handle = loader.full(c.number, EMPTY_TEXT, 0, fileA_.c_str());
        const std::string what = std::string(loader.name) + " " + std::to_string(c.number);
        ASSERT_EQ(Loads.size(), 1u) << what;
        if (c.system) {
            EXPECT_EQ(Loads[0].instance, nullptr) << what;
            EXPECT_FALSE(Loads[0].fromBytes) << what;
            void* expected = SystemResource(c.kind, c.number);
            if (c.kind == LoadedKind::Bitmap) {
                EXPECT_NE(handle, nullptr) << what;
                EXPECT_EQ(BitmapPixels(static_cast<HBITMAP>(handle)), BitmapPixels(static_cast<HBITMAP>(expected)))
                    << what;
                ReleaseHandle(c.kind, expected);
            } else {
                // Shared system images: the very handle the system gives (none for 32663 here).
                EXPECT_EQ(handle, expected) << what;
            }
        } else {
            EXPECT_TRUE(Loads[0].fromBytes) << what;
            EXPECT_TRUE(Loads[0].copied) << what << ": the system got the bytes in the mapped file";
            EXPECT_FALSE(Mapped.empty()) << what << ": no file was mapped";
            if (c.kind == LoadedKind::Menu) {
                EXPECT_EQ(MenuItemText(static_cast<HMENU>(handle), 0), "Eintrag A") << what;
            } else {
                EXPECT_EQ(PictureCentre(c.kind, handle), COLOUR_A_NUMBER) << what;
            }
        }
        ReleaseHandle(c.kind, handle);
    }
    // The own module takes its system numbers from the system as well.
    EXPECT_EQ(LoadIconResource(32512, EMPTY_TEXT, 0), Unrecorded<&ImportSlot_LoadIconA>()(nullptr, IDI_APPLICATION));
}

TEST_F(ResourceLoaderTest, NumberZeroIsANumberNotAName)
{
    HICON icon = LoadIconResource(0, "PICTURE", 0, fileA_.c_str());
    EXPECT_EQ(IconCentre(icon), COLOUR_A_NUMBER) << "the picture named PICTURE is green";
    OwnedMenu menu(LoadMenuResource(0, "BAUM", 0, fileA_.c_str()));
    EXPECT_EQ(MenuItemText(menu.get(), 0), "Null A");
    ASSERT_EQ(Loads.size(), 2u);
    for (const WindowsLoad& load : Loads) EXPECT_TRUE(load.fromBytes);
    // The own module is asked for identifier 0 (it has none).
    Loads.clear();
    EXPECT_EQ(LoadIconResource(0, "ICON_1", 0), nullptr);
    EXPECT_EQ(LoadMenuResource(0, "MENU_1", 0), nullptr);
    ASSERT_EQ(Loads.size(), 2u);
    for (const WindowsLoad& load : Loads) {
        EXPECT_FALSE(load.byName) << load.name;
        EXPECT_EQ(load.number, 0u);
    }
}

TEST_F(ResourceLoaderTest, NegativeNumbersSelectByNameWithoutRegardToCase)
{
    struct Case {
        LoadedKind kind;
        int32_t number;
        const char* name;
    };
    const Case cases[] = {
        {LoadedKind::Icon, -1, "picture"},
        {LoadedKind::Icon, INT32_MIN, "PiCtUrE"},
        {LoadedKind::Cursor, -7, "pointer"},
        {LoadedKind::Bitmap, -1, "image"},
        {LoadedKind::Menu, -1, "baum"},
    };
    for (const Case& c : cases) {
        const Loader& loader = LoaderOf(c.kind);
        void* handle = loader.full(c.number, c.name, 0, fileA_.c_str());
        const std::string what = std::string(loader.name) + " " + c.name;
        if (c.kind == LoadedKind::Menu) {
            EXPECT_EQ(MenuItemText(static_cast<HMENU>(handle), 0), "Baum A") << what;
        } else {
            EXPECT_EQ(PictureCentre(c.kind, handle), COLOUR_A_NAME) << what;
        }
        ASSERT_FALSE(Loads.empty());
        EXPECT_TRUE(Loads.back().fromBytes) << what;
        ReleaseHandle(c.kind, handle);
    }
    // The own module is asked for the name as the caller wrote it.
    const Case own[] = {
        {LoadedKind::Icon, -1, "icon_1"},
        {LoadedKind::Bitmap, INT32_MIN, "Bitmap_1"},
        {LoadedKind::Menu, -5, "menu_1"},
    };
    for (const Case& c : own) {
        const Loader& loader = LoaderOf(c.kind);
        void* handle = loader.own(c.number, c.name, 0);
        EXPECT_NE(handle, nullptr) << loader.name << " " << c.name;
        ASSERT_FALSE(Loads.empty());
        EXPECT_TRUE(Loads.back().byName) << c.name;
        EXPECT_EQ(Loads.back().name, c.name);
        ReleaseHandle(c.kind, handle);
    }
}

TEST_F(ResourceLoaderTest, MissingResourceReportsItsNumberOrName)
{
    struct Case {
        int32_t number;
        const char* name;
        const char* shown;  // in the report, between prefix and suffix
    };
    const Case cases[] = {
        {7, "", "7"},
        {0x7FFF, "ignored", "32767"},
        {-1, "fehlt", "fehlt"},
        {-3, "", ""},
        {-3, nullptr, ""},
    };
    std::vector<std::string> expected;
    for (const Loader& loader : HandleLoaders()) {
        for (const Case& c : cases) {
            if (loader.kind == LoadedKind::Bitmap && c.number == 0x7FFF) continue;  // a system bitmap
            for (const char* file : {EMPTY_TEXT, fileA_.c_str()}) {
                EXPECT_EQ(loader.full(c.number, c.name, 1, file), nullptr)
                    << loader.name << " " << c.number << " " << Quoted(c.name) << " " << file;
                expected.push_back(std::string(loader.reportPrefix) + c.shown + MISSING_RESOURCE_SUFFIX);
            }
        }
        // The short form reports alike.
        EXPECT_EQ(loader.own(7, "", 1), nullptr);
        expected.push_back(std::string(loader.reportPrefix) + "7" + MISSING_RESOURCE_SUFFIX);
    }
    // A negative number with a null name asks for the empty name, not for number 0.
    for (const WindowsLoad& load : Loads) {
        EXPECT_TRUE(load.byName || load.number != 0) << "a load of number 0";
    }

    const auto& seen = TakeBoxes();
    ASSERT_EQ(seen.size(), expected.size()) << DescribeBoxes();
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].caption, "Info") << i;
        EXPECT_EQ(seen[i].text, expected[i]) << i << ": " << PrintableBytes(seen[i].text);
        EXPECT_EQ(seen[i].icon, BoxIcon::Error) << i;
        EXPECT_TRUE(seen[i].dismissed) << i;
    }
    EXPECT_EQ(Slot1(), nullptr);
}

// Windows takes identifiers of 16 bits. Cut down to that, 65536 would become 0 and 70000 would
// become 4464, so a wrong resource could be loaded; the loaders must refuse such numbers
// themselves.
TEST_F(ResourceLoaderTest, NumbersAboveTheIdentifierRangeAreNeverHandedToWindows)
{
    std::vector<std::string> expected;
    for (const Loader& loader : HandleLoaders()) {
        for (int32_t number : {65536, 70000, INT32_MAX}) {
            EXPECT_EQ(loader.full(number, "picture", 1, fileA_.c_str()), nullptr) << loader.name << " " << number;
            expected.push_back(std::string(loader.reportPrefix) + std::to_string(number) + MISSING_RESOURCE_SUFFIX);
            // Report flag 0, so this call must add no box and gets no entry in expected.
            EXPECT_EQ(loader.own(number, "", 0), nullptr);
        }
    }
    // The message is only put together when the check fails, and then Loads[0] exists.
    EXPECT_TRUE(Loads.empty()) << Loads.size() << " loads, the first of number " << Loads[0].number;
    // The highest identifier still is one (the string loader finds entry
    // 65535 of a named file).
    EXPECT_EQ(LoadIconResource(65535, "", 0), nullptr);
    // The load fails, but it was handed to Windows, which is the difference from 65536.
    ASSERT_EQ(Loads.size(), 1u);
    EXPECT_EQ(Loads[0].number, 65535u);

    const auto& seen = TakeBoxes();
    ASSERT_EQ(seen.size(), expected.size()) << DescribeBoxes();
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].text, expected[i]) << i;
}

// Goes through four ways to fail: a missing number, a missing name, a file that isn't there and a
// number above the identifier range.
TEST_F(ResourceLoaderTest, ReportFlagZeroShowsNothingWhateverFails)
{
    const std::string missing = FixturePath("missing.dll");
    for (const Loader& loader : HandleLoaders()) {
        EXPECT_EQ(loader.full(7, "", 0, fileA_.c_str()), nullptr) << loader.name;
        EXPECT_EQ(loader.full(-1, "fehlt", 0, fileA_.c_str()), nullptr) << loader.name;
        EXPECT_EQ(loader.full(1, "", 0, missing.c_str()), nullptr) << loader.name;
        EXPECT_EQ(loader.own(70000, "", 0), nullptr) << loader.name;
    }
    // The fixture's TearDown finds no box.
}

TEST_F(ResourceLoaderTest, FilesThatDoNotLoadGiveOneErrorBoxAndLoadNothing)
{
    const char* files[] = {"empty.dll",       "not_pe.dll", "cut_dos_header.dll", "cut_headers.dll",
                           "cut_half.dll",    "a_directory", "missing.dll"};
    // Counts the calls, each of which must show exactly one box.
    size_t calls = 0;
    for (const char* file : files) {
        EXPECT_EQ(LoadIconResource(1, "", 1, FixturePath(file).c_str()), nullptr) << file;
        ++calls;
    }
    // Every loader, and a system number: nothing is loaded without a module.
    for (const Loader& loader : HandleLoaders()) {
        // With a file that loads, 32512 would give the system's icon or cursor. Here the file must
        // be tried first, and its failure ends the call before any range is looked at.
        EXPECT_EQ(loader.full(32512, "", 1, FixturePath("missing.dll").c_str()), nullptr) << loader.name;
        ++calls;
    }
    EXPECT_TRUE(Loads.empty()) << Loads.size() << " Windows loads";
    EXPECT_TRUE(Mapped.empty()) << Mapped.size() << " files mapped";
    EXPECT_EQ(Slot1(), nullptr);

    const auto& seen = TakeBoxes();
    ASSERT_EQ(seen.size(), calls) << DescribeBoxes();
    for (size_t i = 0; i < seen.size(); ++i) {
        // This caption tells a file that didn't load from a missing resource, whose report has the
        // caption \"Info\".
        EXPECT_EQ(seen[i].caption, "Fehler") << i;
        EXPECT_EQ(seen[i].text, REPORT_EXTERNAL_MODULE_MISSING) << i << ": " << PrintableBytes(seen[i].text);
        EXPECT_EQ(seen[i].icon, BoxIcon::Error) << i;
    }
}

// A call that names a file takes slot 1 over: whatever the caller had open there is closed, and
// the slot is empty afterwards, on success and on failure alike.
TEST_F(ResourceLoaderTest, SlotOneIsEmptyAfterEveryCallThatNamesAFile)
{
    struct Case {
        const char* what;
        int32_t number;
        std::string file;
        // How many reports this case must show; the sum over the cases, 0 + 1 + 1, is compared at
        // the end.
        size_t boxes;
    };
    const Case cases[] = {
        {"a resource that loads", 1, fileA_, 0},
        {"a resource the file lacks", 7, fileA_, 1},
        {"a file that does not load", 1, FixturePath("missing.dll"), 1},
    };
    size_t boxes = 0;
    for (const Case& c : cases) {
        HMODULE callers = reinterpret_cast<HMODULE>(ModuleOpen(LOADER_MODULE_SLOT, fileB_.c_str()));
        // Without this the check below that the module is gone would prove nothing.
        ASSERT_TRUE(IsMapped(callers)) << c.what;
        LoadIconResource(c.number, "", 1, c.file.c_str());
        boxes += c.boxes;
        EXPECT_EQ(Slot1(), nullptr) << c.what;
        // Holds for the third case too: the caller's module is closed even though the named file
        // never loads.
        EXPECT_FALSE(IsMapped(callers)) << c.what;
    }
    // A call on the own module leaves the slot alone.
    HMODULE callers = reinterpret_cast<HMODULE>(ModuleOpen(LOADER_MODULE_SLOT, fileB_.c_str()));
    EXPECT_NE(LoadIconResource(1, "", 0), nullptr);
    EXPECT_EQ(Slot1(), callers);
    // The call above left the caller's module open, so the test has to close it.
    ModuleClose(LOADER_MODULE_SLOT);

    EXPECT_EQ(TakeBoxes().size(), boxes) << DescribeBoxes();
}

// The loader returns only after its box is gone, so the state during the box must be sampled from
// the watcher's callback.
TEST_F(ResourceLoaderTest, ReportIsShownWhileTheFileIsStillMapped)
{
    BoxWatchOptions options;
    HMODULE slotDuringBox = nullptr;
    bool mappedDuringBox = false;
    // Writes to locals of this test by reference; the values are read only after the load has
    // returned.
    options.onBox = [&](const BoxRecord&) {
        slotDuringBox = Slot1();
        mappedDuringBox = IsMapped(slotDuringBox);
    };
    // Must come before the load, or the box would appear without this callback.
    WatchBoxes(options);

    EXPECT_EQ(LoadCursorResource(-1, "fehlt", 1, fileA_.c_str()), nullptr);
    ASSERT_EQ(TakeBoxes().size(), 1u) << DescribeBoxes();
    ASSERT_EQ(Mapped.size(), 1u);
    // The slot held the very file the library had just mapped, not some other module.
    EXPECT_EQ(slotDuringBox, Mapped[0]);
    EXPECT_TRUE(mappedDuringBox);
    EXPECT_FALSE(IsMapped(Mapped[0]));
    EXPECT_EQ(Slot1(), nullptr);
}

TEST_F(ResourceLoaderTest, HandlesOutliveTheFileTheyCameFrom)
{
    HICON icon = LoadIconResource(1, "", 0, fileA_.c_str());
    HCURSOR cursor = LoadCursorResource(-1, "pointer", 0, fileA_.c_str());
    OwnedBitmap bitmap(LoadBitmapResource(1, "", 0, fileA_.c_str()));
    OwnedMenu menu(LoadMenuResource(1, "", 0, fileA_.c_str()));
    ASSERT_EQ(Mapped.size(), 4u);
    for (HMODULE module : Mapped) EXPECT_FALSE(IsMapped(module));

    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_EQ(IconCentre(icon), COLOUR_A_NUMBER);
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_EQ(IconCentre(cursor), COLOUR_A_NAME);
    EXPECT_EQ(info.xHotspot, 16u);

    const SIZE size = BitmapSize(bitmap.get());
    EXPECT_EQ(size.cx, 16);
    EXPECT_EQ(size.cy, 16);
    EXPECT_EQ(BitmapCentre(bitmap.get()), COLOUR_A_NUMBER);

    ASSERT_EQ(GetMenuItemCount(menu.get()), 1);
    EXPECT_EQ(MenuItemText(menu.get(), 0), "Datei A");
    HMENU popup = GetSubMenu(menu.get(), 0);
    ASSERT_EQ(GetMenuItemCount(popup), 3);
    EXPECT_EQ(MenuItemText(popup, 0), "Eintrag A");
    EXPECT_EQ(GetMenuItemID(popup, 0), 301u);
    EXPECT_EQ(MenuItemText(popup, 2), "Ende");
}

TEST_F(ResourceLoaderTest, TwoFilesWithTheSameNumbersGiveEachFilesOwnPictures)
{
    struct Picture {
        LoadedKind kind;
        int32_t number;
        const char* name;
        COLORREF a;
        COLORREF b;
    };
    const Picture pictures[] = {
        {LoadedKind::Icon, 1, "", COLOUR_A_NUMBER, COLOUR_B_NUMBER},
        {LoadedKind::Icon, -1, "picture", COLOUR_A_NAME, COLOUR_B_NAME},
        {LoadedKind::Cursor, 1, "", COLOUR_A_NUMBER, COLOUR_B_NUMBER},
        {LoadedKind::Bitmap, -1, "image", COLOUR_A_NAME, COLOUR_B_NAME},
    };
    for (const Picture& p : pictures) {
        const Loader& loader = LoaderOf(p.kind);
        Mapped.clear();
        void* fromA = loader.full(p.number, p.name, 0, fileA_.c_str());
        void* fromB = loader.full(p.number, p.name, 0, fileB_.c_str());
        ASSERT_EQ(Mapped.size(), 2u);
        // The second file lies where the first one was, once that was freed.
        EXPECT_EQ(Mapped[0], Mapped[1]) << loader.name;
        EXPECT_EQ(PictureCentre(p.kind, fromA), p.a) << loader.name << " " << p.number;
        EXPECT_EQ(PictureCentre(p.kind, fromB), p.b) << loader.name << " " << p.number;
        ReleaseHandle(p.kind, fromA);
        ReleaseHandle(p.kind, fromB);
    }
    OwnedMenu menuA(LoadMenuResource(1, "", 0, fileA_.c_str()));
    OwnedMenu menuB(LoadMenuResource(1, "", 0, fileB_.c_str()));
    EXPECT_EQ(MenuItemText(menuA.get(), 0), "Datei A");
    EXPECT_EQ(MenuItemText(menuB.get(), 0), "Datei B");
}

// The code fixture's DllMain makes a named event for its process.
bool CodeFixtureRan()
{
    // The prefix has 22 characters and the process id 8 digits, so with the terminator 31 of the
    // 64 bytes are used.
    char name[64];
    // The process id keeps test programs that run side by side from seeing each other's event.
    wsprintfA(name, "VantrelFixtureCodeRan-%08lX", GetCurrentProcessId());
    // Only opens the event and never creates it, so asking leaves no mark behind. No event gives a
    // null handle and thus false.
    UniqueKernelHandle mark(OpenEventA(SYNCHRONIZE, FALSE, name));
    return static_cast<bool>(mark);
}

TEST_F(ResourceLoaderTest, NoCodeOfTheNamedFileRuns)
{
    const std::string file = FixturePath("code_fixture.dll");
    // The event must not exist yet, or its presence after the load would say nothing.
    ASSERT_FALSE(CodeFixtureRan());

    HICON icon = LoadIconResource(1, "", 0, file.c_str());
    EXPECT_EQ(IconCentre(icon), COLOUR_A_NUMBER);
    EXPECT_FALSE(CodeFixtureRan()) << "DllMain ran";
    // GetModuleHandleA knows only modules loaded as libraries, so null shows that the file wasn't
    // loaded as one.
    EXPECT_EQ(GetModuleHandleA(file.c_str()), nullptr);

    // The mark can be seen: loading the file as a library runs its DllMain.
    UniqueModule library(LoadLibraryA(file.c_str()));
    ASSERT_TRUE(library);
    EXPECT_TRUE(CodeFixtureRan());
}

// A real file no one here wrote: the system's own shell32, the 32-bit one
// and (through sysnative) the 64-bit one; the library gives what the plain
// calls on a data-file mapping give.
TEST_F(ResourceLoaderTest, SystemDllGivesWhatThePlainCallsGive)
{
    char system[MAX_PATH] = "";
    GetSystemDirectoryA(system, MAX_PATH);
    const std::string files[] = {std::string(system) + "\\shell32.dll", "C:\\windows\\sysnative\\shell32.dll"};
    for (const std::string& file : files) {
        HMODULE plain = Unrecorded<&ImportSlot_LoadLibraryExA>()(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(plain, nullptr) << file;
        auto firstNumber = [&](LPCSTR type) {
            uintptr_t first = 0;
            EnumResourceNamesA(plain, type, FirstNumberedResource, reinterpret_cast<LONG_PTR>(&first));
            return static_cast<int32_t>(first);
        };
        const int32_t iconNumber = firstNumber(RT_GROUP_ICON);
        const int32_t menuNumber = firstNumber(RT_MENU);
        ASSERT_GT(iconNumber, 0) << file;
        const std::vector<DWORD> iconExpected = IconPixels(Unrecorded<&ImportSlot_LoadIconA>()(plain, MAKEINTRESOURCEA(iconNumber)));
        HMENU menu = menuNumber ? Unrecorded<&ImportSlot_LoadMenuA>()(plain, MAKEINTRESOURCEA(menuNumber)) : nullptr;
        const int menuItems = menu ? GetMenuItemCount(menu) : 0;
        const std::string menuFirst = menu ? MenuItemText(menu, 0) : "";
        if (menu) DestroyMenu(menu);
        FreeLibrary(plain);

        HICON icon = LoadIconResource(iconNumber, "", 0, file.c_str());
        EXPECT_FALSE(iconExpected.empty()) << file;
        EXPECT_EQ(IconPixels(icon), iconExpected) << file << " icon " << iconNumber;
        if (menuNumber) {
            OwnedMenu loaded(LoadMenuResource(menuNumber, "", 0, file.c_str()));
            EXPECT_EQ(GetMenuItemCount(loaded.get()), menuItems) << file << " menu " << menuNumber;
            EXPECT_EQ(MenuItemText(loaded.get(), 0), menuFirst) << file << " menu " << menuNumber;
        }
        EXPECT_EQ(Slot1(), nullptr);
        for (HMODULE module : Mapped) EXPECT_FALSE(IsMapped(module)) << file;
    }
}

// The caller's texts may lie in the work area, right where the library
// builds its report: its own copies keep them whole.
TEST_F(ResourceLoaderTest, TextArgumentsInTheWorkAreaSurviveTheReport)
{
    // WorkAppendText writes at WorkCursor, so the start is remembered here and the cursor is set
    // by hand to lay out both texts.
    char* name = WorkCursor;
    WorkAppendText("fehlt");
    WorkCursor = name;
    // \"fehlt\" and its terminator take 6 bytes, so a path starting 16 bytes on doesn't touch it.
    char* file = name + 16;
    WorkCursor = file;
    WorkAppendText(fileA_.c_str());
    // Puts the cursor back on the name, so that the next text written to the work area covers
    // first the name and then, after 16 bytes, the path.
    WorkCursor = name;

    EXPECT_EQ(LoadIconResource(-1, name, 1, file), nullptr);
    const auto& seen = TakeBoxes();
    ASSERT_EQ(seen.size(), 1u) << DescribeBoxes();
    // The report is longer than 16 characters, so it reaches into the path as well; the name must
    // still appear whole in it.
    EXPECT_EQ(seen[0].text, "Das angegeben Icon >>fehlt<< existiert nicht!");
    ASSERT_EQ(Mapped.size(), 1u) << "the file was opened by its name";
}

}  // namespace
