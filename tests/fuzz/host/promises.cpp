#include "tests/fuzz/host/promises.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "tests/support/format_facts.h"
#include "tests/support/resource_types.h"

namespace host_checks {

namespace {

constexpr uint32_t ICON_SIDE_ALLOWED = 1024;
constexpr uint64_t RUN_LENGTH_PIXELS_ALLOWED = 0x1000000;
// Types and names per level that the image target looks up, and the
// languages it asks for (the lists the Windows layer passes vary in length).
constexpr uint32_t KEYS_PER_LEVEL = 8;
constexpr uint32_t MAX_LOOKUPS = 40;
constexpr uint16_t LANGUAGES[] = {0x0000, 0x0407, 0x0409, 0x0009};
constexpr uint32_t NAME_CHARACTERS_TAKEN = 64;

uint32_t U16(const uint8_t* p)
{
    return p[0] | p[1] << 8;
}

uint32_t U32(const uint8_t* p)
{
    return U16(p) | U16(p + 2) << 16;
}

bool Fits(uint64_t size, uint64_t offset, uint64_t length)
{
    return offset + length <= size && offset + length >= offset;
}

// ---- The system's parses -------------------------------------------------------

struct MenuReader {
    const uint8_t* data;
    uint64_t size;
    bool extended;
    uint32_t deepest = 0;

    // One level, as the system's recursive parse reads it; false when an
    // item runs past the template (or the nesting passes what is allowed,
    // where the harness stops following it).
    bool Level(uint64_t& at, uint32_t depth)
    {
        deepest = std::max(deepest, depth);
        if (depth > MENU_DEPTH_ALLOWED) return false;
        uint32_t flags = 0;
        do {
            bool popup = false;
            if (extended) {
                if (!Fits(size, at, 14)) return false;
                flags = U16(data + at + 12);
                at += 14;
                at += at & 1;
                popup = flags & 0x01;
            } else {
                if (!Fits(size, at, 2)) return false;
                flags = U16(data + at);
                at += 2;
                popup = flags & 0x10;
                if (!popup) {
                    if (!Fits(size, at, 2)) return false;
                    at += 2;
                }
            }
            for (;;) {
                if (!Fits(size, at, 2)) return false;
                const uint32_t c = U16(data + at);
                at += 2;
                if (!c) break;
            }
            if (extended) at = (at + 3) & ~uint64_t{3};
            if (popup) {
                if (extended) {
                    if (!Fits(size, at, 4)) return false;
                    at += 4;
                }
                if (!Level(at, depth + 1)) return false;
            }
        } while (!(flags & MENU_END));
        return true;
    }
};

// A single-byte escape stream decoded as a display driver decodes it:
// runs clipped at the width, a row given up where the data ends. True when
// it reaches end of bitmap or the end of the last row inside the stream.
bool DecodeRunLengths(const uint8_t* stream, uint32_t size, int32_t width, int32_t rows, uint32_t bitCount)
{
    std::vector<uint8_t> row(static_cast<size_t>(width));
    int64_t x = 0;
    int64_t y = 0;
    uint64_t at = 0;
    while (at + 2 <= size) {
        const uint8_t count = stream[at];
        const uint8_t code = stream[at + 1];
        at += 2;
        if (count) {
            for (int i = 0; i < count && x < width; ++i) row[static_cast<size_t>(x++)] = code;
            if (x >= width && count > 0) x = std::min<int64_t>(x, width);
        } else if (code == 0) {
            x = 0;
            if (++y >= rows) return true;
        } else if (code == 1) {
            return true;
        } else if (code == 2) {
            if (at + 2 > size) return false;
            x += stream[at];
            y += stream[at + 1];
            at += 2;
            if (x > width || y >= rows) return false;
        } else {
            const uint64_t bytes = bitCount == 8 ? code : (code + 1u) / 2;
            const uint64_t padded = (bytes + 1) & ~uint64_t{1};
            if (at + padded > size) return false;
            for (uint64_t i = 0; i < bytes; ++i)
                if (x < width) row[static_cast<size_t>(x++)] = stream[at + i];
            at += padded;
        }
    }
    return false;
}

// ---- The image target's own reading of the directory -------------------------------

struct Lookup {
    vantrel::ResourceKey type;
    vantrel::ResourceKey name;
    uint16_t typeNumber;
};

struct KeyReader {
    const std::vector<uint8_t>& bytes;
    uint32_t root;
    std::deque<std::vector<uint16_t>> texts;  // the name keys' characters, which stay put

