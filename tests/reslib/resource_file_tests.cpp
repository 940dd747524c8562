// A file held open: it loads what the per-call loaders load from the same
// file (picture, menu, text, reason, report), it is opened by any path and
// closed by its holder alone, strings go into the caller's buffer as
// LoadStringA puts them, and its listing is what the system's Enum calls
// list, bounded on damaged directories.
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "tests/reslib/reslib_test.h"
#include "tests/support/census.h"
#include "tests/support/code_pages.h"
#include "tests/support/import_slots.h"
#include "tests/support/pixels.h"

using namespace vantrel;

namespace {

// One load of an open file, the way the per-call loaders' table calls them.
void* FileLoad(const ResourceFile& file, LoadedKind kind, int32_t number, const char* name, int32_t reportFlag)
{
    // release() takes the handle out of its temporary owner, which would otherwise destroy it on
    // return; the caller must pass it to Release. A string has no handle and falls through to
    // null.
    switch (kind) {
    case LoadedKind::Menu: return file.Menu(number, name, reportFlag).release();
    case LoadedKind::Icon: return file.Icon(number, name, reportFlag).release();
    case LoadedKind::Bitmap: return file.Bitmap(number, name, reportFlag).release();
    case LoadedKind::Cursor: return file.Cursor(number, name, reportFlag).release();
    case LoadedKind::String: break;
    }
    return nullptr;
}

// What a user sees of a handle: the picture's pixels, or the menu's items.
std::string Describe(LoadedKind kind, void* handle)
{
    // Two failed loads read alike here, so tests that must tell failures apart compare the last
    // error too.
    if (!handle) return "(nothing)";
    if (kind == LoadedKind::Menu) {
        HMENU menu = static_cast<HMENU>(handle);
        std::string items;
        // Only the top level is read: a popup shows up by its own text, not by its items.
        for (int i = 0; i < GetMenuItemCount(menu); ++i) items += MenuItemText(menu, i) + "|";
        return "menu " + items;
    }
    const std::vector<DWORD> pixels = kind == LoadedKind::Bitmap ? BitmapPixels(static_cast<HBITMAP>(handle))
                                                                  : IconPixels(static_cast<HICON>(handle));
    uint64_t sum = 0;
    // Order counts: the pixels 1, 2 give 1 * 31 + 2 = 33, the pixels 2, 1 give 63. Large sums wrap
    // at 64 bits, the same way for both pictures.
    for (DWORD pixel : pixels) sum = sum * 31 + pixel;
    return "picture of " + std::to_string(pixels.size()) + " pixels, sum " + std::to_string(sum) + ", centre " +
           std::to_string(PictureCentre(kind, handle));
}

// Icons and cursors of a file are the caller's; those of the system are
// shared, and destroying one is harmless.
void Release(LoadedKind kind, void* handle)
{
    if (!handle) return;
    // ReleaseHandle leaves icons and cursors alone, so both are destroyed here and only menus and
    // bitmaps are passed on.
    if (kind == LoadedKind::Icon) DestroyIcon(static_cast<HICON>(handle));
    else if (kind == LoadedKind::Cursor) DestroyCursor(static_cast<HCURSOR>(handle));
    else ReleaseHandle(kind, handle);
}

// Counts the mapped views whose file name ends in the last part of the path, in any case: a path
// ending in "\Fixture_A.dll" is looked for as "fixture_a.dll". The folder is not compared, so a
// file of the same name elsewhere counts as well; callers therefore compare counts from before and
// after a step rather than expect a fixed one.
size_t ViewsOf(const std::string& path)
{
    const std::vector<FileView> views = FileViews();
    // Without a backslash find_last_of gives npos, and npos + 1 is 0, so the whole path is used.
    std::string tail = path.substr(path.find_last_of('\\') + 1);
    std::transform(tail.begin(), tail.end(), tail.begin(), ::tolower);
    return static_cast<size_t>(std::count_if(views.begin(), views.end(), [&](const FileView& view) {
        std::string file = view.file;
        std::transform(file.begin(), file.end(), file.begin(), ::tolower);
        // The length is tested first: for a shorter name the subtraction would wrap, and compare
        // throws when its start lies past the end.
        return file.size() >= tail.size() && file.compare(file.size() - tail.size(), tail.size(), tail) == 0;
    }));
}

using ResourceFileTest = ReslibTest;

// Loads each case twice, from the held file and through the per-call loader with the file's path,
// and compares what is seen and the last error. The table names no expected result: a case in
// which both ways fail for the same reason passes too, which is how the missing and malformed ones
// are covered.
TEST_F(ResourceFileTest, LoadsWhatThePerCallLoadersLoadFromTheSameFile)
{
    const std::string variants = FixturePath("variants.dll");
    struct Case {
        // A reference, so the strings it is bound to must outlive the table; the fixture's members
        // and the local variants do.
        const std::string& path;
        LoadedKind kind;
        int32_t number;
        const char* name;
    };
    // The cases mix plain numbers, names in another case than the file's ("Baum" for BAUM),
    // numbers written as "#1", malformed or missing names, and 65536, one past the largest number
    // that fits the 16 bits of a resource id.
    const Case cases[] = {
        {fileA_, LoadedKind::Menu, 1, nullptr},        {fileA_, LoadedKind::Menu, 0, nullptr},
        {fileA_, LoadedKind::Menu, -1, "Baum"},        {fileA_, LoadedKind::Menu, -1, "#1"},
        {fileA_, LoadedKind::Menu, 32512, nullptr},    {fileA_, LoadedKind::Menu, 7, nullptr},
        {fileA_, LoadedKind::Menu, -1, "fehlt"},       {fileA_, LoadedKind::Menu, -1, "#x"},
        {fileA_, LoadedKind::Menu, 65536, nullptr},    {fileA_, LoadedKind::Menu, -1, nullptr},
        {fileA_, LoadedKind::Icon, 1, nullptr},        {fileA_, LoadedKind::Icon, -1, "picture"},
        {fileA_, LoadedKind::Icon, -1, "#1"},          {fileA_, LoadedKind::Icon, 32511, nullptr},
        {fileA_, LoadedKind::Icon, 32512, nullptr},    {fileA_, LoadedKind::Icon, 32518, nullptr},
        {fileA_, LoadedKind::Icon, 7, nullptr},        {fileA_, LoadedKind::Icon, -1, "#70000"},
        {fileA_, LoadedKind::Cursor, 1, nullptr},      {fileA_, LoadedKind::Cursor, -1, "pointer"},
        {fileA_, LoadedKind::Cursor, 32512, nullptr},  {fileA_, LoadedKind::Cursor, 32641, nullptr},
        {fileA_, LoadedKind::Cursor, 32664, nullptr},  {fileA_, LoadedKind::Cursor, 7, nullptr},
        {fileA_, LoadedKind::Bitmap, 1, nullptr},      {fileA_, LoadedKind::Bitmap, -1, "IMAGE"},
        {fileA_, LoadedKind::Bitmap, -1, "#32768"},    {fileA_, LoadedKind::Bitmap, 32733, nullptr},
        {fileA_, LoadedKind::Bitmap, 32734, nullptr},  {fileA_, LoadedKind::Bitmap, 7, nullptr},
        {fileB_, LoadedKind::Icon, 1, nullptr},        {fileB_, LoadedKind::Bitmap, -1, "image"},
        {variants, LoadedKind::Bitmap, 101, nullptr},  {variants, LoadedKind::Bitmap, 124, nullptr},
        {variants, LoadedKind::Menu, 2, nullptr},      {variants, LoadedKind::Icon, 1, nullptr},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(LoaderOf(c.kind).name) + " " + std::to_string(c.number) + " " +
                                 Quoted(c.name) + " of " + c.path;
        ResourceFile file = ResourceFile::Open(c.path.c_str());
        ASSERT_TRUE(file.IsOpen()) << what;
        // A marker no load is expected to leave behind: if it is still there afterwards, the load
        // did not set the last error. The value is read right after the load, before the
        // describing calls can overwrite it.
        SetLastError(0xDEAD);
        void* held = FileLoad(file, c.kind, c.number, c.name, 0);
        const DWORD heldReason = GetLastError();
        SetLastError(0xDEAD);
        // Same arguments as the held load plus the path; report flag 0 in both, as a box nobody
        // takes would fail the test in TearDown.
        void* plain = LoaderOf(c.kind).full(c.number, c.name, 0, c.path.c_str());
        const DWORD plainReason = GetLastError();
        EXPECT_EQ(Describe(c.kind, held), Describe(c.kind, plain)) << what;
        EXPECT_EQ(heldReason, plainReason) << what;
        // Done after the comparison, because Describe draws from the live handles.
        Release(c.kind, held);
        Release(c.kind, plain);
    }
}

// Compares icons and cursors asked for at a size with the per-call loaders' at the same size.
// Icons are compared by picture, mask width and reason, cursors by reason and by whether anything
// was loaded.
TEST_F(ResourceFileTest, IconsAndCursorsAtASizeAreThoseOfTheSizedLoaders)
{
    const std::string variants = FixturePath("variants.dll");
    ResourceFile file = ResourceFile::Open(variants.c_str());
    ASSERT_TRUE(file.IsOpen());
    struct Size {
        int32_t width, height;
    };
    // Sizes with one side 0, a negative side and one just past 1024 stand beside the usual ones.
    // Which of them load is not written down here, only that both ways agree.
    for (const Size size : {Size{0, 0}, Size{16, 16}, Size{48, 48}, Size{0, 24}, Size{1025, 16}, Size{-1, 0}}) {
        for (const int32_t number : {1, 32512, 7}) {
            const std::string what = std::to_string(number) + " at " + std::to_string(size.width) + " x " +
                                     std::to_string(size.height);
            SetLastError(0xDEAD);
            // The owner destroys the icon at the end of each round, so no release is needed when
            // an expectation fails.
            OwnedIcon held = file.Icon(number, nullptr, 0, size.width, size.height);
            const DWORD heldReason = GetLastError();
            OwnedIcon plain(LoadIconResource(number, nullptr, 0, variants.c_str(), size.width, size.height));
            EXPECT_EQ(heldReason, GetLastError()) << what;
            EXPECT_EQ(Describe(LoadedKind::Icon, held.get()), Describe(LoadedKind::Icon, plain.get())) << what;
            ICONINFO heldInfo{}, plainInfo{};
            if (held && plain && GetIconInfo(held.get(), &heldInfo) && GetIconInfo(plain.get(), &plainInfo)) {
                // Describe draws every icon at 32 x 32, which hides its real size; the width of
                // the mask shows it.
                EXPECT_EQ(BitmapSize(heldInfo.hbmMask).cx, BitmapSize(plainInfo.hbmMask).cx) << what;
                // GetIconInfo gave out new bitmaps for both icons, up to four in all; the colour
                // bitmap is null for a black and white icon.
                for (HBITMAP bitmap : {heldInfo.hbmMask, heldInfo.hbmColor, plainInfo.hbmMask, plainInfo.hbmColor})
                    if (bitmap) DeleteObject(bitmap);
            }
            SetLastError(0xDEAD);
            OwnedCursor heldCursor = file.Cursor(number, nullptr, 0, size.width, size.height);
            const DWORD heldCursorReason = GetLastError();
            OwnedCursor plainCursor(LoadCursorResource(number, nullptr, 0, variants.c_str(), size.width, size.height));
            EXPECT_EQ(heldCursorReason, GetLastError()) << "cursor " << what;
            // The negation turns each owner into a plain bool, so that "loaded or not" is compared
            // and not the handles, which differ.
            EXPECT_EQ(!heldCursor, !plainCursor) << "cursor " << what;
        }
    }
}

// Opens paths that are missing, cut short, empty or no program file, and expects the last error
// LoadMenuResource leaves for the same path. Whether the system maps such a file is not assumed:
// the per-call load decides which expectations apply.
TEST_F(ResourceFileTest, AFileThatDoesNotOpenGivesTheReasonsOfThePerCallLoaders)
{
    const std::string paths[] = {
        FixturePath("missing.dll"),        FixturePath("no_folder\\missing.dll"), FixturePath("empty.dll"),
        FixturePath("not_pe.dll"),         FixturePath("cut_dos_header.dll"),     FixturePath("cut_headers.dll"),
        FixturePath("a_directory"),
    };
    for (const std::string& path : paths) {
        SetLastError(0xDEAD);
        ResourceFile file = ResourceFile::Open(path.c_str());
        // Read before the second marker is set, which would replace it.
        const DWORD reason = GetLastError();
        SetLastError(0xDEAD);
        HMENU plain = LoadMenuResource(1, nullptr, 0, path.c_str());
        const DWORD plainReason = GetLastError();
        if (plain) {
            // A file the loaders map opens too.
            EXPECT_TRUE(file.IsOpen()) << path;
            // The menu belongs to the test, and the rest of the round is only for files that do
            // not open.
            DestroyMenu(plain);
            continue;
        }
        EXPECT_FALSE(file.IsOpen()) << path;
        EXPECT_EQ(reason, plainReason) << path;
        // A closed file loads nothing, and says so.
        SetLastError(0xDEAD);
        // The load must replace the marker with ERROR_INVALID_HANDLE, not leave the reason of the
        // failed opening to be read again.
        EXPECT_FALSE(file.Menu(1)) << path;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << path;
    }
    // The cast gives both elements the type const char*; a bare nullptr has a type of its own, and
    // the list could not be deduced.
    for (const char* empty : {"", static_cast<const char*>(nullptr)}) {
        SetLastError(0xDEAD);
        EXPECT_FALSE(ResourceFile::Open(empty).IsOpen());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << Quoted(empty);
    }
    // After all these failures the loaders' module slot must be empty, so no failed load left a
    // module behind in it.
    EXPECT_EQ(Slot1(), nullptr);
}

// Copies a fixture file to a name the narrow functions cannot spell, opens it by its wide path and
// loads from it, then checks the reasons for a missing file and a missing folder through the same
// wide form.
TEST_F(ResourceFileTest, OpensAWidePathOfAnyScriptAndItsOwnReasonsAlike)
{
    wchar_t folder[MAX_PATH] = L"";
    ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
    // Cyrillic and CJK: no single-byte code page holds both.
    const std::wstring path = std::wstring(folder) + L"\u0424\u0430\u0439\u043b_\u6587\u4ef6_" +
                              std::to_wstring(GetCurrentProcessId()) + L".dll";
    // Only the wide call can name the target. The process id in it keeps two runs at the same time
    // from using one file.
    ASSERT_TRUE(CopyFileW(Wide(fileA_).c_str(), path.c_str(), FALSE)) << GetLastError();
    {
        // The block ends the menu and the file before the deletion below: Windows refuses to
        // delete a file that is still mapped as an image.
        ResourceFile file = ResourceFile::Open(path.c_str());
        ASSERT_TRUE(file.IsOpen()) << GetLastError();
        OwnedMenu menu = file.Menu(-1, "Baum");
        EXPECT_EQ(MenuItemText(menu.get(), 0), "Baum A");
    }
    EXPECT_TRUE(DeleteFileW(path.c_str())) << GetLastError() << ": the open file kept the file";
    SetLastError(0xDEAD);
    EXPECT_FALSE(ResourceFile::Open(path.c_str()).IsOpen());
    // The folder still exists and only the file is gone, hence this reason; the next path has a
    // folder that does not exist and must give ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    SetLastError(0xDEAD);
    EXPECT_FALSE(ResourceFile::Open((std::wstring(folder) + L"\u0424\\x.dll").c_str()).IsOpen());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// Follows one mapping through loads, a move, an assignment and Close by counting views. The count
// must rise by one at the opening, stay there whoever holds the file, and fall back exactly once.
TEST_F(ResourceFileTest, TheFileIsMappedOnceWhileHeldAndUnmappedWhenItsHolderEnds)
{
    // Taken first, so that later counts are differences and need not assume that nobody else has
    // the file mapped.
    const size_t before = ViewsOf(fileA_);
    {
        ResourceFile file = ResourceFile::Open(fileA_.c_str());
        ASSERT_TRUE(file.IsOpen());
        EXPECT_EQ(ViewsOf(fileA_), before + 1);
        // Loads neither map it again nor unmap it.
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(file.Menu(1)) << i;
        EXPECT_EQ(ViewsOf(fileA_), before + 1);
        EXPECT_EQ(Slot1(), nullptr);

        // Reading the moved-from file afterwards is intended: it must count as closed, or both
        // objects would unmap the same view at the end.
        ResourceFile moved(std::move(file));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_TRUE(moved.IsOpen());
        EXPECT_EQ(ViewsOf(fileA_), before + 1) << "a move maps or unmaps nothing";

        // Assigning over an open file closes that one.
        ResourceFile other = ResourceFile::Open(fileB_.c_str());
        ASSERT_TRUE(other.IsOpen());
        // Taken while other still holds file B, so the assignment must bring it down by one.
        const size_t viewsOfB = ViewsOf(fileB_);
        other = std::move(moved);
        EXPECT_EQ(ViewsOf(fileB_), viewsOfB - 1) << "the file assigned over stays mapped";
        EXPECT_EQ(ViewsOf(fileA_), before + 1);
        OwnedMenu menu = other.Menu(1);
        // The text comes from file A and shows that other now loads from the file it took over.
        // The submenu belongs to the menu and is not destroyed on its own.
        EXPECT_EQ(MenuItemText(GetSubMenu(menu.get(), 0), 0), "Eintrag A");

        other.Close();
        // Close unmaps at once and does not wait for the destructor, which runs at the end of the
        // block and must not unmap a second time.
        EXPECT_EQ(ViewsOf(fileA_), before);
        other.Close();  // twice is harmless
    }
    EXPECT_EQ(ViewsOf(fileA_), before);
    // A file whose section lies over its headers, which FreeLibrary does
    // not unmap, is unmapped too.
    const std::string overHeaders = FixturePath("small_file-align-4k.dll");
    // Counts all views of the process instead of one name, so a leftover is found whatever file it
    // is reported under.
    const size_t viewsBefore = FileViews().size();
    {
        ResourceFile file = ResourceFile::Open(overHeaders.c_str());
        ASSERT_TRUE(file.IsOpen()) << GetLastError();
    }
    EXPECT_EQ(FileViews().size(), viewsBefore);
}

// The questions the library asks the system about a view's pages.
decltype(&VirtualQuery) RealVirtualQuery;
// Counts the calls that reach the replacement below; the test sets it to 0 once the hook is in.
int ViewQuestions = 0;

// Takes the place of VirtualQuery for the hooked import slot: counts the call and passes it on, so
// the caller gets the real answer. It needs RealVirtualQuery set first, which is null until the
// test stores the original there.
SIZE_T WINAPI CountedVirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION info, SIZE_T size)
{
    ++ViewQuestions;
    return RealVirtualQuery(address, info, size);
}

// The headers, the section table and the view's readable ranges are
// checked at the opening and kept: once every resource was read (and its
// pages found readable), loads from the open file ask the system nothing
// about the view. Each load once checked the headers again, six questions
// of about a microsecond each, most of a string's load.
TEST_F(ResourceFileTest, LoadsOfAnOpenFileAskNothingAboutItsViewOnceItsPagesAreKnown)
{
    ResourceFile file = ResourceFile::Open(fileA_.c_str());
    ASSERT_TRUE(file.IsOpen());
    // Runs six loads and returns one text that tells which of them gave something, with the
    // string's own text at the end. Each picture or menu is a temporary, destroyed as soon as it
    // was tested.
    auto loadAll = [&] {
        std::string seen;
        char text[64];
        seen += file.Menu(1) ? "menu " : "no menu ";
        seen += file.Icon(1) ? "icon " : "no icon ";
        seen += file.Icon(1, nullptr, 0, 16, 16) ? "small icon " : "no small icon ";
        seen += file.Bitmap(1) ? "bitmap " : "no bitmap ";
        seen += file.Cursor(1) ? "cursor " : "no cursor ";
        seen += file.StringInto(1, text, sizeof text) ? text : "no string";
        return seen;
    };
    // This round runs before the hook, because the first read of a resource may still ask about
    // its pages; only repeated loads must ask nothing.
    const std::string first = loadAll();
    ImportHook<decltype(&VirtualQuery)> hook{ImportSlot_VirtualQuery, CountedVirtualQuery};
    // The hook is already in place, so the original must be stored before anything loads.
    RealVirtualQuery = hook.Original();
    ViewQuestions = 0;
    for (int round = 0; round < 3; ++round) EXPECT_EQ(loadAll(), first) << round;
    // Without this, loads that all failed early would ask nothing either and the count below would
    // pass for the wrong reason.
    EXPECT_EQ(first, "menu icon small icon bitmap cursor Datei A: Eintrag eins");
    // Three rounds of six are 18 loads, and not one of them may ask.
    EXPECT_EQ(ViewQuestions, 0) << "questions about the view in three rounds of six loads";
}

// Counts icons, cursors and GDI handles around a block to show that an owner destroys its handle
// once: not during a move, at once on reset, at the latest at the end of its scope, and not at all
// after release.
TEST_F(ResourceFileTest, HoldersDestroyWhatTheyHoldAndReleaseHandsItBack)
{
    ResourceFile file = ResourceFile::Open(fileA_.c_str());
    ASSERT_TRUE(file.IsOpen());
    // A first round makes what the system keeps for good (its screen
    // device context, caches).
    for (int round = 0; round < 2; ++round) {
        OwnedIcon icon = file.Icon(1);
        OwnedCursor cursor = file.Cursor(1);
        OwnedBitmap bitmap = file.Bitmap(1);
        OwnedMenu menu = file.Menu(1);
    }
    // Taken after the two rounds above, so that what the system keeps from a first use is already
    // part of the baseline.
    const int icons = CountIconsAndCursors();
    const int64_t gdi = FreeGdiHandles();
    {
        OwnedIcon icon = file.Icon(1);
        OwnedCursor cursor = file.Cursor(1);
        OwnedBitmap bitmap = file.Bitmap(1);
        OwnedMenu menu = file.Menu(1);
        ASSERT_TRUE(icon && cursor && bitmap && menu);
        // The icon and the cursor make two; bitmap and menu are not of this kind and show in the
        // other checks, if at all.
        EXPECT_EQ(CountIconsAndCursors(), icons + 2);
        // The icon moves out and back, and the count must not change on either way. The emptied
        // owner is read on purpose.
        OwnedIcon moved(std::move(icon));
        EXPECT_FALSE(icon);
        icon = std::move(moved);
        EXPECT_EQ(CountIconsAndCursors(), icons + 2) << "a move destroys nothing";
        // The new cursor exists before reset drops the old one, so for a moment there is one more.
        // Had reset not destroyed the old one, the count would stay at icons + 3.
        cursor.reset(file.Cursor(-1, "POINTER").release());
        EXPECT_EQ(CountIconsAndCursors(), icons + 2) << "reset destroys the old cursor";
    }
    EXPECT_EQ(CountIconsAndCursors(), icons);
    EXPECT_EQ(FreeGdiHandles(), gdi);
    HMENU kept = file.Menu(1).release();
    // The temporary owner has ended by now. Had release left the handle with it, the menu would be
    // gone.
    EXPECT_TRUE(IsMenu(kept)) << "release hands the menu back whole";
    DestroyMenu(kept);
}

// Makes each failing call with reports on, first on the open file and then through the per-call
// loader, and compares the boxes in pairs: caption, text, flags and icon.
TEST_F(ResourceFileTest, ReportsShowTheBoxesOfThePerCallLoaders)
{
    ResourceFile file = ResourceFile::Open(fileA_.c_str());
    ASSERT_TRUE(file.IsOpen());
    struct Miss {
        LoadedKind kind;
        int32_t number;
        const char* name;
    };
    // A missing number, a missing name, a number past 16 bits and no name at all, spread over the
    // four kinds that give handles.
    const Miss misses[] = {
        {LoadedKind::Menu, 7, nullptr},   {LoadedKind::Icon, -1, "fehlt"}, {LoadedKind::Bitmap, 65536, nullptr},
        {LoadedKind::Cursor, -1, nullptr},
    };
    std::vector<std::string> calls;
    for (const Miss& miss : misses) {
        // Nothing should load here, and Release ignores null; should something load after all, it
        // is not leaked.
        Release(miss.kind, FileLoad(file, miss.kind, miss.number, miss.name, 1));
        Release(miss.kind, LoaderOf(miss.kind).full(miss.number, miss.name, 1, fileA_.c_str()));
        calls.push_back(std::string(LoaderOf(miss.kind).name) + " " + std::to_string(miss.number));
    }
    char text[16] = "";
    file.StringInto(7, text, sizeof text, 1);
    // The per-call loader works in the work area, so the next line leaves an empty text there. The
    // cursor must not have moved for a missing string, which TearDown checks.
    LoadStringResource(WorkCursor, 7, 0, 1, fileA_.c_str());
    *WorkCursor = '\0';
    calls.push_back("string 7");
    // The report flag belongs to the opening here: the box comes from Open itself, and the closed
    // file is dropped at once.
    ResourceFile::Open(FixturePath("missing.dll").c_str(), 1);
    LoadMenuResource(1, nullptr, 1, FixturePath("missing.dll").c_str());
    calls.push_back("opening");

    // A box for each call of each pair: the open file's, then the per-call
    // loader's.
    const auto& seen = TakeBoxes();
    // Four misses, the string and the opening make 6 calls and 12 boxes. This must stop the test
    // when it fails, because the pairs below are found by position alone.
    ASSERT_EQ(seen.size(), 2 * calls.size()) << DescribeBoxes();
    for (size_t i = 0; i + 1 < seen.size(); i += 2) {
        // Two boxes to a call: boxes 6 and 7 belong to calls[3], the cursor.
        const std::string& call = calls[i / 2];
        EXPECT_EQ(seen[i].caption, seen[i + 1].caption) << call;
        EXPECT_EQ(seen[i].text, seen[i + 1].text) << call << ": " << PrintableBytes(seen[i].text);
        EXPECT_EQ(seen[i].flags, seen[i + 1].flags) << call;
        EXPECT_EQ(seen[i].icon, BoxIcon::Error) << call;
    }
    // The last box is the per-call loader's for the missing file. Its text is compared with the
    // constant, as equal pairs alone would not show that the wording is the right one.
    EXPECT_EQ(seen.back().caption, "Fehler");
    EXPECT_EQ(seen.back().text, REPORT_EXTERNAL_MODULE_MISSING);
}

// Runs StringInto beside the system's LoadStringA on a second mapping of the same file and
// compares count and text, then checks the reasons and the bytes behind the buffer, and last the
// arguments that are refused.
TEST_F(ResourceFileTest, StringsGoIntoTheCallersBufferAsLoadStringAPutsThem)
{
    ResourceFile file = ResourceFile::Open(fileA_.c_str());
    ASSERT_TRUE(file.IsOpen());
    HMODULE plainModule = MapResourceFile(fileA_.c_str());
    ASSERT_NE(plainModule, nullptr);
    const std::string one = "Datei A: Eintrag eins";
    // The text has 21 characters, so fit is 22 with the NUL; a buffer of fit - 1 = 21 holds 20 of
    // them.
    const int32_t fit = static_cast<int32_t>(one.size()) + 1;
    struct Case {
        int32_t number;
        int32_t size;
        DWORD reason;
    };
    // A cut text is no failure: size 5 leaves room for "Date" and the NUL, and the reason is
    // ERROR_SUCCESS. Strings are stored in blocks of sixteen, block number / 16 + 1, so 3 and 7
    // share block 1 with string 1: the block is there and only their entries are missing, which
    // must still read as a name not found.
    const Case cases[] = {
        {1, 256, ERROR_SUCCESS},     {1, fit, ERROR_SUCCESS},  {1, fit - 1, ERROR_SUCCESS},
        {1, 5, ERROR_SUCCESS},       {1, 2, ERROR_SUCCESS},    {1, 1, ERROR_SUCCESS},
        {200, 1000, ERROR_SUCCESS},  {200, 300, ERROR_SUCCESS}, {65535, 64, ERROR_SUCCESS},
        {2, 64, ERROR_SUCCESS},      {7, 64, ERROR_RESOURCE_NAME_NOT_FOUND},
        {3, 64, ERROR_RESOURCE_NAME_NOT_FOUND},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.number) + " into " + std::to_string(c.size);
        // Eight bytes more than the size passed on: with size 5 the vector has 13, and bytes 5 to
        // 12 must still be '#' afterwards.
        std::vector<char> held(static_cast<size_t>(c.size) + 8, '#');
        std::vector<char> plain(held);
        SetLastError(0xDEAD);
        const int32_t written = file.StringInto(c.number, held.data(), c.size);
        // Checked before LoadStringA runs, which may change the last error.
        EXPECT_EQ(GetLastError(), c.reason) << what;
        const int plainWritten = LoadStringA(plainModule, static_cast<UINT>(c.number), plain.data(), c.size);
        EXPECT_EQ(written, plainWritten) << what;
        // Both sides are read up to their first NUL, so this also needs the text to be ended
        // inside the buffer.
        EXPECT_EQ(std::string(held.data()), std::string(plain.data())) << what;
        // Nothing past the NUL: the bytes behind the buffer stay.
        EXPECT_EQ(std::string(held.begin() + c.size, held.end()), std::string(8, '#')) << what;
    }
    FreeLibrary(plainModule);

