// Resources of named files as the library checks them: valid files in
// every form, the rare ones among them, give what the plain calls on the
// same mapping give (the same picture, size, menu and text); damaged files
// of every kind give nothing, and the table says beside each what the
// plain route does with it.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/reslib/reslib_test.h"
#include "tests/reslib/resource_descriptions.h"
#include "tests/support/handles.h"

using namespace vantrel;

namespace {

std::string LibraryString(const std::string& file, int32_t number, int32_t maximumLength)
{
    return LibraryLoad(LoadedKind::String, number, nullptr, 0, file.c_str(), maximumLength).text;
}

std::string PlainString(const std::string& file, int32_t number, int32_t maximumLength)
{
    HMODULE module = MapResourceFile(file.c_str());
    const std::string text = PlainLoad(LoadedKind::String, module, number, nullptr, maximumLength).text;
    if (module) FreeLibrary(module);
    return text;
}

using FileResourceTest = ReslibTest;

TEST_F(FileResourceTest, ValidResourcesOfEveryFormGiveWhatThePlainCallsGive)
{
    const std::string variants = FixturePath("variants.dll");
    const std::string unusual = FixturePath("unusual.dll");
    // The run-length encoded bitmaps the damaged copies are made from.
    const std::string rle8 = FixturePath("damaged_rle8-intact.dll");
    const std::string rle4 = FixturePath("damaged_rle4-intact.dll");
    const std::string shortBlocks = FixturePath("damaged_string-block-short.dll");
    const std::string pageAligned = FixturePath("small_file-align-4k.dll");
    const std::string cutByOne = FixturePath("damaged_cursor-cut-1.dll");
    const std::string cutByFour = FixturePath("damaged_cursor-cut-4.dll");
    struct Resource {
        const std::string& file;
        LoadedKind kind;
        int32_t number;
        const char* name;
        bool present = true;  // false: neither route gives anything
    };
    const Resource resources[] = {
        // The common forms.
        {variants, LoadedKind::Icon, 1, ""},     {variants, LoadedKind::Cursor, 1, ""},
        {fileA_, LoadedKind::Icon, 1, ""},       {fileA_, LoadedKind::Icon, -1, "picture"},
        {fileA_, LoadedKind::Cursor, 1, ""},     {fileA_, LoadedKind::Cursor, -1, "POINTER"},
        {fileA_, LoadedKind::Bitmap, 1, ""},     {fileA_, LoadedKind::Bitmap, -1, "image"},
        {variants, LoadedKind::Bitmap, 101, ""}, {variants, LoadedKind::Bitmap, 102, ""},
        {variants, LoadedKind::Bitmap, 103, ""}, {variants, LoadedKind::Bitmap, 104, ""},
        {variants, LoadedKind::Bitmap, 105, ""}, {variants, LoadedKind::Bitmap, 106, ""},
        {variants, LoadedKind::Bitmap, 108, ""}, {variants, LoadedKind::Bitmap, 109, ""},
        {variants, LoadedKind::Bitmap, 110, ""}, {variants, LoadedKind::Bitmap, 116, ""},
        {variants, LoadedKind::Bitmap, 117, ""}, {variants, LoadedKind::Bitmap, 124, ""},
        {variants, LoadedKind::Bitmap, 132, ""}, {variants, LoadedKind::Bitmap, 133, ""},
        {rle8, LoadedKind::Bitmap, 1, ""},       {rle4, LoadedKind::Bitmap, -1, "image"},
        {variants, LoadedKind::Menu, 1, ""},     {variants, LoadedKind::Menu, 2, ""},
        {fileA_, LoadedKind::Menu, 1, ""},       {fileA_, LoadedKind::Menu, -1, "Baum"},
        // The rare ones: pictures with 12-byte headers (colours of three
        // bytes), a 1-bit bitmap of black and red (a colour bitmap, as the
        // system makes it), a bitmap 20,000 x 2, menus 33 levels deep and
        // one of 5,000 items.
        {unusual, LoadedKind::Icon, 1, ""},      {unusual, LoadedKind::Cursor, 1, ""},
        {unusual, LoadedKind::Bitmap, 201, ""},  {unusual, LoadedKind::Bitmap, 204, ""},
        {unusual, LoadedKind::Bitmap, 208, ""},  {unusual, LoadedKind::Bitmap, 224, ""},
        {unusual, LoadedKind::Bitmap, 301, ""},  {unusual, LoadedKind::Bitmap, 324, ""},
        {unusual, LoadedKind::Menu, 1, ""},      {unusual, LoadedKind::Menu, 2, ""},
        {unusual, LoadedKind::Menu, 3, ""},
        // String blocks that end after their third entry: the entries in
        // them load, the one behind is in no block.
        {shortBlocks, LoadedKind::String, 1, nullptr},        {shortBlocks, LoadedKind::String, 2, nullptr},
        {shortBlocks, LoadedKind::String, 3, nullptr, false}, {shortBlocks, LoadedKind::String, 0, nullptr, false},
        // A file aligned to pages in the file too (mapped from the file).
        {pageAligned, LoadedKind::Menu, 1, ""},
        // Cursor images cut short by 1 or 4 bytes of their mask: the system
        // draws them without one.
        {cutByOne, LoadedKind::Cursor, 1, ""},   {cutByOne, LoadedKind::Cursor, -1, "POINTER"},
        {cutByFour, LoadedKind::Cursor, 1, ""},  {cutByFour, LoadedKind::Cursor, -1, "POINTER"},
    };
    for (const Resource& r : resources) {
        const std::string what = r.file.substr(r.file.find_last_of('\\') + 1) + " " +
                                 DescribeProbe({r.kind, r.number, r.name});
        const std::string plain = PlainDescription(r.file, r.kind, r.number, r.name);
        EXPECT_EQ(plain != "none", r.present) << what << ": the plain call gives " << plain;
        EXPECT_EQ(LibraryDescription(r.file, r.kind, r.number, r.name), plain) << what;
    }
}

// Icons and cursors in rare forms that the system loads, plain and at a
// size: the library gives what LoadImageA gives. A 32-bit icon without a
// mask, an odd height, a member numbered 0, groups with type 0, reserved
// word 1 or a count past their entries; a cursor whose hot spot reads
// "RIFF" (the system's icon maker would take it for an animated cursor and
// read past it); an animated cursor and icon, which the system falls back
// to where no group has the number.
TEST_F(FileResourceTest, RareIconAndCursorFormsGiveWhatThePlainCallGives)
{
    const std::string file = FixturePath("icon_forms.dll");
    const struct {
        const char* what;
        LoadedKind kind;
        int32_t number;
    } forms[] = {
        {"an 8-bit icon", LoadedKind::Icon, 1},
        {"a 32-bit icon without a mask", LoadedKind::Icon, 2},
        {"an odd height", LoadedKind::Icon, 3},
        {"a member numbered 0", LoadedKind::Icon, 4},
        {"a group of type 0", LoadedKind::Icon, 5},
        {"a group with reserved word 1", LoadedKind::Icon, 6},
        {"a group counting 3 of its 1 entry", LoadedKind::Icon, 7},
        {"a cursor whose hot spot reads RIFF", LoadedKind::Cursor, 1},
        {"an animated cursor", LoadedKind::Cursor, 2},
        {"an animated icon", LoadedKind::Icon, 8},
    };
    for (const auto& form : forms) {
        const std::string plain = PlainDescription(file, form.kind, form.number, "");
        EXPECT_NE(plain, "none") << form.what << ": the plain call loads nothing";
        EXPECT_EQ(LibraryDescription(file, form.kind, form.number, ""), plain) << form.what;
    }

    // The hot spot as the plain call gives it: the bytes "RIFF" as two numbers.
    EXPECT_NE(LibraryDescription(file, LoadedKind::Cursor, 1, "").find("32x32 hot spot 18770,17990"), std::string::npos)
        << LibraryDescription(file, LoadedKind::Cursor, 1, "");

    UniqueModule module(MapResourceFile(file.c_str()));
    ASSERT_TRUE(module);
    for (const auto& form : forms) {
        for (int32_t side : {16, 48}) {
            const bool icon = form.kind == LoadedKind::Icon;
            HICON plain = static_cast<HICON>(LoadImageA(module.get(), MAKEINTRESOURCEA(form.number),
                                                        icon ? IMAGE_ICON : IMAGE_CURSOR, side, side, 0));
            HICON library = icon ? LoadIconResource(form.number, "", 0, file.c_str(), side, side)
                                 : LoadCursorResource(form.number, "", 0, file.c_str(), side, side);
            EXPECT_NE(plain, nullptr) << form.what << " at " << side;
            EXPECT_EQ(DescribeIcon(library), DescribeIcon(plain)) << form.what << " at " << side;
            if (plain) DestroyIcon(plain);
            if (library) DestroyIcon(library);
        }
    }
}

// A top-down bitmap (negative height) shows its rows from the top: the
// bottom-up bitmap of the same rows, upside down. (Wine's LoadBitmapA gives
// it as a black bitmap of the right size.)
TEST_F(FileResourceTest, TopDownBitmapIsTheBottomUpOneUpsideDown)
{
    const std::string variants = FixturePath("variants.dll");
    OwnedBitmap bottomUp(LoadBitmapResource(124, "", 0, variants.c_str()));
    OwnedBitmap topDown(LoadBitmapResource(125, "", 0, variants.c_str()));
    const SIZE size = BitmapSize(topDown.get());
    ASSERT_EQ(size.cx, 13);
    ASSERT_EQ(size.cy, 7);
    std::vector<DWORD> flipped = BitmapPixels(bottomUp.get());
    ASSERT_EQ(flipped.size(), 91u);
    for (int row = 0; row < size.cy / 2; ++row)
        std::swap_ranges(flipped.begin() + row * size.cx, flipped.begin() + (row + 1) * size.cx,
                         flipped.begin() + (size.cy - 1 - row) * size.cx);
    EXPECT_EQ(BitmapPixels(topDown.get()), flipped);
}

// Texts beyond the ANSI code page are converted as LoadStringA converts
// them, cut as it cuts them; a block without the neutral language is
// chosen as the system chooses it, whatever the thread's locale.
TEST_F(FileResourceTest, TextsAreConvertedCutAndChosenAsThePlainCallDoes)
{
    const std::string variants = FixturePath("variants.dll");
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
        EXPECT_EQ(LibraryDescription(fileA_, LoadedKind::Icon, -1, name),
                  PlainDescription(fileA_, LoadedKind::Icon, -1, name))
            << Quoted(name);
    }
}

