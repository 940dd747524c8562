// Build-host tool: seed corpora of the fuzz targets.
//
//   seed_files <corpus dir> [PE file ...]
//
// Writes <corpus dir>/<target>/<hash>: each PE file laid out at its RVAs as
// the image and listing targets take it (files whose image is larger than a fuzz input
// may be give only their resources), each of its resources of the kinds the checks know
// as the kind targets take them, and hand-built resources of every form
// (core headers, PNG, run-length streams, deep and long menus, blocks that
// end early). Identical seeds are written once.
#include <stdio.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/host/test_images.h"

namespace {

constexpr uint32_t TYPE_ANIMATED_CURSOR_SEED = 21;
constexpr uint32_t TYPE_ANIMATED_ICON_SEED = 22;
constexpr uint8_t ANIMATED_KIND = 0x80;

using host_checks::Bytes;

// The image target's largest input (max_len of fuzz_image.options); larger
// files give their resources only.
constexpr size_t MAX_IMAGE_SEED = 1 << 18;
// Caps at 64 MiB the buffer LayOut allocates. The extent comes from 32-bit fields of the input
// file, so a damaged header could otherwise ask for gigabytes.
constexpr size_t MAX_LAID_OUT = 1 << 26;
// Walk drops a resource larger than 64 KiB whole; it is not cut to fit.
constexpr size_t MAX_BLOB_SEED = 1 << 16;
// Counted per resource type, not per fuzz target: the icon target takes four types, so one file
// can give it up to 160 seeds.
constexpr size_t MAX_SEEDS_PER_FILE_AND_KIND = 40;
// Zero bytes put in front of every image seed. They count towards MAX_IMAGE_SEED, so the largest
// image written is 262144 - 8 = 262136 bytes.
constexpr size_t IMAGE_HOLE_PREFIX = 8;

// Little-endian read that gives 0 when the two bytes do not both lie inside the buffer. The
// parsers below rely on this: they read fields first and treat zeros as absent.
uint32_t U16(const Bytes& b, uint64_t at)
{
    return at + 2 <= b.size() ? b[at] | b[at + 1] << 8 : 0;
}

// Built from two U16 reads, so a value cut off after its first half yields the low 16 bits with a
// zero upper half.
uint32_t U32(const Bytes& b, uint64_t at)
{
    return U16(b, at) | U16(b, at + 2) << 16;
}

// 64-bit FNV-1a over the contents, used as a file name. It depends on the bytes alone, so repeated
// runs produce the same names.
std::string Hash(const Bytes& bytes)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3ull;
    // Sixteen hex digits, zero-padded, plus the terminator.
    char text[17];
    snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The target's directory must already exist, since opening a stream does not create one. Equal
// contents map to the same path and overwrite each other. A failure ends the whole program with
// status 1.
void Write(const std::string& corpus, const std::string& target, const Bytes& bytes)
{
    const std::string path = corpus + "/" + target + "/" + Hash(bytes);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        fprintf(stderr, "seed_files: cannot write %s\n", path.c_str());
        exit(1);
    }
}

// The icon target's seeds start with a selector byte: 0 for a group directory, 1 for an icon
// image, 2 for a cursor image.
Bytes Prefixed(uint8_t first, const Bytes& bytes)
{
    Bytes out = {first};
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

// A PE file's bytes laid out at their RVAs: headers, then each section's
// raw data at its address. Empty when it is no PE file or too large.
Bytes LayOut(const Bytes& file)
{
    if (U16(file, 0) != 0x5A4D) return {};
    const uint32_t nt = U32(file, 0x3C);
    if (U32(file, nt) != 0x00004550) return {};
    const uint32_t count = U16(file, nt + 6);
    const uint32_t optionalSize = U16(file, nt + 20);
    // The optional header follows the 4-byte signature and the 20-byte file header. The section
    // table starts after the optional header's declared size, which differs between 32-bit and
    // 64-bit files.
    const uint64_t optional = nt + 24ull;
    const uint32_t headerSize = U32(file, optional + 60);
    const uint64_t table = optional + optionalSize;
    // Starting from the header size guarantees that the header copy below fits even when there are
    // no sections.
    uint64_t end = headerSize;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = table + 40ull * i;
        const uint64_t mapped = U32(file, at + 8) ? U32(file, at + 8) : U32(file, at + 16);
        // Takes the larger of virtual and raw size so that all raw data has room. A section at
        // 0x1000 with virtual size 0x1200 and raw size 0x1400 extends the image to 0x2400. The sum
        // is 64-bit and cannot wrap.
        end = std::max<uint64_t>(end, U32(file, at + 12) + std::max<uint64_t>(mapped, U32(file, at + 16)));
    }
    if (end > MAX_LAID_OUT || headerSize > file.size()) return {};
    Bytes image(end, 0);
    std::copy(file.begin(), file.begin() + headerSize, image.begin());
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = table + 40ull * i;
        const uint32_t address = U32(file, at + 12);
        const uint32_t rawSize = U32(file, at + 16);
        const uint32_t rawPointer = U32(file, at + 20);
        // Stops at the end of the file or the image, so a truncated section keeps the bytes it has
        // and the rest stays zero.
        for (uint32_t b = 0; b < rawSize && rawPointer + b < file.size() && address + b < image.size(); ++b)
            image[address + b] = file[rawPointer + b];
    }
    return image;
}

