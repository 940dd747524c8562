// Build-time tool for the library's test fixtures: solid-colour pictures
// that a test can tell apart by one pixel, pictures in the other formats a
// file may hold, and a cut-off copy of a file.
//
//   fixture_files icon   RRGGBB out.ico   32 x 32, 16 colours, opaque
//   fixture_files cursor RRGGBB out.cur   the same picture, hot spot 16,16
//   fixture_files bitmap RRGGBB out.bmp   16 x 16, 24 bits per pixel
//   fixture_files sizes  out.ico          16 x 16 (4 bits), 32 x 32 (8 bits) and 48 x 48 (32 bits, alpha)
//   fixture_files coreicon RRGGBB out.ico, corecursor RRGGBB out.cur
//                        the icon and cursor above with 12-byte headers (BITMAPCOREHEADER)
//   fixture_files tall   ROWS out.ico    a 16 x ROWS icon of 1 bit per pixel
//   fixture_files format BITS[:KIND] out.bmp
//                        a 13 x 7 bitmap of BITS (1, 4, 8, 16, 24, 32) per pixel; KIND is
//                        mono (1 bit, black and white), blackred (1 bit, black and red),
//                        fields (16 or 32 bits, masks), topdown (negative height),
//                        fewcolours (a short colour table), core (a 12-byte header and
//                        colours of three bytes: 1, 4, 8 or 24 bits), wide (20000 x 2) or
//                        rle (4 or 8 bits, run-length encoded: see RunLengthBitmap)
//   fixture_files cut    in out N|half    the first N bytes of `in`, or its first half
//   fixture_files iconforms DIR         raw icon and cursor resources in forms the system
//                        loads but that are rare (see IconForms), written to DIR
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "resources/picture_files.h"

namespace {

using picture_files::Bytes;

constexpr int ICON_SIZE = 32;
constexpr int BITMAP_SIZE = 16;
constexpr int FORMAT_WIDTH = 13;  // rows need padding at every depth
constexpr int FORMAT_HEIGHT = 7;
constexpr uint32_t BI_RLE8_COMPRESSION = 1;
constexpr uint32_t BI_RLE4_COMPRESSION = 2;
constexpr uint32_t BI_BITFIELDS_COMPRESSION = 3;
constexpr uint32_t CORE_HEADER_SIZE = 12;
constexpr int WIDE_WIDTH = 20000;
constexpr int WIDE_HEIGHT = 2;
constexpr int TALL_WIDTH = 16;

// A BITMAPCOREHEADER: 16-bit sides, no compression, no colour count.
void CoreHeader(Bytes& out, int width, int height, int bitCount)
{
    out.U32(CORE_HEADER_SIZE);
    out.U16(static_cast<uint32_t>(width));
    out.U16(static_cast<uint32_t>(height));
    out.U16(1);
    out.U16(static_cast<uint32_t>(bitCount));
}

// One colour of a core header's table: three bytes, blue first.
void CoreColour(Bytes& out, uint32_t rgb)
{
    out.U8(rgb & 0xFF);
    out.U8((rgb >> 8) & 0xFF);
    out.U8((rgb >> 16) & 0xFF);
}

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "fixture_files: %s\n", what.c_str());
    std::exit(1);
}

// An image of `bitCount` bits per pixel whose pixels are all palette entry
// 1 (or, above 8 bits, the colour itself), with an all-clear AND mask.
picture_files::IconImage SolidIconImage(int size, int bitCount, uint32_t rgb, bool core = false)
{
    picture_files::IconImage image;
    image.width = size;
    image.height = size;
    image.bitCount = bitCount;
    const int colours = bitCount <= 8 ? 1 << bitCount : 0;
    image.colours = colours < 256 ? colours : 0;
    const uint32_t colourStride = picture_files::RowBytes(size, bitCount);
    const uint32_t maskStride = picture_files::RowBytes(size, 1);
    if (core) {
        CoreHeader(image.bits, size, size * 2, bitCount);
        for (int i = 0; i < colours; ++i) CoreColour(image.bits, i == 1 ? rgb : 0);
    } else {
        picture_files::InfoHeader(image.bits, size, size * 2, bitCount, (colourStride + maskStride) * size,
                                  static_cast<uint32_t>(colours));
        for (int i = 0; i < colours; ++i) picture_files::PaletteEntry(image.bits, i == 1 ? rgb : 0);
    }
    for (int row = 0; row < size; ++row) {
        std::vector<uint8_t> line(colourStride, 0);
        for (int x = 0; x < size; ++x) {
            if (bitCount == 4) line[x / 2] |= static_cast<uint8_t>(x % 2 ? 0x01 : 0x10);
            if (bitCount == 8) line[x] = 1;
            if (bitCount == 32) {
                // Alpha fades along the row, so that a wrong mask or alpha shows.
                line[x * 4 + 0] = rgb & 0xFF;
                line[x * 4 + 1] = (rgb >> 8) & 0xFF;
                line[x * 4 + 2] = (rgb >> 16) & 0xFF;
                line[x * 4 + 3] = static_cast<uint8_t>(255 - x * 4);
            }
        }
        image.bits.Append(line);
    }
    for (int i = 0; i < static_cast<int>(maskStride) * size; ++i) image.bits.U8(0x00);
    return image;
}