    // A size below 1 writes nothing; a number outside names nothing.
    char untouched[4] = "abc";
    for (const int32_t size : {0, -1}) {
        SetLastError(0xDEAD);
        // A refused size leaves the buffer as it was, since not even a NUL has room; a refused
        // number below has room and ends with an empty text.
        EXPECT_EQ(file.StringInto(1, untouched, size), 0) << size;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << size;
        EXPECT_STREQ(untouched, "abc") << size;
    }
    for (const int32_t number : {-1, 65536}) {
        char text[8] = "xyz";
        SetLastError(0xDEAD);
        EXPECT_EQ(file.StringInto(number, text, sizeof text), 0) << number;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << number;
        // The old "xyz" must be gone, so that a caller who ignores the result does not go on with
        // a stale text.
        EXPECT_STREQ(text, "") << number;
    }
}

// Loads one long string and one missing string into a local buffer and compares the work area
// around them, so both the successful and the failing way are covered.
TEST_F(ResourceFileTest, StringsIntoABufferTouchNeitherTheWorkAreaNorItsCursor)
{
    ResourceFile file = ResourceFile::Open(fileA_.c_str());
    ASSERT_TRUE(file.IsOpen());
    char* const cursor = WorkCursor;
    // Built from a range and not from a C string, so the 600 bytes are kept whole, NULs included.
    // That is twice the length of string 200 and would show it if it had passed through here.
    const std::string before(cursor, cursor + 600);
    char text[400];
    EXPECT_EQ(file.StringInto(200, text, sizeof text), 300);
    EXPECT_EQ(file.StringInto(7, text, sizeof text), 0);
    EXPECT_EQ(WorkCursor, cursor);
    EXPECT_EQ(std::string(cursor, cursor + 600), before) << "the work area changed";
}

