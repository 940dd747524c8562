// Build-time tool for the library's test fixtures: solid-colour pictures
// that a test can tell apart by one pixel, and a cut-off copy of a file.
//
//   fixture_files icon   RRGGBB out.ico   32 x 32, 16 colours, opaque
//   fixture_files cursor RRGGBB out.cur   the same picture, hot spot 16,16
//   fixture_files bitmap RRGGBB out.bmp   16 x 16, 24 bits per pixel
//   fixture_files cut    in out N|half  the first N bytes of `in`, or its first half
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int ICON_SIZE = 32;
constexpr int BITMAP_SIZE = 16;

struct Bytes {
    std::vector<uint8_t> data;
    void U8(uint32_t v) { data.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v) { U8(v & 0xFF); U8(v >> 8); }
    void U32(uint32_t v) { U16(v & 0xFFFF); U16(v >> 16); }
    void Append(const Bytes& other) { data.insert(data.end(), other.data.begin(), other.data.end()); }
};

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "fixture_files: %s\n", what.c_str());
    std::exit(1);
}

void InfoHeader(Bytes& out, int width, int height, int bitCount, uint32_t imageSize, uint32_t colours)
{
    out.U32(40);
    out.U32(width);
    out.U32(height);
    out.U16(1);
    out.U16(bitCount);
    out.U32(0);  // BI_RGB
    out.U32(imageSize);
    out.U32(0);
    out.U32(0);
    out.U32(colours);
    out.U32(0);
}

// The image of an icon or cursor file: every pixel palette entry 1, an
// all-clear AND mask, so the picture is the colour everywhere.
Bytes IconImage(uint32_t rgb)
{
    const int colourStride = ICON_SIZE / 2;  // 4 bits per pixel, already a multiple of 4
    const int maskStride = ICON_SIZE / 8;
    Bytes image;
    InfoHeader(image, ICON_SIZE, ICON_SIZE * 2, 4, (colourStride + maskStride) * ICON_SIZE, 16);
    for (int i = 0; i < 16; ++i) {
        const uint32_t entry = i == 1 ? rgb : 0;
        image.U8(entry & 0xFF);
        image.U8((entry >> 8) & 0xFF);
        image.U8((entry >> 16) & 0xFF);
        image.U8(0);
    }
    for (int i = 0; i < colourStride * ICON_SIZE; ++i) image.U8(0x11);
    for (int i = 0; i < maskStride * ICON_SIZE; ++i) image.U8(0x00);
    return image;
}

Bytes IconFile(uint32_t rgb, bool cursor)
{
    const Bytes image = IconImage(rgb);
    Bytes file;
    file.U16(0);
    file.U16(cursor ? 2 : 1);
    file.U16(1);
    file.U8(ICON_SIZE);
    file.U8(ICON_SIZE);
    file.U8(16);
    file.U8(0);
    file.U16(cursor ? ICON_SIZE / 2 : 1);   // hot spot x, or planes
    file.U16(cursor ? ICON_SIZE / 2 : 4);   // hot spot y, or bit count
    file.U32(static_cast<uint32_t>(image.data.size()));
    file.U32(6 + 16);
    file.Append(image);
    return file;
}

Bytes BitmapFile(uint32_t rgb)
{
    const int stride = BITMAP_SIZE * 3;  // a multiple of 4 for this width
    Bytes pixels;
    for (int i = 0; i < BITMAP_SIZE * BITMAP_SIZE; ++i) {
        pixels.U8(rgb & 0xFF);
        pixels.U8((rgb >> 8) & 0xFF);
        pixels.U8((rgb >> 16) & 0xFF);
    }
    Bytes file;
    file.U16(0x4D42);  // "BM"
    file.U32(14 + 40 + stride * BITMAP_SIZE);
    file.U32(0);
    file.U32(14 + 40);
    InfoHeader(file, BITMAP_SIZE, BITMAP_SIZE, 24, stride * BITMAP_SIZE, 0);
    file.Append(pixels);
    return file;
}

void Write(const std::string& path, const std::vector<uint8_t>& data)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) Fail("cannot write " + path);
}

uint32_t Colour(const std::string& text)
{
    if (text.size() != 6) Fail("colour must be RRGGBB: " + text);
    return static_cast<uint32_t>(std::stoul(text, nullptr, 16));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) Fail("usage: icon|cursor|bitmap RRGGBB out, or cut in out N|half");
    const std::string kind = argv[1];
    if (kind == "icon" || kind == "cursor") {
        Write(argv[3], IconFile(Colour(argv[2]), kind == "cursor").data);
    } else if (kind == "bitmap") {
        Write(argv[3], BitmapFile(Colour(argv[2])).data);
    } else if (kind == "cut" && argc == 5) {
        std::ifstream in(argv[2], std::ios::binary);
        if (!in) Fail(std::string("cannot read ") + argv[2]);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string cut = argv[4];
        const size_t keep = cut == "half" ? data.size() / 2 : std::stoul(cut);
        if (keep >= data.size()) Fail("the cut must be shorter than the file");
        data.resize(keep);
        Write(argv[3], data);
    } else {
        Fail("unknown kind " + kind);
    }
    return 0;
}
