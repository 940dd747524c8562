// Build-time tool: turns the text pixel art in resources/art into the icon
// and bitmap files that the resource script embeds.
//
//   artgen <art.txt> <output.ico|output.bmp>
//
// Art file: '#' lines are comments. The header line is "icon W H" (a
// 16-colour icon with a transparency mask) or "bitmap W H" (8 bits per
// pixel with a 256-entry palette). Then palette lines "<char> <rrggbb>" or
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

namespace {

struct Art {
    bool icon = false;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> colours;       // palette, index order = order of definition
    std::map<char, int> indexOf;         // pixel char -> palette index, -1 = transparent
    std::vector<std::string> rows;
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
            std::string kind;
            words >> kind >> art.width >> art.height;
            if ((kind != "icon" && kind != "bitmap") || art.width <= 0 || art.height <= 0)
                Fail(where, "expected 'icon W H' or 'bitmap W H'");
            art.icon = kind == "icon";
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

struct Bytes {
    std::vector<uint8_t> data;
    void U8(uint32_t v) { data.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v) { U8(v & 0xFF); U8(v >> 8); }
    void U32(uint32_t v) { U16(v & 0xFFFF); U16(v >> 16); }
};

void InfoHeader(Bytes& out, const Art& art, int heightFactor, int bitCount, uint32_t imageSize,
                uint32_t coloursUsed)
{
    out.U32(40);
    out.U32(art.width);
    out.U32(art.height * heightFactor);  // icons store colour rows and mask rows
    out.U16(1);
    out.U16(bitCount);
    out.U32(0);  // BI_RGB
    out.U32(imageSize);
    out.U32(0);
    out.U32(0);
    out.U32(coloursUsed);
    out.U32(0);
}

void Palette(Bytes& out, const Art& art, size_t entries)
{
    for (size_t i = 0; i < entries; ++i) {
        const uint32_t rgb = i < art.colours.size() ? art.colours[i] : 0;
        out.U8(rgb & 0xFF);          // blue
        out.U8((rgb >> 8) & 0xFF);   // green
        out.U8((rgb >> 16) & 0xFF);  // red
        out.U8(0);
    }
}

int IndexAt(const Art& art, int x, int bottomUpRow)
{
    return art.indexOf.at(art.rows[art.height - 1 - bottomUpRow][x]);
}

std::vector<uint8_t> MakeIcon(const Art& art)
{
    const int colourStride = ((art.width * 4 + 31) / 32) * 4;
    const int maskStride = ((art.width + 31) / 32) * 4;
    Bytes image;
    InfoHeader(image, art, 2, 4, colourStride * art.height + maskStride * art.height, 16);
    Palette(image, art, 16);
    for (int row = 0; row < art.height; ++row) {
        std::vector<uint8_t> line(colourStride, 0);
        for (int x = 0; x < art.width; ++x) {
            const int index = IndexAt(art, x, row);
            const uint8_t nibble = static_cast<uint8_t>(index < 0 ? 0 : index);
            line[x / 2] |= (x % 2 == 0) ? static_cast<uint8_t>(nibble << 4) : nibble;
        }
        image.data.insert(image.data.end(), line.begin(), line.end());
    }
    for (int row = 0; row < art.height; ++row) {
        std::vector<uint8_t> line(maskStride, 0);
        for (int x = 0; x < art.width; ++x)
            if (IndexAt(art, x, row) < 0) line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        image.data.insert(image.data.end(), line.begin(), line.end());
    }

    Bytes file;
    file.U16(0);  // ICONDIR
    file.U16(1);  // type: icon
    file.U16(1);  // one image
    file.U8(art.width < 256 ? art.width : 0);  // ICONDIRENTRY
    file.U8(art.height < 256 ? art.height : 0);
    file.U8(16);  // colours
    file.U8(0);
    file.U16(1);  // planes
    file.U16(4);  // bits per pixel
    file.U32(static_cast<uint32_t>(image.data.size()));
    file.U32(6 + 16);
    file.data.insert(file.data.end(), image.data.begin(), image.data.end());
    return file.data;
}

std::vector<uint8_t> MakeBitmap(const Art& art)
{
    const int stride = ((art.width * 8 + 31) / 32) * 4;
    const uint32_t pixelBytes = static_cast<uint32_t>(stride * art.height);
    const uint32_t offset = 14 + 40 + 256 * 4;
    Bytes file;
    file.U16(0x4D42);  // "BM"
    file.U32(offset + pixelBytes);
    file.U32(0);
    file.U32(offset);
    InfoHeader(file, art, 1, 8, pixelBytes, 256);
    Palette(file, art, 256);
    for (int row = 0; row < art.height; ++row) {
        std::vector<uint8_t> line(stride, 0);
        for (int x = 0; x < art.width; ++x) line[x] = static_cast<uint8_t>(IndexAt(art, x, row));
        file.data.insert(file.data.end(), line.begin(), line.end());
    }
    return file.data;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: artgen <art.txt> <output.ico|output.bmp>\n");
        return 2;
    }
    const Art art = ReadArt(argv[1]);
    const std::vector<uint8_t> bytes = art.icon ? MakeIcon(art) : MakeBitmap(art);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) Fail(argv[2], "cannot write");
    return 0;
}
