// Build-time tool: turns the text pixel art in resources/art into the icon
// and bitmap files that the resource script embeds.
//
//   artgen <art.txt> <output.ico|output.bmp>
//
// Art file: '#' lines are comments. The header line is "icon W H" (a
// 16-colour icon with a transparency mask) or "bitmap W H" (8 bits per
// pixel with a 256-entry palette) or "bitmap W H used" (8 bits per pixel
// with a palette of just the colours defined). Then palette lines "<char> <rrggbb>" or
// "<char> transparent" (icons only), a line "pixels", and H rows of W
// characters, top row first.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "resources/picture_files.h"

namespace {

struct Art {
    bool icon = false;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> colours;       // palette, index order = order of definition
    std::map<char, int> indexOf;         // pixel char -> palette index, -1 = transparent
    std::vector<std::string> rows;
    bool usedColoursOnly = false;  // a bitmap's palette holds only the colours defined
};

[[noreturn]] void Fail(const std::string& where, const std::string& what)
{
    std::fprintf(stderr, "artgen: %s: %s\n", where.c_str(), what.c_str());
    std::exit(1);
}

Art ReadArt(const std::string& path)
{
    std::ifstream in(path);
    if (!in) Fail(path, "cannot open");
    Art art;
    std::string line;
    int lineNo = 0;
    bool inPixels = false;
    bool haveHeader = false;
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string where = path + ":" + std::to_string(lineNo);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (inPixels) {
            if (static_cast<int>(art.rows.size()) == art.height) {
                if (line.empty() || line[0] == '#') continue;
                Fail(where, "more rows than the height");
            }
            if (static_cast<int>(line.size()) != art.width) Fail(where, "row width differs");
            for (char c : line)
                if (!art.indexOf.count(c)) Fail(where, std::string("colour not in palette: ") + c);
            art.rows.push_back(line);
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        if (!haveHeader) {
            std::string kind, palette;
            words >> kind >> art.width >> art.height >> palette;
            if ((kind != "icon" && kind != "bitmap") || art.width <= 0 || art.height <= 0 ||
                !(palette.empty() || (kind == "bitmap" && palette == "used")))
                Fail(where, "expected 'icon W H', 'bitmap W H' or 'bitmap W H used'");
            art.icon = kind == "icon";
            art.usedColoursOnly = palette == "used";
            haveHeader = true;
            continue;
        }
        if (line == "pixels") {
            inPixels = true;
            continue;
        }
        std::string key, value;
        words >> key >> value;
        if (key.size() != 1 || value.empty()) Fail(where, "expected '<char> <rrggbb>'");
        if (value == "transparent") {
            if (!art.icon) Fail(where, "bitmaps have no transparency");
            art.indexOf[key[0]] = -1;
            continue;
        }
        art.indexOf[key[0]] = static_cast<int>(art.colours.size());
        art.colours.push_back(static_cast<uint32_t>(std::stoul(value, nullptr, 16)));
    }
    if (static_cast<int>(art.rows.size()) != art.height) Fail(path, "fewer rows than the height");
    const size_t maxColours = art.icon ? 16 : 256;
    if (art.colours.size() > maxColours) Fail(path, "too many colours");
    return art;
}

using picture_files::Bytes;

void Palette(Bytes& out, const Art& art, size_t entries)
{
    for (size_t i = 0; i < entries; ++i) picture_files::PaletteEntry(out, i < art.colours.size() ? art.colours[i] : 0);
}

int IndexAt(const Art& art, int x, int bottomUpRow)
{
    return art.indexOf.at(art.rows[art.height - 1 - bottomUpRow][x]);
}

std::vector<uint8_t> MakeIcon(const Art& art)
{
    const uint32_t colourStride = picture_files::RowBytes(art.width, 4);
    const uint32_t maskStride = picture_files::RowBytes(art.width, 1);
    picture_files::IconImage image;
    image.width = art.width;
    image.height = art.height;
    image.colours = 16;
    image.bitCount = 4;
    // Colour rows and mask rows.
    picture_files::InfoHeader(image.bits, art.width, art.height * 2, 4, (colourStride + maskStride) * art.height, 16);
    Palette(image.bits, art, 16);
    for (int row = 0; row < art.height; ++row) {
        std::vector<uint8_t> line(colourStride, 0);
        for (int x = 0; x < art.width; ++x) {
            const int index = IndexAt(art, x, row);
            const uint8_t nibble = static_cast<uint8_t>(index < 0 ? 0 : index);
            line[x / 2] |= (x % 2 == 0) ? static_cast<uint8_t>(nibble << 4) : nibble;
        }
        image.bits.Append(line);
    }
    for (int row = 0; row < art.height; ++row) {
        std::vector<uint8_t> line(maskStride, 0);
        for (int x = 0; x < art.width; ++x)
            if (IndexAt(art, x, row) < 0) line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        image.bits.Append(line);
    }
    return picture_files::IconFile({image}, false).data;
}

std::vector<uint8_t> MakeBitmap(const Art& art)
{
    const uint32_t stride = picture_files::RowBytes(art.width, 8);
    const uint32_t pixelBytes = stride * static_cast<uint32_t>(art.height);
    Bytes header;
    const size_t entries = art.usedColoursOnly ? art.colours.size() : 256;
    picture_files::InfoHeader(header, art.width, art.height, 8, pixelBytes, static_cast<uint32_t>(entries));
    Palette(header, art, entries);
    Bytes pixels;
    for (int row = 0; row < art.height; ++row) {
        std::vector<uint8_t> line(stride, 0);
        for (int x = 0; x < art.width; ++x) line[x] = static_cast<uint8_t>(IndexAt(art, x, row));
        pixels.Append(line);
    }
    return picture_files::BitmapFile(header, pixels).data;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: artgen <art.txt> <output.ico|output.bmp>\n");
        return 2;
    }
    const Art art = ReadArt(argv[1]);
    if (!picture_files::WriteFile(argv[2], art.icon ? MakeIcon(art) : MakeBitmap(art))) Fail(argv[2], "cannot write");
    return 0;
}