// The resources of a laid-out image: type and bytes of each data entry,
// read with every offset bounded.
struct Found {
    // Numeric resource type, or 0 when the type is given by name.
    uint32_t type;
    Bytes bytes;
};

// Descends the three directory levels type, name and language. Directory offsets count from root,
// the start of the resource data. The level limit also ends recursion when a damaged directory
// points back to itself.
void Walk(const Bytes& image, uint64_t root, uint64_t offset, int level, uint32_t type, std::vector<Found>& found)
{
    const uint64_t at = root + offset;
    if (at + 16 > image.size() || level > 2) return;
    // Named entries come first, then numbered ones; the two counts together give the length of one
    // contiguous array.
    const uint32_t entries = U16(image, at + 12) + U16(image, at + 14);
    for (uint32_t i = 0; i < entries && found.size() < 20000; ++i) {
        const uint64_t entry = at + 16 + 8ull * i;
        if (entry + 8 > image.size()) return;
        const uint32_t target = U32(image, entry + 4);
        // Only the top level determines the type; deeper levels pass it on unchanged. A set high
        // bit marks a name instead of a number.
        const uint32_t entryType = level == 0 ? (U32(image, entry) & 0x80000000 ? 0 : U16(image, entry)) : type;
        // The high bit of the target marks a subdirectory. Data entries are accepted only at the
        // language level, and subdirectories there are ignored.
        if (target & 0x80000000) {
            if (level < 2) Walk(image, root, target & 0x7FFFFFFF, level + 1, entryType, found);
        } else if (level == 2) {
            const uint64_t data = root + target;
            // Unlike the directory offsets, this address is relative to the image, so root is not
            // added. Both reads may precede the bounds check because U32 gives 0 out of range.
            const uint32_t rva = U32(image, data);
            const uint32_t size = U32(image, data + 4);
            if (data + 16 <= image.size() && rva + static_cast<uint64_t>(size) <= image.size() && size <= MAX_BLOB_SEED)
                found.push_back({type, Bytes(image.begin() + rva, image.begin() + rva + size)});
        }
    }
}