// What the plain route does with a damaged file: gives nothing either,
// loads some of it (where the checks refuse more than the system would),
// or crashes (then it is not run here; the fuzz harness's kept files show
// such crashes in a child process).
enum class Plain { Nothing, Loads, Crashes };

// Every kind of damage that crashed or hung the system's loaders, or that
// the checks must refuse: the file still maps, but nothing of it loads,
// through any of the five loaders, and with the report flag each reports
// the resource as missing.
TEST_F(FileResourceTest, DamagedFilesLoadNothingThroughAnyLoader)
{
    struct Damage {
        const char* file;
        Plain plain;
    };
    const Damage damages[] = {
        // Headers, sections and data entries.
        {"damaged_data-outside-image", Plain::Crashes},
        {"damaged_data-in-headers", Plain::Nothing},
        {"damaged_data-size-wraps", Plain::Loads},
        {"damaged_raw-size-cut", Plain::Crashes},
        {"damaged_raw-size-cut-inside", Plain::Loads},
        {"damaged_virtual-size-cut", Plain::Loads},
        // Only two data directories: none for the resources.
        {"damaged_directories-two", Plain::Nothing},
        // The directory: counts, loops, names and entries of the wrong kind.
        {"damaged_count-enlarged", Plain::Nothing},
        {"damaged_directory-loop", Plain::Nothing},
        {"damaged_name-length-past-directory", Plain::Nothing},
        {"damaged_name-entry-is-data", Plain::Nothing},
        {"damaged_language-entry-is-directory", Plain::Nothing},
        {"damaged_language-directory-empty", Plain::Nothing},
        // Menus: never ending, the extended word on a standard one, nested
        // deeper than the checks take (the system's walk recurses on the
        // stack), 5,000 items whose last one does not end them.
        {"damaged_menu-never-ends", Plain::Loads},
        {"damaged_menu-extended-word", Plain::Crashes},
        {"damaged_menu-deep", Plain::Loads},
        {"long_menu_open", Plain::Crashes},
        {"damaged_string-past-block", Plain::Crashes},
        // Icons and cursors: heights and headers that crash the system, an
        // icon taller than the checks take one.
        {"damaged_icon-height-1", Plain::Crashes},
        {"damaged_icon-height-minus-1", Plain::Crashes},
        {"damaged_icon-header-12", Plain::Crashes},
        {"damaged_icon-width-0", Plain::Crashes},
        {"tall_icon", Plain::Loads},
        // Bitmaps: sides, and run-length ones whose stream is two bytes:
        // 16384 x 16384, and one row past the pixels the checks take.
        {"damaged_bitmap-width-huge", Plain::Nothing},
        {"damaged_bitmap-height-huge", Plain::Nothing},
        {"damaged_rle8-huge", Plain::Nothing},
        {"damaged_rle8-past-pixel-bound", Plain::Loads},
        // Run-length streams that pass their data, their row or the picture,
        // or never end.
        {"damaged_rle8-size-past-resource", Plain::Loads},
        {"damaged_rle8-absolute-past-data", Plain::Loads},
        {"damaged_rle8-run-past-row", Plain::Loads},
        {"damaged_rle8-absolute-past-row", Plain::Loads},
        {"damaged_rle8-delta-past-row", Plain::Loads},
        {"damaged_rle8-delta-past-picture", Plain::Loads},
        {"damaged_rle8-no-end", Plain::Loads},
        {"damaged_rle8-top-down", Plain::Loads},
        {"damaged_rle8-size-zero", Plain::Loads},
        {"damaged_rle4-absolute-past-data", Plain::Loads},
        {"damaged_rle4-run-past-row", Plain::Loads},
        {"damaged_rle4-absolute-past-row", Plain::Loads},
    };
    // The undamaged copy gives every probe: the probes ask for what is there.
    const std::string seed = FixturePath("damaged_none.dll");
    for (const Probe& p : SEED_PROBES)
        EXPECT_NE(LibraryDescription(seed, p.kind, p.number, p.name), "none") << "undamaged " << DescribeProbe(p);

    std::vector<std::string> expected;
    for (const Damage& damage : damages) {
        const std::string file = FixturePath((std::string(damage.file) + ".dll").c_str());
        {
            UniqueModule mapped(MapResourceFile(file.c_str()));
            ASSERT_TRUE(mapped) << damage.file << " does not even map";
        }
        int plainLoaded = 0;
        for (const Probe& p : SEED_PROBES) {
            EXPECT_EQ(LibraryDescription(file, p.kind, p.number, p.name), "none") << damage.file << ": " << DescribeProbe(p);
            if (damage.plain != Plain::Crashes)
                plainLoaded += PlainDescription(file, p.kind, p.number, p.name) != "none";
        }
        if (damage.plain == Plain::Nothing) {
            EXPECT_EQ(plainLoaded, 0) << damage.file << ": the plain route loads";
        } else if (damage.plain == Plain::Loads) {
            EXPECT_GT(plainLoaded, 0) << damage.file << ": the plain route loads nothing";
        }

        for (const Loader& loader : HandleLoaders()) {
            EXPECT_EQ(loader.full(1, "", 1, file.c_str()), nullptr) << damage.file << ": " << loader.name;
            expected.push_back(std::string(loader.reportPrefix) + "1" + MISSING_RESOURCE_SUFFIX);
        }
        EXPECT_EQ(LibraryLoad(LoadedKind::String, 1, nullptr, 1, file.c_str(), 100).text, "") << damage.file;
        expected.push_back("Der angegeben String >>1<< ist leer oder existiert nicht!");
        EXPECT_EQ(Slot1(), nullptr) << damage.file;
    }
    const auto& seen = TakeBoxes();
    ASSERT_EQ(seen.size(), expected.size()) << DescribeBoxes();
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].caption, "Info") << i;
        EXPECT_EQ(seen[i].text, expected[i]) << i;
    }
}

}  // namespace
