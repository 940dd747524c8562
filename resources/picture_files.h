// Writing icon, cursor and bitmap files, for the build-time host tools
// (the art converter and the test fixture maker). Little-endian bytes as
// the file formats store them; header only, for the build machine.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace picture_files {

struct Bytes {
    std::vector<uint8_t> data;
    void U8(uint32_t v) { data.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v) { U8(v & 0xFF); U8(v >> 8); }
    void U32(uint32_t v) { U16(v & 0xFFFF); U16(v >> 16); }
    void Append(const Bytes& other) { data.insert(data.end(), other.data.begin(), other.data.end()); }
    void Append(const std::vector<uint8_t>& bytes) { data.insert(data.end(), bytes.begin(), bytes.end()); }
};

constexpr uint32_t INFO_HEADER_SIZE = 40;
constexpr uint32_t FILE_HEADER_SIZE = 14;
constexpr uint32_t BI_RGB_COMPRESSION = 0;

// Bytes of one row of a picture: rows are padded to 32 bits.
inline uint32_t RowBytes(int width, int bitCount)
{
    return static_cast<uint32_t>((width * bitCount + 31) / 32 * 4);
}

// A BITMAPINFOHEADER. An icon's or cursor's height counts its colour rows
// and its mask rows.
inline void InfoHeader(Bytes& out, int width, int height, int bitCount, uint32_t imageSize, uint32_t colours,
                       uint32_t compression = BI_RGB_COMPRESSION)
{
    out.U32(INFO_HEADER_SIZE);
    out.U32(static_cast<uint32_t>(width));
    out.U32(static_cast<uint32_t>(height));
    out.U16(1);
    out.U16(static_cast<uint32_t>(bitCount));
    out.U32(compression);
    out.U32(imageSize);
    out.U32(0);
    out.U32(0);
    out.U32(colours);
    out.U32(0);
}

// One palette entry, from 0xRRGGBB.
inline void PaletteEntry(Bytes& out, uint32_t rgb)
{
    out.U8(rgb & 0xFF);
    out.U8((rgb >> 8) & 0xFF);
    out.U8((rgb >> 16) & 0xFF);
    out.U8(0);
}

// An image of an icon or cursor file, as its directory describes it.
struct IconImage {
    int width = 0;
    int height = 0;
    int colours = 0;    // 0 for more than 255
    int bitCount = 0;
    int hotSpotX = 0;   // cursors only
    int hotSpotY = 0;
    Bytes bits;         // header, colour table, colour and mask bits
};

// An .ico or .cur file holding these images.
inline Bytes IconFile(const std::vector<IconImage>& images, bool cursor)
{
    Bytes file;
    file.U16(0);
    file.U16(cursor ? 2 : 1);
    file.U16(static_cast<uint32_t>(images.size()));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (const IconImage& image : images) {
        file.U8(image.width < 256 ? static_cast<uint32_t>(image.width) : 0);
        file.U8(image.height < 256 ? static_cast<uint32_t>(image.height) : 0);
        file.U8(static_cast<uint32_t>(image.colours));
        file.U8(0);
        file.U16(static_cast<uint32_t>(cursor ? image.hotSpotX : 1));         // hot spot x, or planes
        file.U16(static_cast<uint32_t>(cursor ? image.hotSpotY : image.bitCount));  // hot spot y, or bit count
        file.U32(static_cast<uint32_t>(image.bits.data.size()));
        file.U32(offset);
        offset += static_cast<uint32_t>(image.bits.data.size());
    }
    for (const IconImage& image : images) file.Append(image.bits);
    return file;
}

// A .bmp file: the file header, then the header and colour table (or
// masks), then the pixels.
inline Bytes BitmapFile(const Bytes& headerAndColours, const Bytes& pixels)
{
    const uint32_t bitsAt = FILE_HEADER_SIZE + static_cast<uint32_t>(headerAndColours.data.size());
    Bytes file;
    file.U16(0x4D42);  // "BM"
    file.U32(bitsAt + static_cast<uint32_t>(pixels.data.size()));
    file.U32(0);
    file.U32(bitsAt);
    file.Append(headerAndColours);
    file.Append(pixels);
    return file;
}

inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& data)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

}  // namespace picture_files