// Loads each string through the work area twice from the same starting point, and compares text,
// reason and the cursor's advance. The cases include cut, empty and missing strings, numbers
// outside the range and a negative maximum.
TEST_F(ResourceFileTest, StringsThroughTheWorkAreaAreThoseOfThePerCallLoader)
{
    ResourceFile file = ResourceFile::Open(fileA_.c_str());
    ASSERT_TRUE(file.IsOpen());
    struct Case {
        int32_t number;
        int32_t maximumLength;
    };
    const Case cases[] = {{1, 0}, {2, 0}, {200, 0}, {200, 1000}, {1, 4}, {65535, 0}, {7, 0},
                          {3, 0}, {-1, 0}, {65536, 0}, {1, -1}};
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.number) + " at most " + std::to_string(c.maximumLength);
        char* const start = WorkCursor;
        SetLastError(0xDEAD);
        // Copied into a std::string at once, because the per-call loader then writes over the same
        // place.
        const std::string held = file.String(WorkCursor, c.number, c.maximumLength);
        const DWORD heldReason = GetLastError();
        // The cursor must stand right behind the text: a string of 21 characters moves it by 21,
        // an empty or failed one not at all.
        EXPECT_EQ(WorkCursor, start + held.size()) << what;
        // Back to the start, so that the second loader finds the same room and the same cursor as
        // the first.
        WorkCursor = start;
        *WorkCursor = '\0';
        SetLastError(0xDEAD);
        const std::string plain = LoadStringResource(WorkCursor, c.number, c.maximumLength, 0, fileA_.c_str());
        EXPECT_EQ(GetLastError(), heldReason) << what;
        EXPECT_EQ(held, plain) << what;
        // Undone after each case, as TearDown fails the test when the cursor has moved.
        WorkCursor = start;
        *WorkCursor = '\0';
    }
}