void SeedFromFile(const std::string& corpus, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Bytes image = LayOut(file);
    if (image.empty()) return;
    const uint32_t optional = U32(image, 0x3C) + 24;
    const bool wide = U16(image, optional) == 0x20B;
    const uint32_t resourceRva = U32(image, optional + (wide ? 112 : 96) + 16);
    if (!resourceRva || resourceRva >= image.size()) return;
    if (image.size() + IMAGE_HOLE_PREFIX <= MAX_IMAGE_SEED) {
        Bytes prefixed(IMAGE_HOLE_PREFIX, 0);
        prefixed.insert(prefixed.end(), image.begin(), image.end());
        Write(corpus, "image", prefixed);
        Write(corpus, "listing", prefixed);  // the same input form
    }

    std::vector<Found> found;
    Walk(image, resourceRva, 0, 0, 0, found);
    size_t written[16] = {};
    for (const Found& f : found) {
        // Animated cursors and icons: the icon target's kinds from 0x80 on.
        if (f.type == TYPE_ANIMATED_CURSOR_SEED || f.type == TYPE_ANIMATED_ICON_SEED) {
            Write(corpus, "icon", Prefixed(ANIMATED_KIND, f.bytes));
            continue;
        }
        if (f.type >= 16 || written[f.type] == MAX_SEEDS_PER_FILE_AND_KIND) continue;
        switch (f.type) {
        case TYPE_GROUP_CURSOR:
        case TYPE_GROUP_ICON: Write(corpus, "icon", Prefixed(0, f.bytes)); break;
        case TYPE_ICON: Write(corpus, "icon", Prefixed(1, f.bytes)); break;
        case TYPE_CURSOR: Write(corpus, "icon", Prefixed(2, f.bytes)); break;
        case TYPE_BITMAP: Write(corpus, "bitmap", f.bytes); break;
        case TYPE_MENU: Write(corpus, "menu", Prefixed(0, f.bytes)); break;
        case TYPE_STRING: Write(corpus, "string", f.bytes); break;
        default: continue;
        }
        ++written[f.type];
    }
}

// An icon's header states twice the height because the colour rows are followed by the mask rows:
// a 16 by 16 icon gets height 32.
host_checks::DibFields DibOf(uint32_t headerSize, int32_t width, int32_t height, uint16_t bitCount, bool icon = false)
{
    host_checks::DibFields fields;
    fields.headerSize = headerSize;
    fields.width = width;
    fields.height = icon ? 2 * height : height;
    fields.bitCount = bitCount;
    fields.iconMask = icon;
    return fields;
}