Bytes IconFile(uint32_t rgb, bool cursor, bool core = false)
{
    picture_files::IconImage image = SolidIconImage(ICON_SIZE, 4, rgb, core);
    image.hotSpotX = ICON_SIZE / 2;
    image.hotSpotY = ICON_SIZE / 2;
    return picture_files::IconFile({image}, cursor);
}

// Three sizes and depths in one group, each its own colour, so that a test
// sees which one was chosen.
Bytes IconSizes()
{
    return picture_files::IconFile({SolidIconImage(16, 4, 0xFF0000), SolidIconImage(32, 8, 0x00C000),
                                    SolidIconImage(48, 32, 0x0000FF)},
                                   false);
}

// A narrow icon taller than any icon a screen shows: stripes of the two
// colours, the mask clear on the left half.
Bytes TallIcon(int rows)
{
    picture_files::IconImage image;
    image.width = TALL_WIDTH;
    image.height = rows;
    image.bitCount = 1;
    image.colours = 2;
    picture_files::InfoHeader(image.bits, TALL_WIDTH, rows * 2, 1, 8u * static_cast<uint32_t>(rows), 2);
    picture_files::PaletteEntry(image.bits, 0x000000);
    picture_files::PaletteEntry(image.bits, 0x00C000);
    for (int row = 0; row < rows; ++row) image.bits.U32(row % 2 ? 0x0000FFFFu : 0x0000F0F0u);
    for (int row = 0; row < rows; ++row) image.bits.U32(0x000000FFu);
    return picture_files::IconFile({image}, false);
}

Bytes BitmapFile(uint32_t rgb)
{
    Bytes header;
    const uint32_t stride = picture_files::RowBytes(BITMAP_SIZE, 24);
    picture_files::InfoHeader(header, BITMAP_SIZE, BITMAP_SIZE, 24, stride * BITMAP_SIZE, 0);
    Bytes pixels;
    for (int row = 0; row < BITMAP_SIZE; ++row) {
        for (int x = 0; x < BITMAP_SIZE; ++x) {
            pixels.U8(rgb & 0xFF);
            pixels.U8((rgb >> 8) & 0xFF);
            pixels.U8((rgb >> 16) & 0xFF);
        }
        for (uint32_t pad = BITMAP_SIZE * 3; pad < stride; ++pad) pixels.U8(0);
    }
    return picture_files::BitmapFile(header, pixels);
}

// A stream as an encoder writes one: pixels in runs and escapes.
struct RunLengthStream {
    int bitCount;
    Bytes out;