// Calls the open file from a second thread: loads, a listing and a new opening must all give
// nothing and leave ERROR_INVALID_THREAD_ID, without changing the caller's buffer.
TEST_F(ResourceFileTest, AnotherThreadLoadsListsAndOpensNothing)
{
    ResourceFile file = ResourceFile::Open(fileA_.c_str());
    ASSERT_TRUE(file.IsOpen());
    char text[16] = "unberuehrt";
    // Filled by the other thread and read only after join, so no lock is needed and the
    // expectations run on the test's own thread.
    std::vector<std::pair<std::string, DWORD>> seen;
    std::thread other([&] {
        auto note = [&](const char* what, bool gave) {
            // The last error belongs to the thread that made the call, so it must be read here and
            // not after the join. The temporary owner in the argument lives until note returns and
            // cannot disturb it. Anything that was given is added to the text and shows in a
            // failure.
            seen.emplace_back(std::string(what) + (gave ? " gave something" : ""), GetLastError());
        };
        note("menu", file.Menu(1).get() != nullptr);
        note("icon", file.Icon(1).get() != nullptr);
        note("cursor at a size", file.Cursor(1, nullptr, 0, 16, 16).get() != nullptr);
        note("string", file.StringInto(1, text, sizeof text) != 0);
        note("types", file.ListTypes([](void*, const ResourceEntry&) { return true; }, nullptr) != 0);
        note("opening", ResourceFile::Open(fileB_.c_str()).IsOpen());
    });
    other.join();
    for (const auto& [what, reason] : seen) EXPECT_EQ(reason, static_cast<DWORD>(ERROR_INVALID_THREAD_ID)) << what;
    // The refused string load must not even have put a NUL into the buffer.
    EXPECT_STREQ(text, "unberuehrt");
    EXPECT_TRUE(file.Menu(1)) << "the file is still open for its own thread";
}

