// Icons and cursors at a size: from the own module, a named file and the
// system's numbers, the image comes back at the size asked (0: the
// system's size), with the pixels LoadImageA gives at that size, and it is
// the caller's own.
#include <sstream>
#include <string>
#include <vector>

#include "tests/reslib/reslib_test.h"
#include "tests/support/format_facts.h"

using namespace vantrel;

namespace {


// An icon's or cursor's own bitmaps, read back as 32-bit pixels.
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<DWORD> colour;  // empty for a monochrome image
    std::vector<DWORD> mask;

    bool operator==(const IconImage& other) const
    {
        return width == other.width && height == other.height && colour == other.colour && mask == other.mask;
    }
};

std::vector<DWORD> Pixels(HBITMAP bitmap, int width, int height)
{
    std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rows != height) pixels.clear();
    return pixels;
}

IconImage ImageOf(HICON icon)
{
    IconImage image;
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return image;
    BITMAP mask{};
    GetObjectA(info.hbmMask, sizeof mask, &mask);
    image.width = mask.bmWidth;
    // Without a colour bitmap the mask holds the AND and the XOR half.
    image.height = info.hbmColor ? mask.bmHeight : mask.bmHeight / 2;
    if (info.hbmColor) image.colour = Pixels(info.hbmColor, image.width, image.height);
    image.mask = Pixels(info.hbmMask, mask.bmWidth, mask.bmHeight);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return image;
}

std::string Describe(const IconImage& image)
{
    std::ostringstream out;
    out << image.width << "x" << image.height;
    if (!image.colour.empty()) out << " centre 0x" << std::hex << (image.colour[image.colour.size() / 2] & 0xFFFFFF);
    return out.str();
}

// Where an image is taken from: the own module (""), a named file, or the
// system (a system number with the own module).
struct Source {
    const char* what;
    std::string file;
    int32_t number;
};

class SizedLoaderTest : public ReslibTest {
protected:
    // The image LoadImageA gives for the same resource at that size, on the
    // same module (a named file mapped by hand as the library maps it).
    IconImage PlainImage(const Source& source, UINT type, int width, int height)
    {
        HMODULE module = nullptr;
        if (!source.file.empty()) {
            module = MapResourceFile(source.file.c_str());
        } else if (!(source.number >= 32512 && source.number <= 32517)) {
            module = GetModuleHandleA(nullptr);
        }
        HANDLE plain = LoadImageA(module, MAKEINTRESOURCEA(source.number), type, width, height, LR_DEFAULTSIZE);
        IconImage image = ImageOf(static_cast<HICON>(plain));
        if (type == IMAGE_ICON) DestroyIcon(static_cast<HICON>(plain));
        else DestroyCursor(static_cast<HCURSOR>(plain));
        if (!source.file.empty()) FreeLibrary(module);
        return image;
    }

    const std::string variants_ = FixturePath("variants.dll");
};

struct Size {
    int32_t width;
    int32_t height;
};

// The own module's and the named file's icon 1 hold 16 x 16 (red), 32 x 32
// (green) and 48 x 48 (blue) images; the system's application icon is
// the system's.
TEST_F(SizedLoaderTest, IconsComeAtTheSizeAskedWithThePixelsOfLoadImage)
{
    const Source sources[] = {{"own module", "", 1}, {"named file", variants_, 1}, {"system number", "", 32512}};
    const Size sizes[] = {{16, 16}, {32, 32}, {48, 48}, {24, 24}, {16, 48}, {0, 0}, {0, 16}};
    const int systemWidth = GetSystemMetrics(SM_CXICON);
    const int systemHeight = GetSystemMetrics(SM_CYICON);
    for (const Source& source : sources) {
        for (const Size& size : sizes) {
            SetLastError(0xDEAD);
            OwnedIcon icon(LoadIconResource(source.number, "", 0, source.file.c_str(), size.width, size.height));
            EXPECT_EQ(GetLastError(), 0u) << source.what << " at " << size.width << " x " << size.height;
            const IconImage ours = ImageOf(icon.get());
            EXPECT_EQ(ours.width, size.width ? size.width : systemWidth) << source.what << " " << Describe(ours);
            EXPECT_EQ(ours.height, size.height ? size.height : systemHeight) << source.what << " " << Describe(ours);
            const IconImage plain = PlainImage(source, IMAGE_ICON, size.width, size.height);
            EXPECT_FALSE(plain.mask.empty()) << source.what << ": LoadImageA gave nothing at " << size.width << " x "
                                             << size.height;
            EXPECT_TRUE(ours == plain) << source.what << " at " << size.width << " x " << size.height << ": ours "
                                       << Describe(ours) << ", LoadImageA " << Describe(plain);
        }
    }

    // The group's own 16 x 16 image, not one scaled from another.
    OwnedIcon small(LoadIconResource(1, "", 0, EMPTY_TEXT, 16, 16));
    const IconImage image = ImageOf(small.get());
    ASSERT_EQ(image.colour.size(), 256u) << Describe(image);
    EXPECT_EQ(image.colour[8 * 16 + 8] & 0xFFFFFF, 0xFF0000u) << Describe(image);
    OwnedIcon large(LoadIconResource(1, "", 0, variants_.c_str(), 48, 48));
    const IconImage fileImage = ImageOf(large.get());
    ASSERT_EQ(fileImage.colour.size(), 48u * 48u) << Describe(fileImage);
    EXPECT_EQ(fileImage.colour[24 * 48 + 24] & 0xFFFFFF, 0x0000FFu) << Describe(fileImage);
}

