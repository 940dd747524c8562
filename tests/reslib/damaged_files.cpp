// Build-time tool for the library's fixtures of damaged files: a copy of a
// valid resource DLL with one kind of damage that has crashed or hung the
// system's own loaders. A damage to one kind of resource also drops every
// other kind from the file, so that nothing of the copy may load.
//
//   damaged_files <seed.dll> <out.dll> <damage>
//   damaged_files deep-menu <out.bin> <depth>   an extended menu template nested depth levels
//
// Damages (every resource of the kind is damaged):
//   data-outside-image   data entries point past the end of the image
//   data-in-headers      data entries point at the file's headers
//   data-size-wraps      data sizes that wrap around 32 bits
//   count-enlarged       the root directory claims 65535 entries
//   raw-size-cut         the resource section's SizeOfRawData ends before the data (zero-filled)
//   raw-size-cut-inside  ... ends halfway through the first bitmap's bits
//   virtual-size-cut     the resource section's VirtualSize ends halfway through the first bitmap's bits
//   directory-loop       every type entry leads back to the root directory
//   menu-never-ends      the last item of each menu lost MF_END (one byte)
//   menu-extended-word   each standard menu carries the extended version word
//   menu-deep            each menu is the deeply nested extended menu of the seed (number 9999)
//   string-past-block    the first entry of each string block is longer than its block
//   icon-height-1, icon-height-minus-1, icon-header-12, icon-width-0
//                        the header of every icon and cursor image
//   bitmap-width-huge, bitmap-height-huge
//                        the header of every bitmap
//   rle8-..., rle4-...   every bitmap rewritten as a small run-length encoded one (RunLengthBitmap),
//                        intact (rle8-intact, rle4-intact: these load) or with one fault:
//     size-past-resource   biSizeImage one byte past the end of the resource
//     absolute-past-data   biSizeImage ends inside an absolute run's pixels
//     run-past-row         an encoded run one pixel past the row's padding, on the last row
//     absolute-past-row    an absolute run one pixel past the row's padding
//     delta-past-row       a delta to the right of the picture
//     delta-past-picture   a delta above the top row
//     no-end               the stream ends in the last row, without end of bitmap
//     top-down             a negative height
//     size-zero            biSizeImage 0
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr uint32_t RT_CURSOR_TYPE = 1;
constexpr uint32_t RT_BITMAP_TYPE = 2;
constexpr uint32_t RT_ICON_TYPE = 3;
constexpr uint32_t RT_MENU_TYPE = 4;
constexpr uint32_t RT_STRING_TYPE = 6;
constexpr uint32_t RT_GROUP_CURSOR_TYPE = 12;
constexpr uint32_t RT_GROUP_ICON_TYPE = 14;
constexpr uint32_t IS_DIRECTORY = 0x80000000;
constexpr uint32_t DEEP_MENU_NUMBER = 9999;
constexpr uint16_t MF_END_FLAG = 0x80;
constexpr uint16_t MF_POPUP_FLAG = 0x10;
constexpr uint32_t INFO_HEADER_SIZE = 40;
constexpr uint32_t BI_RLE8_COMPRESSION = 1;
constexpr uint32_t BI_RLE4_COMPRESSION = 2;
constexpr int RLE_WIDTH = 13;  // rows of 16 pixels with their padding, at 4 and at 8 bits
constexpr int RLE_ROWS = 4;
constexpr uint32_t RLE_COLOURS = 4;

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "damaged_files: %s\n", what.c_str());
    std::exit(1);
}

struct Image {
    std::vector<uint8_t> bytes;

    uint32_t U16(size_t at) const { return Check(at, 2), bytes[at] | bytes[at + 1] << 8; }
    uint32_t U32(size_t at) const { return U16(at) | U16(at + 2) << 16; }
    void Set16(size_t at, uint32_t v) { Check(at, 2); bytes[at] = v & 0xFF; bytes[at + 1] = (v >> 8) & 0xFF; }
    void Set32(size_t at, uint32_t v) { Set16(at, v & 0xFFFF); Set16(at + 2, v >> 16); }
    void Check(size_t at, size_t n) const
    {
        if (at + n > bytes.size()) Fail("the seed is not the DLL this tool knows");
    }
};