// ---- Listing ----------------------------------------------------------------

std::string IdText(LPCSTR id)
{
    // An id of up to 0xFFFF is a number carried in the pointer itself and must not be read as
    // text. The quotes keep a resource named "4" apart from number 4.
    return IS_INTRESOURCE(id) ? std::to_string(reinterpret_cast<uintptr_t>(id)) : "\"" + std::string(id) + "\"";
}

// The whole tree as the system's Enum calls give it on the module.
struct SystemWalk {
    std::string out;
};

// Innermost step of the walk: adds one language and its size to the current name's line, so
// language 1033 with 20 bytes gives " 1033/20". An entry the system lists but does not find again
// gets size 0.
BOOL CALLBACK SystemLanguage(HMODULE module, LPCSTR type, LPCSTR name, WORD language, LONG_PTR context)
{
    auto& walk = *reinterpret_cast<SystemWalk*>(context);
    HRSRC found = FindResourceExA(module, type, name, language);
    walk.out += " " + std::to_string(language) + "/" + std::to_string(found ? SizeofResource(module, found) : 0);
    return TRUE;
}

// The languages are enumerated inside the callback, so they land between the name and its line
// end. Returning TRUE keeps the enumeration going even when a name has no language.
BOOL CALLBACK SystemName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR context)
{
    auto& walk = *reinterpret_cast<SystemWalk*>(context);
    walk.out += "  name " + IdText(name) + ":";
    EnumResourceLanguagesA(module, type, name, SystemLanguage, context);
    walk.out += "\n";
    return TRUE;
}