// Cursors of one 32 x 32 image: scaled to the size asked, as LoadImageA
// scales them.
TEST_F(SizedLoaderTest, CursorsComeAtTheSizeAskedWithThePixelsOfLoadImage)
{
    const Source sources[] = {{"own module", "", 1}, {"named file", fileA_, 1}, {"system number", "", 32512}};
    const int systemWidth = GetSystemMetrics(SM_CXCURSOR);
    const int systemHeight = GetSystemMetrics(SM_CYCURSOR);
    for (const Source& source : sources) {
        for (const Size& size : {Size{16, 16}, Size{32, 32}, Size{0, 0}}) {
            SetLastError(0xDEAD);
            HCURSOR cursor = LoadCursorResource(source.number, "", 0, source.file.c_str(), size.width, size.height);
            EXPECT_EQ(GetLastError(), 0u) << source.what << " at " << size.width << " x " << size.height;
            const IconImage ours = ImageOf(cursor);
            DestroyCursor(cursor);
            EXPECT_EQ(ours.width, size.width ? size.width : systemWidth) << source.what << " " << Describe(ours);
            EXPECT_EQ(ours.height, size.height ? size.height : systemHeight) << source.what << " " << Describe(ours);
            // (The system's cursors come from the system's own module.)
            if (source.number == 32512) continue;
            const IconImage plain = PlainImage(source, IMAGE_CURSOR, size.width, size.height);
            EXPECT_TRUE(ours == plain) << source.what << " at " << size.width << " x " << size.height << ": ours "
                                       << Describe(ours) << ", LoadImageA " << Describe(plain);
        }
    }
}

// Whoever the image came from, a sized one is the caller's: each call
// gives an image of its own, which DestroyIcon destroys. The plain form's
// icons of the own module and of the system are shared, as LoadIconA's.
TEST_F(SizedLoaderTest, SizedImagesAreTheCallersOwnPlainOnesOfTheOwnModuleShared)
{
    const Source sources[] = {{"own module", "", 1}, {"named file", variants_, 1}, {"system number", "", 32512}};
    for (const Source& source : sources) {
        HICON first = LoadIconResource(source.number, "", 0, source.file.c_str(), 16, 16);
        HICON second = LoadIconResource(source.number, "", 0, source.file.c_str(), 16, 16);
        ASSERT_NE(first, nullptr) << source.what;
        EXPECT_NE(first, second) << source.what << ": the same image twice";
        EXPECT_TRUE(DestroyIcon(first)) << source.what;
        EXPECT_TRUE(DestroyIcon(second)) << source.what;
        ICONINFO info{};
        EXPECT_FALSE(GetIconInfo(first, &info)) << source.what << ": still there after DestroyIcon";
    }
    EXPECT_EQ(LoadIconResource(1, "", 0), LoadIconResource(1, "", 0));
    EXPECT_EQ(LoadIconResource(32512, "", 0), LoadIconResource(32512, "", 0));
}

// A size outside 0..MAX_IMAGE_SIDE names no image: 0, and the report of a
// resource that does not exist.
TEST_F(SizedLoaderTest, SizesOutsideTheRangeLoadNothingAndAreReported)
{
    EXPECT_EQ(LoadIconResource(1, "", 1, EMPTY_TEXT, -1, 16), nullptr);
    EXPECT_EQ(LoadCursorResource(-1, "pointer", 1, fileA_.c_str(), 16, MAX_IMAGE_SIDE + 1), nullptr);
    const auto& seen = TakeBoxes();
    ASSERT_EQ(seen.size(), 2u) << DescribeBoxes();
    EXPECT_EQ(seen[0].caption, "Info");
    EXPECT_EQ(seen[0].text, std::string("Das angegeben Icon >>1") + MISSING_RESOURCE_SUFFIX);
    EXPECT_EQ(seen[1].text, std::string("Der angegebe Cursor >>pointer") + MISSING_RESOURCE_SUFFIX);
    EXPECT_EQ(Slot1(), nullptr);
}

}  // namespace
