// Resources of named files as the library checks them: damaged files of
// every kind that crashed or hung the system's loaders give nothing, and
// valid files in every form give what the plain calls on the same mapping
// give (the same picture, size, menu and text).
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/reslib/reslib_test.h"
#include "tests/support/handles.h"
#include "tests/support/pixels.h"

using namespace vantrel;

namespace {

constexpr DWORD FILE_MAPPING = LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE;

// ---- What a handle shows, for comparing two of them ----------------------

std::string Hex(const std::vector<DWORD>& pixels)
{
    std::ostringstream out;
    out << pixels.size() << " pixels";
    for (size_t i = 0; i < pixels.size() && i < 4; ++i) out << " " << std::hex << pixels[i];
    return out.str();
}

// Size, hot spot, kind and the picture drawn at its own size over black
// and over white (so that mask and alpha show).
std::string DescribeIcon(HICON icon)
{
    if (!icon) return "none";
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return "no icon info";
    BITMAP mask{};
    GetObjectA(info.hbmMask, sizeof(mask), &mask);
    const int width = mask.bmWidth;
    const int height = info.hbmColor ? mask.bmHeight : mask.bmHeight / 2;
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    auto draw = [&](DWORD background) {
        return RenderPixels(width, height, [&](HDC dc) {
                   PatBlt(dc, 0, 0, width, height, background);
                   return DrawIconEx(dc, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL) != 0;
               })
            .data;
    };
    const std::vector<DWORD> onBlack = draw(BLACKNESS);
    const std::vector<DWORD> onWhite = draw(WHITENESS);
    std::ostringstream out;
    out << (info.fIcon ? "icon " : "cursor ") << width << "x" << height << " hot spot " << info.xHotspot << ","
        << info.yHotspot << " on black " << Hex(onBlack) << " on white " << Hex(onWhite);
    // Every pixel counts, not only the ones shown.
    for (DWORD pixel : onBlack) out << static_cast<char>('a' + pixel % 26);
    for (DWORD pixel : onWhite) out << static_cast<char>('a' + pixel % 26);
    return out.str();
}

std::string DescribeBitmap(HBITMAP bitmap)
{
    if (!bitmap) return "none";
    BITMAP info{};
    GetObjectA(bitmap, sizeof(info), &info);
    std::ostringstream out;
    out << info.bmWidth << "x" << info.bmHeight << " " << info.bmBitsPixel << " bits " << info.bmPlanes
        << " planes " << Hex(BitmapPixels(bitmap)) << " ";
    for (DWORD pixel : BitmapPixels(bitmap)) out << std::hex << pixel << ",";
    return out.str();
}

std::string DescribeMenu(HMENU menu)
{
    if (!menu) return "none";
    std::ostringstream out;
    const int count = GetMenuItemCount(menu);
    out << "[" << count << ":";
    for (int i = 0; i < count; ++i) {
        char text[256] = "";
        MENUITEMINFOA item{};
        item.cbSize = sizeof(item);
        item.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
        item.dwTypeData = text;
        item.cch = sizeof(text);
        GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &item);
        out << " {" << std::hex << item.fType << " " << item.fState << " \"" << PrintableBytes(text) << "\"";
        // A popup's id is its menu handle.
        if (item.hSubMenu) out << " " << DescribeMenu(item.hSubMenu);
        else out << " " << std::dec << item.wID;
        out << "}";
    }
    out << "]";
    return out.str();
}

// ---- The plain route: the same mapping by hand and the plain call ------

struct PlainFile {
    explicit PlainFile(const std::string& path) : module(LoadLibraryExA(path.c_str(), nullptr, FILE_MAPPING)) {}
    ~PlainFile()
    {
        if (module) FreeLibrary(module);
    }
    HMODULE module;
};

