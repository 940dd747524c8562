// Names of a named file's resources under each test locale's code page,
// through the library and through the plain calls over the same view: a
// name that ends in a lead byte with nothing behind it. LoadMenuA asks
// FindResourceA, whose conversion ends the name there; LoadBitmapA
// converts the name as MultiByteToWideChar does, the lead byte a
// character of its own.
#include <string>

#include "reslib/file_resources.h"
#include "tests/reslib/hand_made_view.h"
#include "tests/reslib/reslib_test.h"
#include "tests/reslib/resource_descriptions.h"
#include "tests/support/code_pages.h"
#include "tests/support/handles.h"
#include "tests/support/resource_types.h"

using namespace vantrel;

namespace {

constexpr UINT JAPANESE_CODE_PAGE = 932;

// A 1-bit bitmap of 8 x 1 pixels, black and white.
std::vector<uint8_t> SmallBitmap()
{
    std::vector<uint8_t> dib(40 + 2 * 4 + 4, 0);
    dib[0] = 40;      // header size
    dib[4] = 8;       // width
    dib[8] = 1;       // height
    dib[12] = 1;      // planes
    dib[14] = 1;      // bits a pixel
    for (size_t i = 44; i < 47; ++i) dib[i] = 0xFF;  // white behind black
    dib[48] = 0xA5;
    return dib;
}

using FileNameTest = ReslibTest;

TEST_F(FileNameTest, ANameEndingInALeadByteIsLookedUpAsByTheLoaderOfItsKind)
{
    ASSERT_TRUE(LocaleTook());
    const bool japanese = GetACP() == JAPANESE_CODE_PAGE;
    const char* const name = "AB\x81";
    {
        HandMadeView view({TYPE_MENU, 0, 0x2000, OneItemMenu(12), L"AB"}, SCN_READ, false);
        ASSERT_TRUE(view.Made());
        OwnedMenu mine(static_cast<HMENU>(ReadFileResource(view.Module(), MENU_KIND, name, 0, 0).handle));
        UniqueMenu system(LoadMenuA(view.Module(), name));
        const std::string library = mine ? DescribeMenu(mine.get()) : "none";
        EXPECT_EQ(library, system ? DescribeMenu(system.get()) : "none") << DescribeLocale();
        // Under 932 0x81 leads a pair: the menu "AB".
        EXPECT_EQ(library != "none", japanese) << DescribeLocale() << ": " << library;
    }
    {
        HandMadeView view({TYPE_BITMAP, 0, 0x2000, SmallBitmap(), L"AB"}, SCN_READ, false);
        ASSERT_TRUE(view.Made());
        const auto mine = static_cast<HBITMAP>(ReadFileResource(view.Module(), BITMAP_KIND, name, 0, 0).handle);
        const HBITMAP system = LoadBitmapA(view.Module(), name);
        EXPECT_EQ(DescribeBitmap(mine), DescribeBitmap(system)) << DescribeLocale();
        EXPECT_EQ(mine, nullptr) << DescribeLocale() << ": the bitmap loader's name keeps the lead byte";
        if (mine) DeleteObject(mine);
        if (system) DeleteObject(system);
    }
}

}  // namespace