// Passes the same context down, so all three levels write into one text.
BOOL CALLBACK SystemType(HMODULE module, LPSTR type, LONG_PTR context)
{
    auto& walk = *reinterpret_cast<SystemWalk*>(context);
    walk.out += "type " + IdText(type) + "\n";
    EnumResourceNamesA(module, type, SystemName, context);
    return TRUE;
}

// Gives lines such as "type 4" and "  name 1: 1033/20". LibraryListing must build the same layout
// to the letter, as the two texts are compared whole.
std::string SystemListing(HMODULE module)
{
    SystemWalk walk;
    EnumResourceTypesA(module, SystemType, reinterpret_cast<LONG_PTR>(&walk));
    return walk.out;
}

// The same through the library's listing; `visits` counts every entry.
std::string LibraryListing(HMODULE module, size_t& visits)
{
    std::vector<ResourceEntry> types;
    std::vector<std::string> typeNames;  // the names outlive the visit only as copies
    struct Collect {
        std::vector<std::pair<int32_t, std::string>> entries;
        std::vector<ResourceEntry> languages;
    };
    // Captures nothing, so it can be passed as a plain callback; what it gathers goes through the
    // context pointer.
    auto collect = [](void* context, const ResourceEntry& entry) {
        auto& c = *static_cast<Collect*>(context);
        // The number -1 marks an entry that has a name, which is copied because the pointer serves
        // only during the visit.
        c.entries.emplace_back(entry.name ? -1 : entry.number, entry.name ? entry.name : "");
        // Copies the whole entry, but only its language and size are used later, not its name
        // pointer.
        c.languages.push_back(entry);
        return true;
    };
    Collect typeList;
    // Each level is gathered completely before the next is listed, while the system's walk nests
    // its calls. The text comes out in the same order, type by type and name by name.
    ListResourceTypes(module, collect, &typeList);
    visits = typeList.entries.size();
    std::string out;
    for (const auto& [typeNumber, typeName] : typeList.entries) {
        out += "type " + (typeNumber < 0 ? "\"" + typeName + "\"" : std::to_string(typeNumber)) + "\n";
        Collect names;
        ListResourceNames(module, typeNumber, typeName.c_str(), collect, &names);
        visits += names.entries.size();
        for (const auto& [number, name] : names.entries) {
            out += "  name " + (number < 0 ? "\"" + name + "\"" : std::to_string(number)) + ":";
            Collect languages;
            // Type and name go back in as they were collected: a number of 0 or more, or -1 with
            // the copied name.
            ListResourceLanguages(module, typeNumber, typeName.c_str(), number, name.c_str(), collect, &languages);
            visits += languages.entries.size();
            for (const ResourceEntry& language : languages.languages)
                out += " " + std::to_string(language.language) + "/" + std::to_string(language.size);
            out += "\n";
        }
    }
    return out;
}