std::string PlainIcon(const std::string& file, LPCSTR name, bool icon)
{
    PlainFile plain(file);
    HICON handle = static_cast<HICON>(
        LoadImageA(plain.module, name, icon ? IMAGE_ICON : IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
    const std::string description = DescribeIcon(handle);
    if (handle) DestroyIcon(handle);
    return description;
}

std::string LibraryIcon(const std::string& file, int32_t number, const char* name, bool icon)
{
    HICON handle = icon ? LoadIconResource(number, name, 0, file.c_str()) : LoadCursorResource(number, name, 0, file.c_str());
    const std::string description = DescribeIcon(handle);
    if (handle) DestroyIcon(handle);
    return description;
}

LPCSTR AsName(int32_t number, const char* name)
{
    return number >= 0 ? MAKEINTRESOURCEA(number) : name;
}

std::string PlainString(const std::string& file, int32_t number, int32_t maximumLength)
{
    PlainFile plain(file);
    std::string buffer(static_cast<size_t>(maximumLength) + 1, 'X');
    LoadStringA(plain.module, static_cast<UINT>(number), &buffer[0], maximumLength + 1);
    return buffer.c_str();
}

std::string LibraryString(const std::string& file, int32_t number, int32_t maximumLength)
{
    char* start = WorkCursor;
    const std::string text = LoadStringResource(start, number, maximumLength, 0, file.c_str());
    WorkCursor = start;
    return text;
}

using FileResourceTest = ReslibTest;

TEST_F(FileResourceTest, ValidPicturesOfEveryFormGiveWhatThePlainCallsGive)
{
    const std::string variants = FixturePath("variants.dll");
    // The run-length encoded bitmaps the damaged copies are made from.
    const std::string rle8 = FixturePath("damaged_rle8-intact.dll");
    const std::string rle4 = FixturePath("damaged_rle4-intact.dll");
    struct Picture {
        const std::string& file;
        ResourceKind kind;
        int32_t number;
        const char* name;
    };
    const Picture pictures[] = {
        {variants, ResourceKind::Icon, 1, ""},      {variants, ResourceKind::Cursor, 1, ""},
        {fileA_, ResourceKind::Icon, 1, ""},        {fileA_, ResourceKind::Icon, -1, "picture"},
        {fileA_, ResourceKind::Cursor, 1, ""},      {fileA_, ResourceKind::Cursor, -1, "POINTER"},
        {fileA_, ResourceKind::Bitmap, 1, ""},      {fileA_, ResourceKind::Bitmap, -1, "image"},
        {variants, ResourceKind::Bitmap, 101, ""},  {variants, ResourceKind::Bitmap, 102, ""},
        {variants, ResourceKind::Bitmap, 103, ""},  {variants, ResourceKind::Bitmap, 104, ""},
        {variants, ResourceKind::Bitmap, 105, ""},  {variants, ResourceKind::Bitmap, 106, ""},
        {variants, ResourceKind::Bitmap, 108, ""},  {variants, ResourceKind::Bitmap, 109, ""},
        {variants, ResourceKind::Bitmap, 110, ""},  {variants, ResourceKind::Bitmap, 116, ""},
        {variants, ResourceKind::Bitmap, 117, ""},  {variants, ResourceKind::Bitmap, 124, ""},
        {variants, ResourceKind::Bitmap, 132, ""},
        {variants, ResourceKind::Bitmap, 133, ""},
        {rle8, ResourceKind::Bitmap, 1, ""},        {rle4, ResourceKind::Bitmap, -1, "image"},
    };
    for (const Picture& p : pictures) {
        const std::string what = std::string(LoaderOf(p.kind).name) + " " + std::to_string(p.number) + " " + p.name;
        std::string plain;
        std::string ours;
        if (p.kind == ResourceKind::Bitmap) {
            PlainFile file(p.file);
            HBITMAP bitmap = LoadBitmapA(file.module, AsName(p.number, p.name));
            plain = DescribeBitmap(bitmap);
            DeleteObject(bitmap);
            UniqueGdiObject loaded(LoadBitmapResource(p.number, p.name, 0, p.file.c_str()));
            ours = DescribeBitmap(static_cast<HBITMAP>(loaded.get()));
        } else {
            const bool icon = p.kind == ResourceKind::Icon;
            plain = PlainIcon(p.file, AsName(p.number, p.name), icon);
            ours = LibraryIcon(p.file, p.number, p.name, icon);
        }
        EXPECT_NE(plain, "none") << what;
        EXPECT_EQ(ours, plain) << what;
    }
}

// A top-down bitmap (negative height) shows its rows from the top: the
// bottom-up bitmap of the same rows, upside down. (Wine's LoadBitmapA gives
// it as a black bitmap of the right size.)
TEST_F(FileResourceTest, TopDownBitmapIsTheBottomUpOneUpsideDown)
{
    const std::string variants = FixturePath("variants.dll");
    UniqueGdiObject bottomUp(LoadBitmapResource(124, "", 0, variants.c_str()));
    UniqueGdiObject topDown(LoadBitmapResource(125, "", 0, variants.c_str()));
    const SIZE size = BitmapSize(static_cast<HBITMAP>(topDown.get()));
    ASSERT_EQ(size.cx, 13);
    ASSERT_EQ(size.cy, 7);
    std::vector<DWORD> flipped = BitmapPixels(static_cast<HBITMAP>(bottomUp.get()));
    ASSERT_EQ(flipped.size(), 91u);
    for (int row = 0; row < size.cy / 2; ++row)
        std::swap_ranges(flipped.begin() + row * size.cx, flipped.begin() + (row + 1) * size.cx,
                         flipped.begin() + (size.cy - 1 - row) * size.cx);
    EXPECT_EQ(BitmapPixels(static_cast<HBITMAP>(topDown.get())), flipped);
}

TEST_F(FileResourceTest, ValidMenusAndTextsGiveWhatThePlainCallsGive)
{
    const std::string variants = FixturePath("variants.dll");
    struct Menu {
        const std::string& file;
        int32_t number;
        const char* name;
    };
    for (const Menu& m : {Menu{variants, 1, ""}, Menu{variants, 2, ""}, Menu{fileA_, 1, ""}, Menu{fileA_, -1, "Baum"}}) {
        PlainFile file(m.file);
        HMENU plain = LoadMenuA(file.module, AsName(m.number, m.name));
        const std::string expected = DescribeMenu(plain);
        DestroyMenu(plain);
        UniqueMenu ours(LoadMenuResource(m.number, m.name, 0, m.file.c_str()));
        EXPECT_NE(expected, "none") << m.number;
        EXPECT_EQ(DescribeMenu(ours.get()), expected) << m.file << " menu " << m.number << " " << m.name;
    }

    // Texts beyond the ANSI code page are converted as LoadStringA converts
    // them, cut as it cuts them; a block without the neutral language is
    // chosen as the system chooses it, whatever the thread's locale.
    const LCID before = GetThreadLocale();
    for (LCID locale : {before, MAKELCID(0x0407, SORT_DEFAULT), MAKELCID(0x040C, SORT_DEFAULT),
                        MAKELCID(0x0809, SORT_DEFAULT), MAKELCID(0x0411, SORT_DEFAULT)}) {
        SetThreadLocale(locale);
        for (int32_t number : {1, 16, 32, 48, 64, 65}) {
            for (int32_t maximumLength : {1, 3, 6, 100}) {
                EXPECT_EQ(LibraryString(variants, number, maximumLength), PlainString(variants, number, maximumLength))
                    << "entry " << number << " at most " << maximumLength << " in locale " << std::hex << locale;
            }
        }
        for (int32_t number : {1, 2, 100, 200, 65535}) {
            EXPECT_EQ(LibraryString(fileA_, number, 255), PlainString(fileA_, number, 255)) << number;
        }
    }
    SetThreadLocale(before);
}

// Names are looked up as FindResourceA looks them up: in upper case, and
// "#" with a decimal number names that number.
TEST_F(FileResourceTest, NamesAreLookedUpAsTheSystemLooksThemUp)
{
    for (const char* name : {"picture", "Picture", "PICTURE", "PICTUR", "PICTURES", "#1", "#01", "#0", "#65535",
                             "#70000", "#65536", "#4294967297", "", "1", "#", "#1x", "# 1", "#+1", "#-1",
                             "#32512"}) {
        EXPECT_EQ(LibraryIcon(fileA_, -1, name, true), PlainIcon(fileA_, name, true)) << Quoted(name);
    }
}

// Every kind of damage that crashed or hung the system's loaders: the
// file still maps, but nothing of it loads, through any of the five
// loaders, and with the report flag each reports the resource as missing.
TEST_F(FileResourceTest, DamagedFilesLoadNothingThroughAnyLoader)
{
    struct Probe {
        ResourceKind kind;
        int32_t number;
        const char* name;
    };
    const Probe probes[] = {
        {ResourceKind::Menu, 1, ""},       {ResourceKind::Menu, -1, "BAUM"},    {ResourceKind::Icon, 1, ""},
        {ResourceKind::Icon, -1, "PICTURE"}, {ResourceKind::Cursor, 1, ""},     {ResourceKind::Cursor, -1, "POINTER"},
        {ResourceKind::Bitmap, 1, ""},     {ResourceKind::Bitmap, -1, "IMAGE"},
    };
    const int32_t strings[] = {1, 100, 200};
    const char* damages[] = {
        "data-outside-image", "data-in-headers",   "data-size-wraps",     "count-enlarged",
        "raw-size-cut",       "raw-size-cut-inside", "virtual-size-cut",  "directory-loop",      "menu-never-ends",
        "menu-extended-word", "menu-deep",         "string-past-block",   "icon-height-1",
        "icon-height-minus-1", "icon-header-12",   "icon-width-0",        "bitmap-width-huge",
        "bitmap-height-huge",
        // Run-length streams that pass their data, their row or the picture,
        // or never end.
        "rle8-size-past-resource", "rle8-absolute-past-data", "rle8-run-past-row", "rle8-absolute-past-row",
        "rle8-delta-past-row", "rle8-delta-past-picture", "rle8-no-end", "rle8-top-down", "rle8-size-zero",
        "rle4-absolute-past-data", "rle4-run-past-row", "rle4-absolute-past-row",
    };
    // The undamaged copy gives every probe: the probes ask for what is there.
    const std::string seed = FixturePath("damaged_none.dll");
    for (const Probe& p : probes) {
        void* handle = LoaderOf(p.kind).full(p.number, p.name, 0, seed.c_str());
        EXPECT_NE(handle, nullptr) << "undamaged " << LoaderOf(p.kind).name << " " << p.number << " " << p.name;
        if (p.kind == ResourceKind::Icon || p.kind == ResourceKind::Cursor) DestroyIcon(static_cast<HICON>(handle));
        ReleaseHandle(p.kind, handle);
    }
    for (int32_t number : strings) EXPECT_NE(LibraryString(seed, number, 100), "") << "undamaged string " << number;

    std::vector<std::string> expected;
    for (const char* damage : damages) {
        const std::string file = FixturePath((std::string("damaged_") + damage + ".dll").c_str());
        {
            PlainFile mapped(file);
            ASSERT_NE(mapped.module, nullptr) << damage << " does not even map";
        }
        for (const Probe& p : probes) {
            const Loader& loader = LoaderOf(p.kind);
            EXPECT_EQ(loader.full(p.number, p.name, 0, file.c_str()), nullptr)
                << damage << ": " << loader.name << " " << p.number << " " << p.name;
        }
        for (int32_t number : strings)
            EXPECT_EQ(LibraryString(file, number, 100), "") << damage << ": string " << number;

        for (const Loader& loader : LOADERS) {
            EXPECT_EQ(loader.full(1, "", 1, file.c_str()), nullptr) << damage << ": " << loader.name;
            expected.push_back(std::string(loader.reportPrefix) + "1" + MISSING_RESOURCE_SUFFIX);
        }
        char* start = WorkCursor;
        EXPECT_STREQ(LoadStringResource(start, 1, 100, 1, file.c_str()), "") << damage;
        WorkCursor = start;
        expected.push_back("Der angegeben String >>1<< ist leer oder existiert nicht!");
        EXPECT_EQ(Slot1(), nullptr) << damage;
    }
    const auto& seen = TakeBoxes();
    ASSERT_EQ(seen.size(), expected.size()) << DescribeBoxes();
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].caption, "Info") << i;
        EXPECT_EQ(seen[i].text, expected[i]) << i;
    }
}

}  // namespace