    bool Has(uint64_t at, uint64_t length) const { return Fits(bytes.size(), at, length); }

    vantrel::ResourceKey Key(uint32_t name, bool named)
    {
        if (!named) return vantrel::NumberKey(static_cast<uint16_t>(name));
        static const uint16_t EMPTY_NAME = 0;
        const uint64_t text = static_cast<uint64_t>(root) + (name & 0x7FFFFFFF);
        std::vector<uint16_t>& characters = texts.emplace_back();
        if (Has(text, 2)) {
            const uint32_t length = std::min<uint32_t>(U16(&bytes[text]), NAME_CHARACTERS_TAKEN);
            for (uint32_t c = 0; c < length && Has(text + 2 + 2 * c, 2); ++c)
                characters.push_back(static_cast<uint16_t>(U16(&bytes[text + 2 + 2 * c])));
        }
        return vantrel::NameKey(characters.empty() ? &EMPTY_NAME : characters.data(),
                                static_cast<uint32_t>(characters.size()));
    }

    // Up to KEYS_PER_LEVEL named and as many numbered entries of the
    // directory at `offset`: each key and the offset of what it leads to.
    void Entries(uint32_t offset, std::vector<std::pair<vantrel::ResourceKey, uint32_t>>& out)
    {
        const uint64_t at = static_cast<uint64_t>(root) + offset;
        if (!Has(at, 16)) return;
        const uint32_t named = U16(&bytes[at + 12]);
        const uint32_t numbered = U16(&bytes[at + 14]);
        const uint32_t firsts[2] = {0, named};
        const uint32_t counts[2] = {std::min(named, KEYS_PER_LEVEL), std::min(numbered, KEYS_PER_LEVEL)};
        for (int part = 0; part < 2; ++part) {
            for (uint32_t i = firsts[part]; i < firsts[part] + counts[part]; ++i) {
                const uint64_t entry = at + 16 + 8ull * i;
                if (!Has(entry, 8)) return;
                out.push_back({Key(U32(&bytes[entry]), part == 0), U32(&bytes[entry + 4]) & 0x7FFFFFFF});
            }
        }
    }
};

void PromiseHandedOn(const PoisonedImage& image, uint64_t rva, uint64_t size, const char* what)
{
    PROMISE(rva <= image.Size() && size <= image.Size() - rva, "%s [0x%llx, +0x%llx) passes the image's end 0x%zx",
            what, static_cast<unsigned long long>(rva), static_cast<unsigned long long>(size), image.Size());
    PROMISE(image.Readable(rva, size), "%s [0x%llx, +0x%llx) is not readable by the harness's rule", what,
            static_cast<unsigned long long>(rva), static_cast<unsigned long long>(size));
    PROMISE(image.HeadersAllow(rva, size), "%s [0x%llx, +0x%llx) lies outside what the headers allow", what,
            static_cast<unsigned long long>(rva), static_cast<unsigned long long>(size));
}

}  // namespace

void (*PromiseBroken)(const char* message) = [](const char* message) {
    fprintf(stderr, "broken promise: %s\n", message);
    abort();
};

void BrokenPromise(const char* format, ...)
{
    char message[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    PromiseBroken(message);
}

MenuParse ParseMenuAsSystem(const uint8_t* data, uint32_t size)
{
    if (size < 4) return {false, 0};
    const uint32_t version = U16(data);
    if (version > 1) return {false, 0};
    MenuReader reader{data, size, version == 1};
    uint64_t at = 4 + static_cast<uint64_t>(U16(data + 2));
    const bool inside = reader.Level(at, 0);
    return {inside, reader.deepest};
}

bool RunLengthsEndInside(const uint8_t* stream, uint32_t size, int32_t width, int32_t rows, uint32_t bitCount)
{
    return DecodeRunLengths(stream, size, width, rows, bitCount);
}

void IconGroupPromises(const uint8_t* data, uint32_t size)
{
    const bool passed = vantrel::CheckIconGroup(data, size);
    const bool sound = size >= 6 && U16(data) == 0 && (U16(data + 2) == 1 || U16(data + 2) == 2) &&
                       U16(data + 4) > 0 && 6ull + 14ull * U16(data + 4) <= size;
    PROMISE(passed == sound, "icon group of %u bytes: the check says %d, the group is %s", size, passed,
            sound ? "sound" : "unsound");
}

void IconImagePromises(const uint8_t* data, uint32_t size, bool cursor)
{
    if (!vantrel::CheckIconImage(data, size, cursor)) return;
    const uint32_t skip = cursor ? 4 : 0;
    PROMISE(size >= skip, "a cursor image of %u bytes passed without its hot spot", size);
    const uint8_t* p = data + skip;
    const uint32_t n = size - skip;
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n >= 8 && std::equal(png, png + 8, p)) {
        PROMISE(n >= 33 && U32(p + 8) == 0x0D000000u, "a PNG image of %u bytes passed without its header chunk", n);
        return;
    }
    PROMISE(n >= 4, "an image of %u bytes passed", n);
    const uint32_t headerSize = U32(p);
    const bool core = headerSize == 12;
    PROMISE(core || headerSize == 40 || headerSize == 108 || headerSize == 124, "header size %u passed", headerSize);
    PROMISE(n >= headerSize, "a header of %u bytes passed in %u bytes", headerSize, n);
    const int64_t width = core ? U16(p + 4) : static_cast<int32_t>(U32(p + 4));
    const int64_t height = core ? U16(p + 6) : static_cast<int32_t>(U32(p + 8));
    const uint32_t bitCount = core ? U16(p + 10) : U16(p + 14);
    const uint32_t compression = core ? 0 : U32(p + 16);
    const uint32_t used = core ? 0 : U32(p + 32);
    PROMISE(width > 0 && width <= ICON_SIDE_ALLOWED && height > 0 && height % 2 == 0 &&
                height / 2 <= ICON_SIDE_ALLOWED,
            "an icon of %lld x %lld passed", static_cast<long long>(width), static_cast<long long>(height));
    PROMISE(compression == 0 || compression == 3, "an icon with compression %u passed", compression);
    const uint64_t colours = used ? std::min<uint32_t>(used, 256) : (bitCount <= 8 ? 1u << bitCount : 0);
    const uint64_t masks = compression == 3 && headerSize == 40 ? 12 : 0;
    const uint64_t rows = static_cast<uint64_t>(height / 2);
    const uint64_t colourRow = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
    const uint64_t maskRow = (static_cast<uint64_t>(width) + 31) / 32 * 4;
    const uint64_t needed = headerSize + masks + colours * (core ? 3 : 4) + (colourRow + maskRow) * rows;
    PROMISE(needed <= n, "an icon of %lld x %lld at %u bits needs %llu bytes, has %u", static_cast<long long>(width),
            static_cast<long long>(height), bitCount, static_cast<unsigned long long>(needed), n);
}

void BitmapPromises(const uint8_t* data, uint32_t size)
{
    vantrel::BitmapLayout layout{};
    if (!vantrel::CheckBitmap(data, size, layout)) return;
    const uint32_t header = layout.headerSize;
    PROMISE(header == 12 || header == 40 || header == 108 || header == 124, "header size %u passed", header);
    PROMISE(header <= size && header == U32(data), "the layout's header size %u, the bitmap's %u, in %u bytes", header,
            U32(data), size);
    PROMISE(layout.width > 0 && layout.rows > 0, "a bitmap of %d x %d passed", layout.width, layout.rows);
    const uint64_t entry = header == 12 ? 3 : 4;
    PROMISE(layout.colourTable >= header &&
                layout.colourTable + static_cast<uint64_t>(layout.colourCount) * entry <= layout.bits,
            "colour table at %u with %u entries, header %u, bits at %u", layout.colourTable, layout.colourCount, header,
            layout.bits);
    PROMISE(static_cast<uint64_t>(layout.bits) + layout.bitsSize <= size, "bits at %u, %u bytes, past %u bytes",
            layout.bits, layout.bitsSize, size);
    const uint32_t compression = header == 12 ? 0 : U32(data + 16);
    if (compression == 1 || compression == 2) {
        PROMISE(static_cast<uint64_t>(layout.width) * static_cast<uint64_t>(layout.rows) <= RUN_LENGTH_PIXELS_ALLOWED,
                "a run-length picture of %d x %d passed", layout.width, layout.rows);
        PROMISE(RunLengthsEndInside(data + layout.bits, layout.bitsSize, layout.width, layout.rows, layout.bitCount),
                "a run-length stream of %u bytes for %d x %d does not end inside", layout.bitsSize, layout.width,
                layout.rows);
    } else {
        const uint64_t row = (static_cast<uint64_t>(layout.width) * layout.bitCount + 31) / 32 * 4;
        PROMISE(layout.bitsSize >= row * static_cast<uint64_t>(layout.rows), "%u bytes of bits for %d x %d at %u bits",
                layout.bitsSize, layout.width, layout.rows, layout.bitCount);
    }
    const bool tableOfTwo = layout.bitCount == 1 && layout.colourTable + 2 * entry <= size;
    const uint8_t* t = data + layout.colourTable;
    const bool blackWhite = tableOfTwo && t[0] == 0 && t[1] == 0 && t[2] == 0 && t[entry] == 0xFF &&
                            t[entry + 1] == 0xFF && t[entry + 2] == 0xFF;
    PROMISE(layout.monochrome == blackWhite, "monochrome %d for %u bits, colours %02x%02x%02x %02x%02x%02x",
            layout.monochrome, layout.bitCount, tableOfTwo ? t[2] : 0, tableOfTwo ? t[1] : 0, tableOfTwo ? t[0] : 0,
            tableOfTwo ? t[entry + 2] : 0, tableOfTwo ? t[entry + 1] : 0, tableOfTwo ? t[entry] : 0);
}

void MenuPromises(const uint8_t* data, uint32_t size)
{
    const bool passed = vantrel::CheckMenuTemplate(data, size);
    const MenuParse parse = ParseMenuAsSystem(data, size);
    const bool sound = parse.inside && parse.depth <= MENU_DEPTH_ALLOWED;
    PROMISE(passed == sound, "menu of %u bytes: the check says %d, the system's parse %s (depth %u)", size, passed,
            parse.inside ? "ends inside" : "runs out", parse.depth);
}

void StringBlockPromises(const uint8_t* data, uint32_t size)
{
    uint64_t at = 0;
    bool inside = true;
    for (uint32_t index = 0; index < STRINGS_PER_BLOCK; ++index) {
        // As the system reads it: every entry before the wanted one skipped.
        uint64_t length = 0;
        inside = inside && Fits(size, at, 2) && Fits(size, at + 2, 2ull * U16(data + at));
        if (inside) length = U16(data + at);
        uint32_t offset = 0;
        uint32_t found = 0;
        const bool passed = vantrel::FindStringEntry(data, size, index, offset, found);
        PROMISE(passed == inside, "string %u of a block of %u bytes: the check says %d, the entries %s", index, size,
                passed, inside ? "lie inside" : "run out");
        if (!passed) return;
        PROMISE(offset == at + 2 && found == length, "string %u: at %u, %u characters; the block has it at %llu, %llu",
                index, offset, found, static_cast<unsigned long long>(at + 2), static_cast<unsigned long long>(length));
        at += 2 + 2 * length;
    }
    uint32_t offset = 0;
    uint32_t found = 0;
    PROMISE(!vantrel::FindStringEntry(data, size, STRINGS_PER_BLOCK, offset, found), "a block gave an entry %u",
            STRINGS_PER_BLOCK);
}

void ResourcePromises(uint16_t type, const uint8_t* data, uint32_t size)
{
    switch (type) {
    case TYPE_CURSOR: IconImagePromises(data, size, true); break;
    case TYPE_ICON: IconImagePromises(data, size, false); break;
    case TYPE_BITMAP: BitmapPromises(data, size); break;
    case TYPE_MENU: MenuPromises(data, size); break;
    case TYPE_STRING: StringBlockPromises(data, size); break;
    case TYPE_GROUP_CURSOR:
    case TYPE_GROUP_ICON: IconGroupPromises(data, size); break;
    default: break;
    }
}

void ImagePromises(const PoisonedImage& image)
{
    vantrel::ImageHeaders headers{};
    if (!vantrel::OpenImage(image.View(), headers)) return;
    PromiseHandedOn(image, headers.resourceRva, headers.resourceSize, "the resource directory");
    PROMISE(headers.resourceSize >= 16, "a resource directory of %u bytes", headers.resourceSize);

    // Each section's file-backed part, and the headers, asked about whole.
    const std::vector<uint8_t>& bytes = image.Original();
    for (uint32_t i = 0; i < headers.sectionCount && i < 16; ++i) {
        const uint64_t at = static_cast<uint64_t>(headers.sectionTable) + 40ull * i;
        const uint32_t address = U32(&bytes[at + 12]);
        const uint32_t virtualSize = U32(&bytes[at + 8]);
        const uint32_t rawSize = U32(&bytes[at + 16]);
        for (uint32_t length : {virtualSize, rawSize, 1u}) {
            if (vantrel::ImageRangeReadable(headers, address, length))
                PromiseHandedOn(image, address, length, "a section's range");
        }
    }
    if (vantrel::ImageRangeReadable(headers, 0, headers.headerSize))
        PromiseHandedOn(image, 0, headers.headerSize, "the header bytes");

    KeyReader reader{bytes, headers.resourceRva, {}};
    std::vector<std::pair<vantrel::ResourceKey, uint32_t>> types;
    reader.Entries(0, types);
    std::vector<std::pair<vantrel::ResourceKey, vantrel::ResourceKey>> pairs;
    std::vector<std::pair<vantrel::ResourceKey, uint32_t>> names;
    for (const auto& type : types) {
        names.clear();
        reader.Entries(type.second, names);
        for (const auto& name : names) pairs.push_back({type.first, name.first});
        // A name it cannot have, for the missing path.
        pairs.push_back({type.first, vantrel::NumberKey(0xFFFF)});
    }
    uint32_t lookups = 0;
    for (const auto& [type, name] : pairs) {
        if (lookups == MAX_LOOKUPS) break;
        const uint32_t languageCount = lookups++ % (sizeof(LANGUAGES) / sizeof(LANGUAGES[0]) + 1);
        vantrel::ResourceLocation location{};
        const vantrel::ResourceLookup result =
            vantrel::FindResourceData(headers, type, name, LANGUAGES, languageCount, location);
        if (result != vantrel::ResourceLookup::Found) continue;
        PromiseHandedOn(image, location.rva, location.size, "a resource's bytes");
        PROMISE(location.size > 0, "a resource of 0 bytes");
        const PrivateCopy copy(bytes.data() + location.rva, location.size);
        ResourcePromises(type.text ? 0 : type.number, copy.Data(), copy.Size());
    }
}

}  // namespace host_checks