void SeedMadeForms(const std::string& corpus)
{
    using namespace host_checks;
    for (uint32_t header : {12u, 40u, 108u, 124u}) {
        for (uint16_t bits : {1, 4, 8, 16, 24, 32}) {
            Write(corpus, "bitmap", BuildDib(DibOf(header, 7, 3, bits)));
            const Bytes icon = BuildDib(DibOf(header, 8, 8, bits, true));
            Write(corpus, "icon", Prefixed(1, icon));
            Write(corpus, "icon", Prefixed(2, BuildCursorImage(icon, 2, 2)));
        }
        DibFields fields = DibOf(header, 5, 2, 16);
        fields.compression = 3;
        if (header != 12) Write(corpus, "bitmap", BuildDib(fields));
    }
    DibFields top = DibOf(40, 5, -3, 24);
    Write(corpus, "bitmap", BuildDib(top));
    DibFields mono = DibOf(40, 9, 2, 1);
    mono.colours = {0x000000, 0xFFFFFF};
    Write(corpus, "bitmap", BuildDib(mono));
    // Two colours that are almost black and white, in a core table (its
    // triples) and in a 40-byte one.
    for (uint32_t header : {12u, 40u}) {
        DibFields near = DibOf(header, 9, 2, 1);
        near.colours = {0x010000, 0xFFFFFF};
        Write(corpus, "bitmap", BuildDib(near));
        near.colours = {0x000000, 0xFFFEFF};
        Write(corpus, "bitmap", BuildDib(near));
    }
    DibFields rle8 = DibOf(40, 5, 3, 8);
    rle8.compression = 1;
    rle8.bits = {3, 1, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 1, 2, 4, 0, 1};
    rle8.imageSize = static_cast<uint32_t>(rle8.bits.size());
    Write(corpus, "bitmap", BuildDib(rle8));
    DibFields rle4 = DibOf(40, 7, 2, 4);
    rle4.compression = 2;
    rle4.bits = {7, 0x12, 0, 0, 0, 5, 0x12, 0x34, 0x50, 0, 0, 1};
    rle4.imageSize = static_cast<uint32_t>(rle4.bits.size());
    Write(corpus, "bitmap", BuildDib(rle4));
    Write(corpus, "icon", Prefixed(1, BuildPng(32, 32, 8, 6)));
    Write(corpus, "icon", Prefixed(2, BuildCursorImage(BuildPng(32, 32, 8, 6), 1, 1)));
    Write(corpus, "icon", Prefixed(0, BuildIconGroup(1, 3)));
    Write(corpus, "icon", Prefixed(0, BuildIconGroup(2, 1)));
    // A cursor whose hot spot reads "RIFF", and a group counting past its entries.
    Write(corpus, "icon", Prefixed(2, BuildCursorImage(BuildDib(DibOf(40, 8, 8, 8, true)), 0x4952, 0x4646)));
    Bytes counted = BuildIconGroup(1, 1);
    counted[4] = 3;
    Write(corpus, "icon", Prefixed(0, counted));

    // Behind the byte that places the copy: extended ones at each alignment.
    Write(corpus, "menu", Prefixed(0, BuildStandardMenu(4)));
    for (uint8_t offset = 0; offset < 4; ++offset) Write(corpus, "menu", Prefixed(offset, BuildExtendedMenu(4)));
    Write(corpus, "menu", Prefixed(0, BuildNestedStandardMenu(40)));
    Write(corpus, "menu", Prefixed(2, BuildNestedExtendedMenu(40)));
    Write(corpus, "menu", Prefixed(0, BuildStandardMenu(600)));

    // Names after the "#", under both rules: blanks of each, signs, the limits.
    for (const char* name : {"123", " \t+7", "\xa0" "5", "-65535", "65536", "4294967295", "12ab", ""})
        for (uint8_t rule = 0; rule < 2; ++rule) {
            const std::string text = name;
            Write(corpus, "name", Prefixed(rule, Bytes(text.begin(), text.end())));
        }

    Write(corpus, "string", BuildStringBlock({u"eins", u"zwei"}));
    std::vector<std::u16string> sixteen;
    for (int i = 0; i < 16; ++i) sixteen.push_back(std::u16string(static_cast<size_t>(i), u'x'));
    Write(corpus, "string", BuildStringBlock(sixteen));

    // Whole images: the resources of each kind, in plain and unusual layouts.
    host_checks::DibFields icon = DibOf(40, 16, 16, 4, true);
    const std::vector<TestResource> resources = {
        {Number(TYPE_MENU), Number(1), 0x409, BuildStandardMenu(3)},
        {Number(TYPE_MENU), Name(u"MENU_1"), 0x409, BuildExtendedMenu(2)},
        {Number(TYPE_STRING), Number(1), 0x409, BuildStringBlock({u"a", u"b"})},
        {Number(TYPE_BITMAP), Number(1), 0x407, BuildDib(DibOf(40, 5, 3, 8))},
        {Number(TYPE_BITMAP), Name(u"BITMAP_1"), 0x409, BuildDib(rle8)},
        {Number(TYPE_ICON), Number(1), 0x409, BuildDib(icon)},
        {Number(TYPE_GROUP_ICON), Number(1), 0x409, BuildIconGroup(1, 1)},
        {Number(TYPE_CURSOR), Number(2), 0x409, BuildCursorImage(BuildDib(icon), 1, 1)},
        {Number(TYPE_GROUP_CURSOR), Name(u"C"), 0x409, BuildIconGroup(2, 1)},
    };
    std::vector<ImageOptions> layouts(4);
    layouts[1].wide = true;
    layouts[2].sectionsBefore = {{0x1000, 0x1000, 0x1000, 0x400, SCN_INITIALIZED_DATA}};
    layouts[2].resourceAddress = 0x2000;
    for (uint32_t i = 0; i < 12; ++i)
        layouts[3].sectionsBefore.push_back({0x1000 + 0x800 * i, 0x200, 0x200, 0x400 + 0x200 * i,
                                             i % 2 ? SCN_READ_DATA : SCN_INITIALIZED_DATA});
    layouts[3].resourceAddress = 0x8000;
    for (const ImageOptions& layout : layouts) {
        const TestImage image = BuildImage(resources, layout);
        Bytes prefixed(IMAGE_HOLE_PREFIX, 0);
        prefixed.insert(prefixed.end(), image.bytes.begin(), image.bytes.end());
        Write(corpus, "image", prefixed);
        Write(corpus, "listing", prefixed);  // the same input form
    }
}

}  // namespace

// The hand-built seeds are written even when no PE file is given. Skipped input files do not
// change the exit status.
int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: seed_files <corpus dir> [PE file ...]\n");
        return 1;
    }
    const std::string corpus = argv[1];
    SeedMadeForms(corpus);
    for (int i = 2; i < argc; ++i) SeedFromFile(corpus, argv[i]);
    return 0;
}