    uint8_t Colour(uint32_t index) const
    {
        return static_cast<uint8_t>(bitCount == 8 ? index : (index & 0xF) * 0x11);
    }
    void Pair(uint32_t first, uint32_t second)
    {
        out.U8(first);
        out.U8(second);
    }
    void Run(uint32_t count, uint32_t index) { Pair(count, Colour(index)); }
    void EndOfLine() { Pair(0, 0); }
    void EndOfBitmap() { Pair(0, 1); }
    void Delta(uint32_t dx, uint32_t dy)
    {
        Pair(0, 2);
        Pair(dx, dy);
    }
    void Absolute(const std::vector<uint32_t>& pixels, size_t from, size_t count)
    {
        Pair(0, static_cast<uint32_t>(count));
        std::vector<uint8_t> data;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t index = pixels[from + i];
            if (bitCount == 8) data.push_back(static_cast<uint8_t>(index));
            else if (i % 2 == 0) data.push_back(static_cast<uint8_t>(index << 4));
            else data.back() = static_cast<uint8_t>(data.back() | index);
        }
        if (data.size() % 2) data.push_back(0);
        out.Append(data);
    }
    // Pixels [from, to) of a row: equal neighbours as encoded runs, three
    // or more others as an absolute run, a lone one as a run of one.
    void Encode(const std::vector<uint32_t>& row, size_t from, size_t to)
    {
        for (size_t x = from; x < to;) {
            size_t run = 1;
            while (x + run < to && row[x + run] == row[x]) ++run;
            if (run >= 2) {
                Run(static_cast<uint32_t>(run), row[x]);
                x += run;
                continue;
            }
            size_t count = 1;
            while (x + count < to && !(x + count + 1 < to && row[x + count] == row[x + count + 1])) ++count;
            if (count < 3) {
                Run(1, row[x]);
                ++x;
            } else {
                Absolute(row, x, count);
                x += count;
            }
        }
    }
};

// A run-length encoded bitmap (RLE8 or RLE4) with every form of code:
// encoded runs, absolute runs with and without a pad byte, a delta that
// leaves pixels unwritten, a run into the last row's padding (which the
// system cuts at the width); the 4-bit stream ends with end of bitmap, the
// 8-bit one with the end of its last line.
Bytes RunLengthBitmap(int bitCount)
{
    const uint32_t colours = 1u << bitCount;
    RunLengthStream stream{bitCount, {}};
    constexpr int DELTA_ROW = 3;
    constexpr size_t DELTA_FROM = 5;
    constexpr uint32_t DELTA_DX = 4;
    auto rowOf = [&](int row) {
        std::vector<uint32_t> pixels(FORMAT_WIDTH);
        for (int x = 0; x < FORMAT_WIDTH; ++x)
            pixels[x] = (x < 7 + row % 2 ? static_cast<uint32_t>(row + x / 3) : static_cast<uint32_t>(x * 5 + row)) % colours;
        return pixels;
    };
    for (int row = 0; row < FORMAT_HEIGHT; ++row) {
        const std::vector<uint32_t> pixels = rowOf(row);
        if (row == DELTA_ROW) {
            stream.Encode(pixels, 0, DELTA_FROM);
            stream.Delta(DELTA_DX, 1);
            stream.Encode(rowOf(row + 1), DELTA_FROM + DELTA_DX, FORMAT_WIDTH);
            stream.EndOfLine();
            ++row;
            continue;
        }
        stream.Encode(pixels, 0, FORMAT_WIDTH);
        if (row == FORMAT_HEIGHT - 1) {
            stream.Run(picture_files::RowBytes(FORMAT_WIDTH, bitCount) * 8 / bitCount - FORMAT_WIDTH, 1);
            if (bitCount == 4) stream.EndOfBitmap();
            else stream.EndOfLine();
        } else {
            stream.EndOfLine();
        }
    }
    Bytes header;
    picture_files::InfoHeader(header, FORMAT_WIDTH, FORMAT_HEIGHT, bitCount,
                              static_cast<uint32_t>(stream.out.data.size()), 0,
                              bitCount == 8 ? BI_RLE8_COMPRESSION : BI_RLE4_COMPRESSION);
    for (uint32_t i = 0; i < colours; ++i) picture_files::PaletteEntry(header, (i * 0x3B7 + 0x401020) * 0x10101 & 0xFFFFFF);
    return picture_files::BitmapFile(header, stream.out);
}