struct Section {
    size_t header;  // file offset of its section header
    uint32_t virtualSize, address, rawSize, rawPointer;
};

// A data entry of the resource directory and what it describes.
struct DataEntry {
    size_t at;  // file offset of the IMAGE_RESOURCE_DATA_ENTRY
    uint32_t type;
    uint32_t name;  // the number, for numbered names
    uint32_t rva, size;
};

struct Layout {
    uint32_t sizeOfImage = 0;
    std::vector<Section> sections;
    Section resources{};
    size_t root = 0;  // file offset of the root directory
    std::vector<DataEntry> data;
};

size_t FileOffset(const Layout& layout, uint32_t rva)
{
    for (const Section& s : layout.sections)
        if (rva >= s.address && rva < s.address + s.rawSize) return s.rawPointer + (rva - s.address);
    Fail("an address outside every section");
}

void Walk(const Image& image, Layout& layout, uint32_t offset, int level, uint32_t type, uint32_t name)
{
    const size_t dir = layout.root + offset;
    const uint32_t count = image.U16(dir + 12) + image.U16(dir + 14);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = dir + 16 + 8 * i;
        const uint32_t id = image.U32(entry);
        const uint32_t target = image.U32(entry + 4);
        if (target & IS_DIRECTORY) {
            Walk(image, layout, target & ~IS_DIRECTORY, level + 1, level == 0 ? id : type, level == 1 ? id : name);
        } else {
            const size_t at = layout.root + target;
            layout.data.push_back({at, type, name, image.U32(at), image.U32(at + 4)});
        }
    }
}

Layout Read(const Image& image)
{
    Layout layout;
    const size_t nt = image.U32(0x3C);
    if (image.U32(nt) != 0x4550) Fail("no PE signature");
    const uint32_t sectionCount = image.U16(nt + 6);
    const size_t optional = nt + 24;
    if (image.U16(optional) != 0x10B) Fail("not a 32-bit image");
    layout.sizeOfImage = image.U32(optional + 56);
    const uint32_t resourceRva = image.U32(optional + 96 + 2 * 8);
    const size_t sections = optional + image.U16(nt + 20);
    for (uint32_t i = 0; i < sectionCount; ++i) {
        const size_t h = sections + 40 * i;
        const Section s{h, image.U32(h + 8), image.U32(h + 12), image.U32(h + 16), image.U32(h + 20)};
        layout.sections.push_back(s);
        if (resourceRva >= s.address && resourceRva < s.address + s.virtualSize) layout.resources = s;
    }
    if (!layout.resources.header) Fail("no resource section");
    layout.root = FileOffset(layout, resourceRva);
    Walk(image, layout, 0, 0, 0, 0);
    return layout;
}

// Keeps only these types in the root directory (numbered types only).
void KeepTypes(Image& image, const Layout& layout, const std::set<uint32_t>& types)
{
    const size_t root = layout.root;
    if (image.U16(root + 12)) Fail("named types in the seed");
    const uint32_t count = image.U16(root + 14);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t id = image.U32(root + 16 + 8 * i);
        const uint32_t target = image.U32(root + 16 + 8 * i + 4);
        if (!types.count(id)) continue;
        image.Set32(root + 16 + 8 * kept, id);
        image.Set32(root + 16 + 8 * kept + 4, target);
        ++kept;
    }
    image.Set16(root + 14, kept);
}

// The file offset of a header in a picture resource (behind a cursor's hot spot).
size_t PictureHeader(const Layout& layout, const DataEntry& entry)
{
    return FileOffset(layout, entry.rva) + (entry.type == RT_CURSOR_TYPE ? 4 : 0);
}