std::string SystemFolderFile(const char* name)
{
    char folder[MAX_PATH] = "";
    GetSystemDirectoryA(folder, MAX_PATH);
    return std::string(folder) + "\\" + name;
}

// Lists each file through the library and through the system's Enum calls and expects the same
// text. Two large system files join the fixtures, so that directories the tests did not build are
// covered.
TEST_F(ResourceFileTest, ListingIsWhatTheSystemsEnumCallsList)
{
    const std::string paths[] = {
        fileA_,
        FixturePath("variants.dll"),
        FixturePath("unusual.dll"),
        FixturePath("damaged_none.dll"),
        FixturePath("damaged_many-sections.dll"),
        FixturePath("small_file-align-4k.dll"),
        SystemFolderFile("shell32.dll"),
        SystemFolderFile("comctl32.dll"),
    };
    for (const std::string& path : paths) {
        ResourceFile file = ResourceFile::Open(path.c_str());
        ASSERT_TRUE(file.IsOpen()) << path << ": " << GetLastError();
        // A second mapping, so the expected text does not depend on the open file's own module.
        HMODULE plain = MapResourceFile(path.c_str());
        ASSERT_NE(plain, nullptr) << path;
        size_t visits = 0;
        const std::string listed = LibraryListing(file.Module(), visits);
        const std::string expected = SystemListing(plain);
        FreeLibrary(plain);
        // Two empty listings would be equal as well; this makes sure there was something to
        // compare.
        EXPECT_FALSE(expected.empty()) << path;
        EXPECT_EQ(listed, expected) << path;
    }
}

TEST_F(ResourceFileTest, TheOwnModuleIsListedAsTheSystemListsIt)
{
    size_t visits = 0;
    // For the library null means the running program; the system's side gets the same module
    // through GetModuleHandleA.
    const std::string listed = LibraryListing(nullptr, visits);
    EXPECT_EQ(listed, SystemListing(GetModuleHandleA(nullptr)));
    // Type 6 is RT_STRING. The check shows that the listing reached the program's own resources.
    EXPECT_NE(listed.find("type 6\n"), std::string::npos) << "no string table in\n" << listed;
}