// A small bitmap whose every pixel differs from its neighbours, in one of
// the formats a bitmap resource may have.
Bytes FormatBitmap(int bitCount, const std::string& kind)
{
    if (kind == "rle") {
        if (bitCount != 4 && bitCount != 8) Fail("a run-length encoded bitmap has 4 or 8 bits per pixel");
        return RunLengthBitmap(bitCount);
    }
    const bool mono = kind == "mono";
    const bool blackRed = kind == "blackred";
    const bool fields = kind == "fields";
    const bool fewColours = kind == "fewcolours";
    const bool core = kind == "core";
    const int width = kind == "wide" ? WIDE_WIDTH : FORMAT_WIDTH;
    const int rows = kind == "wide" ? WIDE_HEIGHT : FORMAT_HEIGHT;
    const int height = kind == "topdown" ? -rows : rows;
    const uint32_t stride = picture_files::RowBytes(width, bitCount);
    uint32_t colours = bitCount <= 8 ? 1u << bitCount : 0;
    if (fewColours) colours = bitCount == 1 ? 2 : 3;
    Bytes header;
    if (core)
        CoreHeader(header, width, height, bitCount);
    else
        picture_files::InfoHeader(header, width, height, bitCount, stride * static_cast<uint32_t>(rows),
                                  fewColours ? colours : 0, fields ? BI_BITFIELDS_COMPRESSION : 0);
    if (fields) {
        const bool wide = bitCount == 32;
        header.U32(wide ? 0x00FF0000 : 0xF800);  // 5-6-5 for 16 bits
        header.U32(wide ? 0x0000FF00 : 0x07E0);
        header.U32(wide ? 0x000000FF : 0x001F);
    }
    for (uint32_t i = 0; i < colours; ++i) {
        uint32_t rgb = (i * 0x3B7 + 0x401020) * 0x10101 & 0xFFFFFF;
        if (mono) rgb = i ? 0xFFFFFF : 0;
        if (blackRed) rgb = i ? 0xFF0000 : 0;
        if (core) CoreColour(header, rgb);
        else picture_files::PaletteEntry(header, rgb);
    }
    Bytes pixels;
    for (int row = 0; row < rows; ++row) {
        std::vector<uint8_t> line(stride, 0);
        for (int x = 0; x < width; ++x) {
            const uint32_t value = static_cast<uint32_t>(x * 7 + row * 13) * 2654435761u >> 7;
            switch (bitCount) {
            case 1: line[x / 8] |= static_cast<uint8_t>((value & 1) << (7 - x % 8)); break;
            case 4: line[x / 2] |= static_cast<uint8_t>((value % (colours ? colours : 16)) << (x % 2 ? 0 : 4)); break;
            case 8: line[x] = static_cast<uint8_t>(value % colours); break;
            case 16: line[x * 2] = value & 0xFF; line[x * 2 + 1] = (value >> 8) & 0x7F; break;
            case 24: for (int b = 0; b < 3; ++b) line[x * 3 + b] = (value >> (8 * b)) & 0xFF; break;
            case 32: for (int b = 0; b < 4; ++b) line[x * 4 + b] = b == 3 ? 0 : (value >> (8 * b)) & 0xFF; break;
            default: Fail("bits per pixel must be 1, 4, 8, 16, 24 or 32");
            }
        }
        pixels.Append(line);
    }
    return picture_files::BitmapFile(header, pixels);
}

uint32_t Colour(const std::string& text)
{
    if (text.size() != 6) Fail("colour must be RRGGBB: " + text);
    return static_cast<uint32_t>(std::stoul(text, nullptr, 16));
}

void Write(const std::string& path, const Bytes& bytes)
{
    if (!picture_files::WriteFile(path, bytes.data)) Fail("cannot write " + path);
}

// ---- Raw icon and cursor resources ------------------------------------------

constexpr uint32_t RIFF_SIGN = 0x46464952;  // "RIFF"
constexpr uint32_t ACON_SIGN = 0x4E4F4341;
constexpr uint32_t ANIH_SIGN = 0x68696E61;
constexpr uint32_t LIST_SIGN = 0x5453494C;
constexpr uint32_t FRAM_SIGN = 0x6D617266;
constexpr uint32_t ICON_SIGN = 0x6E6F6369;  // "icon"
constexpr uint32_t ANIH_HEADER_SIZE = 36;
constexpr uint32_t ANI_FLAG_ICON = 1;
constexpr uint32_t ANI_RATE = 10;
constexpr int HOT_SPOT_X = 5;
constexpr int HOT_SPOT_Y = 7;

// A group directory of one entry per image, as a resource file stores it
// (the image's resource number in place of a file offset).
struct GroupEntry {
    const picture_files::IconImage* image;
    uint32_t id;
};