// The offset of the last top-level item of a standard menu template.
size_t LastTopLevelItem(const Image& image, size_t menu)
{
    size_t at = menu + 4 + image.U16(menu + 2);
    std::vector<bool> endsParent;  // per open popup: was it the last item of its level
    size_t top = 0;
    for (;;) {
        if (endsParent.empty()) top = at;
        const uint32_t flags = image.U16(at);
        at += (flags & MF_POPUP_FLAG) ? 2 : 4;
        while (image.U16(at)) at += 2;
        at += 2;
        if (flags & MF_POPUP_FLAG) {
            endsParent.push_back(flags & MF_END_FLAG);
            continue;
        }
        for (bool last = flags & MF_END_FLAG; last;) {
            if (endsParent.empty()) return top;
            last = endsParent.back();
            endsParent.pop_back();
        }
    }
}

// An extended menu template of `depth` nested popups, each level ended.
std::vector<uint8_t> DeepMenu(int depth)
{
    std::vector<uint8_t> out;
    auto u16 = [&](uint32_t v) { out.push_back(v & 0xFF); out.push_back((v >> 8) & 0xFF); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    u16(1);  // version
    u16(4);  // offset to the items
    u32(0);  // help id
    for (int level = 0; level <= depth; ++level) {
        const bool innermost = level == depth;
        u32(0);  // type
        u32(0);  // state
        u32(static_cast<uint32_t>(1000 + level));
        u16(innermost ? MF_END_FLAG : (MF_END_FLAG | 0x01));  // the one item of its level; a popup but the last
        u16('M');  // the text "M" and its NUL: 14 + 4 bytes, so the next field is aligned
        u16(0);
        while (out.size() % 4) u16(0);
        if (!innermost) u32(0);  // help id of a popup
    }
    return out;
}

// A 13 x 4 run-length encoded bitmap (header, 4 colours, stream) of `bits`
// (4 or 8) per pixel, with the one fault `fault` names (see the top).
std::vector<uint8_t> RunLengthBitmap(int bits, const std::string& fault, uint32_t resourceSize)
{
    std::vector<uint8_t> stream;
    auto pair = [&](uint32_t a, uint32_t b) {
        stream.push_back(static_cast<uint8_t>(a));
        stream.push_back(static_cast<uint8_t>(b));
    };
    auto colour = [&](uint32_t index) { return bits == 8 ? index : index * 0x11; };
    // An absolute run of colours 1 to 3, padded to 16 bits.
    auto absolute = [&](uint32_t count) {
        pair(0, count);
        const uint32_t bytes = bits == 8 ? count : (count + 1) / 2;
        for (uint32_t i = 0; i < bytes; ++i)
            stream.push_back(static_cast<uint8_t>(bits == 8 ? 1 + i % 3 : 0x12 + 0x11 * (i % 2)));
        if (bytes % 2) stream.push_back(0);
    };
    const uint32_t rowEnd = 16;
    size_t absoluteData = 0;
    // Row 0: one run.
    pair(RLE_WIDTH, colour(1));
    pair(0, 0);
    // Row 1: an absolute run, then a run.
    if (fault == "absolute-past-row") {
        pair(8, colour(2));
        absoluteData = stream.size() + 2;
        absolute(rowEnd - 8 + 1);
    } else {
        absoluteData = stream.size() + 2;
        absolute(5);
        pair(8, colour(2));
    }
    pair(0, 0);
    // Row 2: a delta over four pixels, then a run. A delta to the right of
    // the picture ends its row, so that only the delta is wrong.
    pair(0, 2);
    if (fault == "delta-past-row") {
        pair(RLE_WIDTH + 1, 0);
    } else {
        pair(4, fault == "delta-past-picture" ? RLE_ROWS - 2 : 0);
        pair(RLE_WIDTH - 4, colour(3));
    }
    pair(0, 0);
    // Row 3: two runs, the second ending at the width (or past the padding).
    pair(8, colour(1));
    pair(fault == "run-past-row" ? rowEnd - 8 + 1 : RLE_WIDTH - 8, colour(2));
    if (fault != "no-end") pair(0, 1);

    std::vector<uint8_t> out;
    auto u16 = [&](uint32_t v) { out.push_back(v & 0xFF); out.push_back((v >> 8) & 0xFF); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    const uint32_t bitsAt = INFO_HEADER_SIZE + 4 * RLE_COLOURS;
    uint32_t imageSize = static_cast<uint32_t>(stream.size());
    if (fault == "size-past-resource") imageSize = resourceSize - bitsAt + 1;
    else if (fault == "absolute-past-data") imageSize = static_cast<uint32_t>(absoluteData + 1);
    else if (fault == "size-zero") imageSize = 0;
    u32(INFO_HEADER_SIZE);
    u32(RLE_WIDTH);
    u32(fault == "top-down" ? static_cast<uint32_t>(-RLE_ROWS) : RLE_ROWS);
    u16(1);
    u16(static_cast<uint32_t>(bits));
    u32(bits == 8 ? BI_RLE8_COMPRESSION : BI_RLE4_COMPRESSION);
    u32(imageSize);
    u32(0);
    u32(0);
    u32(RLE_COLOURS);
    u32(0);
    for (uint32_t rgb : {0x000000u, 0xFF0000u, 0x00C000u, 0x0000FFu}) u32(rgb);
    out.insert(out.end(), stream.begin(), stream.end());
    if (out.size() > resourceSize) Fail("the seed's bitmaps are too small for a run-length encoded one");
    return out;
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("cannot read " + path);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) Fail("cannot write " + path);
}

bool IsIconImage(const DataEntry& entry)
{
    return entry.type == RT_ICON_TYPE || entry.type == RT_CURSOR_TYPE;
}

const std::set<uint32_t> ICON_TYPES = {RT_CURSOR_TYPE, RT_ICON_TYPE, RT_GROUP_CURSOR_TYPE, RT_GROUP_ICON_TYPE};

void Damage(Image& image, const Layout& layout, const std::string& damage)
{
    auto eachOf = [&](auto wanted, auto change) {
        for (const DataEntry& entry : layout.data)
            if (wanted(entry)) change(entry);
    };
    auto all = [](const DataEntry&) { return true; };
    auto ofType = [](uint32_t type) { return [type](const DataEntry& e) { return e.type == type; }; };
    const Section& rsrc = layout.resources;
    const DataEntry* first = &layout.data.at(0);
    for (const DataEntry& entry : layout.data)
        if (entry.rva < first->rva) first = &entry;
    const uint32_t firstData = first->rva;

    if (damage == "data-outside-image") {
        eachOf(all, [&](const DataEntry& e) { image.Set32(e.at, layout.sizeOfImage + 0x10000); });
    } else if (damage == "data-in-headers") {
        eachOf(all, [&](const DataEntry& e) { image.Set32(e.at, 0); });
    } else if (damage == "data-size-wraps") {
        eachOf(all, [&](const DataEntry& e) { image.Set32(e.at + 4, 0x100000010u - e.rva); });
    } else if (damage == "count-enlarged") {
        image.Set16(layout.root + 14, 0xFFFF);
    } else if (damage == "raw-size-cut") {
        image.Set32(rsrc.header + 16, firstData - rsrc.address);
    } else if (damage == "raw-size-cut-inside" || damage == "virtual-size-cut") {
        // What is left of the bitmap would still make a picture, but its
        // rest is zeros the file never held, or no part of the section.
        const DataEntry* bitmap = nullptr;
        for (const DataEntry& e : layout.data)
            if (e.type == RT_BITMAP_TYPE && (!bitmap || e.rva < bitmap->rva)) bitmap = &e;
        if (!bitmap) Fail("the seed has no bitmap");
        image.Set32(rsrc.header + (damage == "virtual-size-cut" ? 8 : 16), bitmap->rva + bitmap->size / 2 - rsrc.address);
        KeepTypes(image, layout, {RT_BITMAP_TYPE});
    } else if (damage == "directory-loop") {
        const uint32_t count = image.U16(layout.root + 12) + image.U16(layout.root + 14);
        for (uint32_t i = 0; i < count; ++i) image.Set32(layout.root + 16 + 8 * i + 4, IS_DIRECTORY);
    } else if (damage == "menu-never-ends") {
        eachOf(ofType(RT_MENU_TYPE), [&](const DataEntry& e) {
            const size_t menu = FileOffset(layout, e.rva);
            if (image.U16(menu) != 0) return;  // the deep extended one
            const size_t last = LastTopLevelItem(image, menu);
            image.Set16(last, image.U16(last) & ~MF_END_FLAG);
        });
        KeepTypes(image, layout, {RT_MENU_TYPE});
    } else if (damage == "menu-extended-word") {
        eachOf(ofType(RT_MENU_TYPE), [&](const DataEntry& e) {
            const size_t menu = FileOffset(layout, e.rva);
            if (image.U16(menu) == 0) image.Set16(menu, 1);
        });
        KeepTypes(image, layout, {RT_MENU_TYPE});
    } else if (damage == "menu-deep") {
        const DataEntry* deep = nullptr;
        for (const DataEntry& e : layout.data)
            if (e.type == RT_MENU_TYPE && e.name == DEEP_MENU_NUMBER) deep = &e;
        if (!deep) Fail("the seed has no deep menu");
        eachOf(ofType(RT_MENU_TYPE), [&](const DataEntry& e) {
            image.Set32(e.at, deep->rva);
            image.Set32(e.at + 4, deep->size);
        });
        KeepTypes(image, layout, {RT_MENU_TYPE});
    } else if (damage == "string-past-block") {
        eachOf(ofType(RT_STRING_TYPE), [&](const DataEntry& e) { image.Set16(FileOffset(layout, e.rva), 0x7FFF); });
        KeepTypes(image, layout, {RT_STRING_TYPE});
    } else if (damage.rfind("icon-", 0) == 0) {
        size_t field = 8;  // biHeight
        uint32_t value = 0;
        if (damage == "icon-height-1") value = 1;
        else if (damage == "icon-height-minus-1") value = 0xFFFFFFFF;
        else if (damage == "icon-header-12") field = 0, value = 12;
        else if (damage == "icon-width-0") field = 4, value = 0;
        else Fail("unknown damage " + damage);
        eachOf(IsIconImage, [&](const DataEntry& e) { image.Set32(PictureHeader(layout, e) + field, value); });
        KeepTypes(image, layout, ICON_TYPES);
    } else if (damage == "bitmap-width-huge" || damage == "bitmap-height-huge") {
        const size_t field = damage == "bitmap-width-huge" ? 4 : 8;
        eachOf(ofType(RT_BITMAP_TYPE), [&](const DataEntry& e) { image.Set32(PictureHeader(layout, e) + field, 0x0FFFFFFF); });
        KeepTypes(image, layout, {RT_BITMAP_TYPE});
    } else if (damage.rfind("rle8-", 0) == 0 || damage.rfind("rle4-", 0) == 0) {
        const int bits = damage[3] == '8' ? 8 : 4;
        const std::string fault = damage.substr(5);
        eachOf(ofType(RT_BITMAP_TYPE), [&](const DataEntry& e) {
            const std::vector<uint8_t> bitmap = RunLengthBitmap(bits, fault, e.size);
            const size_t at = FileOffset(layout, e.rva);
            image.Check(at, e.size);
            std::copy(bitmap.begin(), bitmap.end(), image.bytes.begin() + static_cast<std::ptrdiff_t>(at));
        });
        KeepTypes(image, layout, {RT_BITMAP_TYPE});
    } else if (damage != "none") {
        Fail("unknown damage " + damage);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) Fail("usage: damaged_files <seed.dll> <out.dll> <damage>, or deep-menu <out.bin> <depth>");
    if (std::string(argv[1]) == "deep-menu") {
        WriteFile(argv[2], DeepMenu(std::stoi(argv[3])));
        return 0;
    }
    Image image{ReadFile(argv[1])};
    const Layout layout = Read(image);
    Damage(image, layout, argv[3]);
    WriteFile(argv[2], image.bytes);
    return 0;
}