TEST_F(ResourceFileTest, AListingEndsWhereTheVisitSaysAndSaysWhyItIsEmpty)
{
    ResourceFile file = ResourceFile::Open(fileA_.c_str());
    ASSERT_TRUE(file.IsOpen());
    int visits = 0;
    // Counts first and compares then: the first visit gives 1 < 2 and goes on, the second 2 < 2
    // and stops. The entry that stops the listing is counted too, hence 2 below.
    auto stopAfterTwo = [](void* context, const ResourceEntry&) { return ++*static_cast<int*>(context) < 2; };
    EXPECT_EQ(file.ListTypes(stopAfterTwo, &visits), 2);
    EXPECT_EQ(visits, 2);
    auto any = [](void*, const ResourceEntry&) { return true; };
    struct Empty {
        int32_t typeNumber;
        const char* typeName;
        int32_t number;
        const char* name;
        bool languages;
        DWORD reason;
    };
    // When the type is missing, that is the reason, whatever the name: number 1 is a menu's, yet
    // under type 9 it gives the type's reason. A type written "#70000" gives the name's reason
    // instead, and the number 65536 is refused as a parameter.
    const Empty empties[] = {
        {9, nullptr, 0, nullptr, false, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {-1, "KEINER", 0, nullptr, false, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {-1, "#70000", 0, nullptr, false, ERROR_RESOURCE_NAME_NOT_FOUND},
        {65536, nullptr, 0, nullptr, false, ERROR_INVALID_PARAMETER},
        {RESOURCE_TYPE_MENU, nullptr, 7, nullptr, true, ERROR_RESOURCE_NAME_NOT_FOUND},
        {RESOURCE_TYPE_MENU, nullptr, -1, "fehlt", true, ERROR_RESOURCE_NAME_NOT_FOUND},
        {9, nullptr, 1, nullptr, true, ERROR_RESOURCE_TYPE_NOT_FOUND},
    };
    for (const Empty& e : empties) {
        SetLastError(0xDEAD);
        // The languages flag picks the level: names of a type, or languages of one name.
        const int32_t count = e.languages ? file.ListLanguages(e.typeNumber, e.typeName, e.number, e.name, any, nullptr)
                                          : file.ListNames(e.typeNumber, e.typeName, any, nullptr);
        EXPECT_EQ(count, 0) << e.typeNumber << " " << Quoted(e.typeName) << " " << e.number;
        EXPECT_EQ(GetLastError(), e.reason) << e.typeNumber << " " << Quoted(e.typeName) << " " << e.number;
    }
    // Names in any case, and "#" numbers, find the type and the name.
    EXPECT_EQ(file.ListLanguages(RESOURCE_TYPE_MENU, nullptr, -1, "baum", any, nullptr), 1);
    // Type 4 is RT_MENU, so this asks for the same kind as the line above, with both ids written
    // as text.
    EXPECT_EQ(file.ListLanguages(-1, "#4", -1, "#1", any, nullptr), 1);
    // The last round of the loop left a failure, so a listing that finds something must set the
    // last error to success itself.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // A file that was never opened behaves like one that failed to open.
    ResourceFile closed;
    SetLastError(0xDEAD);
    EXPECT_EQ(closed.ListTypes(any, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Lists files with damaged resource directories and checks how far down the tree entries still
// come, that the number of visits stays small, and that no size listed is larger than the file.
TEST_F(ResourceFileTest, ADamagedDirectoryGivesABoundedListingOfWhatCanBeRead)
{
    // What each damage leaves to list: the types, and whether any name or
    // language of them remains (the seed holds seven types).
    struct Damage {
        const char* file;
        bool types;
        bool names;
        bool languages;
    };
    // The flags go from the top down: a row with names but no languages means that the tree can be
    // read to its second level and the damage cuts off the third.
    const Damage damages[] = {
        {"damaged_count-enlarged.dll", false, false, false},
        {"damaged_directory-loop.dll", true, true, false},
        {"damaged_name-length-past-directory.dll", true, false, false},
        {"damaged_name-entry-is-data.dll", true, false, false},
        {"damaged_language-entry-is-directory.dll", true, true, false},
        {"damaged_language-directory-empty.dll", true, true, false},
        {"damaged_data-outside-image.dll", true, true, false},
        {"damaged_data-size-wraps.dll", true, true, false},
        {"damaged_many-sections-far-root.dll", false, false, false},
        {"small_no-read-far-root-string.dll", false, false, false},
    };
    for (const Damage& damage : damages) {
        const std::string path = FixturePath(damage.file);
        ResourceFile file = ResourceFile::Open(path.c_str());
        // A file that does not open is accepted only where the row expects no types at all;
        // otherwise the damage took more than it should.
        if (!file.IsOpen()) {
            // The system refuses some of them already.
            EXPECT_FALSE(damage.types) << damage.file << " did not open: " << GetLastError();
            continue;
        }
        size_t visits = 0;
        const std::string listed = LibraryListing(file.Module(), visits);
        // Each level at most its directory's 2 x 65535 entries, the three
        // levels of seven types of a few names each far fewer.
        EXPECT_LT(visits, 1000u) << damage.file << ":\n" << listed;
        // The levels are told apart by marks in the text: "type " and "  name " begin their lines,
        // and the slash stands between a language and its size.
        EXPECT_EQ(listed.find("type ") != std::string::npos, damage.types) << damage.file << ":\n" << listed;
        EXPECT_EQ(listed.find("  name ") != std::string::npos, damage.names) << damage.file << ":\n" << listed;
        EXPECT_EQ(listed.find("/") != std::string::npos, damage.languages) << damage.file << ":\n" << listed;
        // A language's bytes lie inside the file.
        WIN32_FILE_ATTRIBUTE_DATA attributes{};
        ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &attributes));
        // Goes from slash to slash; stoul reads the digits behind each one and stops at the next
        // space or line end, so " 1033/20" gives 20.
        for (size_t at = listed.find('/'); at != std::string::npos; at = listed.find('/', at + 1))
            EXPECT_LE(std::stoul(listed.substr(at + 1)), attributes.nFileSizeLow) << damage.file << ":\n" << listed;
    }
}

}  // namespace