Bytes Group(bool cursor, uint32_t reserved, uint32_t type, uint32_t count, const std::vector<GroupEntry>& entries)
{
    Bytes group;
    group.U16(reserved);
    group.U16(type);
    group.U16(count);
    for (const GroupEntry& entry : entries) {
        const picture_files::IconImage& image = *entry.image;
        if (cursor) {
            group.U16(static_cast<uint32_t>(image.width));
            group.U16(static_cast<uint32_t>(image.height * 2));
        } else {
            group.U8(static_cast<uint32_t>(image.width));
            group.U8(static_cast<uint32_t>(image.height));
            group.U8(static_cast<uint32_t>(image.colours));
            group.U8(0);
        }
        group.U16(1);
        group.U16(static_cast<uint32_t>(image.bitCount));
        group.U32(static_cast<uint32_t>(image.bits.data.size()) + (cursor ? 4 : 0));
        group.U16(entry.id);
    }
    return group;
}

// A cursor image as a resource holds it: the hot spot, then the picture.
Bytes CursorImage(uint32_t x, uint32_t y, const Bytes& picture)
{
    Bytes out;
    out.U16(x);
    out.U16(y);
    out.Append(picture);
    return out;
}

void SetU32(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes.data.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

// An animated cursor or icon: the header chunk, then one frame chunk for
// each colour, each frame an icon or cursor file of one image.
Bytes Animation(bool cursor, const std::vector<uint32_t>& colours)
{
    Bytes frames;
    frames.U32(FRAM_SIGN);
    for (uint32_t rgb : colours) {
        picture_files::IconImage image = SolidIconImage(ICON_SIZE, 8, rgb);
        image.hotSpotX = HOT_SPOT_X;
        image.hotSpotY = HOT_SPOT_Y;
        const Bytes file = picture_files::IconFile({image}, cursor);
        frames.U32(ICON_SIGN);
        frames.U32(static_cast<uint32_t>(file.data.size()));
        frames.Append(file);
        if (file.data.size() % 2) frames.U8(0);
    }
    Bytes body;
    body.U32(ACON_SIGN);
    body.U32(ANIH_SIGN);
    body.U32(ANIH_HEADER_SIZE);
    body.U32(ANIH_HEADER_SIZE);
    body.U32(static_cast<uint32_t>(colours.size()));  // frames
    body.U32(static_cast<uint32_t>(colours.size()));  // steps
    for (int i = 0; i < 4; ++i) body.U32(0);           // width, height, bits, planes: the frames'
    body.U32(ANI_RATE);
    body.U32(ANI_FLAG_ICON);
    body.U32(LIST_SIGN);
    body.U32(static_cast<uint32_t>(frames.data.size()));
    body.Append(frames);
    Bytes out;
    out.U32(RIFF_SIGN);
    out.U32(static_cast<uint32_t>(body.data.size()));
    out.Append(body);
    return out;
}

// A cursor whose hot spot reads "RIFF" in front of a valid 8-bit picture
// whose colour table, read on from the hot spot as chunks, holds an
// animated cursor of one frame and an empty frame list: the system's icon
// maker, given such an image, parses it as an animation and reads past it.
Bytes RiffCursor()
{
    picture_files::IconImage image = SolidIconImage(ICON_SIZE, 8, 0x0000FF);
    Bytes picture = image.bits;
    // The colour table starts at 40 (44 in the resource); its second entry
    // on holds the chunks. Colour 1 is the one the pixels use: it moves to
    // the last entry.
    constexpr size_t TABLE = 40;
    constexpr size_t CHUNKS = TABLE + 4;
    Bytes chunks;
    chunks.U32(RIFF_SIGN);
    chunks.U32(ANIH_HEADER_SIZE + 8 + 12 + 4);
    chunks.U32(ACON_SIGN);
    chunks.U32(ANIH_SIGN);
    chunks.U32(ANIH_HEADER_SIZE);
    chunks.U32(ANIH_HEADER_SIZE);
    chunks.U32(1);  // one frame, one step
    chunks.U32(1);
    for (int i = 0; i < 4; ++i) chunks.U32(0);
    chunks.U32(ANI_RATE);
    chunks.U32(ANI_FLAG_ICON);
    chunks.U32(LIST_SIGN);
    chunks.U32(4);
    chunks.U32(FRAM_SIGN);
    for (size_t i = 0; i < chunks.data.size(); ++i) picture.data.at(CHUNKS + i) = chunks.data[i];
    SetU32(picture, TABLE + 255 * 4, 0x0000FF);
    const size_t pixels = TABLE + 256 * 4;
    for (size_t i = 0; i < static_cast<size_t>(ICON_SIZE) * ICON_SIZE; ++i) picture.data.at(pixels + i) = 255;
    return CursorImage(RIFF_SIGN & 0xFFFF, RIFF_SIGN >> 16, picture);
}

// The raw resources of the icon forms fixture (fixture_icon_forms.rc).
void IconForms(const std::string& folder)
{
    auto write = [&](const char* name, const Bytes& bytes) { Write(folder + "/" + name, bytes); };
    picture_files::IconImage plain = SolidIconImage(ICON_SIZE, 8, 0xC00000);
    picture_files::IconImage unmasked = SolidIconImage(ICON_SIZE, 32, 0x00A0E0);
    unmasked.bits.data.resize(unmasked.bits.data.size() - picture_files::RowBytes(ICON_SIZE, 1) * ICON_SIZE);
    picture_files::IconImage odd = SolidIconImage(ICON_SIZE, 8, 0x30C030);
    SetU32(odd.bits, 8, ICON_SIZE * 2 + 1);
    write("form_plain.bin", plain.bits);
    write("form_unmasked.bin", unmasked.bits);
    write("form_odd.bin", odd.bits);
    write("group_plain.bin", Group(false, 0, 1, 1, {{&plain, 10}}));
    write("group_unmasked.bin", Group(false, 0, 1, 1, {{&unmasked, 11}}));
    write("group_odd.bin", Group(false, 0, 1, 1, {{&odd, 12}}));
    write("group_member_0.bin", Group(false, 0, 1, 1, {{&plain, 0}}));
    write("group_type_0.bin", Group(false, 0, 0, 1, {{&plain, 10}}));
    write("group_reserved_1.bin", Group(false, 1, 1, 1, {{&plain, 10}}));
    write("group_count_past.bin", Group(false, 0, 1, 3, {{&unmasked, 11}}));
    picture_files::IconImage riff = SolidIconImage(ICON_SIZE, 8, 0x0000FF);
    write("cursor_riff.bin", RiffCursor());
    write("group_cursor_riff.bin", Group(true, 0, 2, 1, {{&riff, 20}}));
    write("animated.ani", Animation(true, {0xFF0000, 0x00FF00}));
    write("animated_icon.ani", Animation(false, {0x0000FF, 0xFFFF00}));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 5) Fail("usage: icon|cursor|coreicon|corecursor|bitmap RRGGBB out, sizes out, tall ROWS out, "
             "format BITS[:KIND] out, or cut in out N|half");
    const std::string kind = argv[1];
    if ((kind == "icon" || kind == "cursor") && argc == 4) {
        Write(argv[3], IconFile(Colour(argv[2]), kind == "cursor"));
    } else if ((kind == "coreicon" || kind == "corecursor") && argc == 4) {
        Write(argv[3], IconFile(Colour(argv[2]), kind == "corecursor", true));
    } else if (kind == "tall" && argc == 4) {
        Write(argv[3], TallIcon(std::stoi(argv[2])));
    } else if (kind == "bitmap" && argc == 4) {
        Write(argv[3], BitmapFile(Colour(argv[2])));
    } else if (kind == "sizes" && argc == 3) {
        Write(argv[2], IconSizes());
    } else if (kind == "format" && argc == 4) {
        const std::string format = argv[2];
        const size_t colon = format.find(':');
        Write(argv[3], FormatBitmap(std::stoi(format.substr(0, colon)),
                                    colon == std::string::npos ? "" : format.substr(colon + 1)));
    } else if (kind == "iconforms" && argc == 3) {
        IconForms(argv[2]);
    } else if (kind == "cut" && argc == 5) {
        std::ifstream in(argv[2], std::ios::binary);
        if (!in) Fail(std::string("cannot read ") + argv[2]);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string cut = argv[4];
        const size_t keep = cut == "half" ? data.size() / 2 : std::stoul(cut);
        if (keep >= data.size()) Fail("the cut must be shorter than the file");
        data.resize(keep);
        if (!picture_files::WriteFile(argv[3], data)) Fail(std::string("cannot write ") + argv[3]);
    } else {
        Fail("unknown kind or arguments: " + kind);
    }
    return 0;
}
