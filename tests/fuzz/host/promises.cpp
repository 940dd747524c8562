/*
 * Holds the verdicts of the vantrel checks against a second reading of the same bytes, written
 * here from the way the system parses them. For menus, string blocks and icon groups the two must
 * agree both ways; for bitmaps, icon images and animations a passed input must have the properties
 * its consumer relies on. ImagePromises ties them together: it opens an image, collects keys with
 * its own directory walk, looks them up through the checks, and gives a private copy of what was
 * found to ResourcePromises and CopyBoundPromises. A difference ends in BrokenPromise, which
 * formats the message and calls the PromiseBroken handler.
 */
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

// Bounds the width and, as an icon's height counts colour and mask rows together, half the height.
constexpr uint32_t ICON_SIDE_ALLOWED = 1024;
constexpr uint16_t TYPE_ANIMATED_CURSOR = 21;
constexpr uint16_t TYPE_ANIMATED_ICON = 22;
// Pixels of a run-length picture, for example 4096 x 4096. It also bounds the row that
// DecodeRunLengths allocates.
constexpr uint64_t RUN_LENGTH_PIXELS_ALLOWED = 0x1000000;
// Types and names per level that the image target looks up, and the
// languages it asks for (the lists the Windows layer passes vary in length).
constexpr uint32_t KEYS_PER_LEVEL = 8;
// Caps the work for one input: 16 types with 16 names and one missing name apiece would make 272
// pairs.
constexpr uint32_t MAX_LOOKUPS = 40;
constexpr uint16_t LANGUAGES[] = {0x0000, 0x0407, 0x0409, 0x0009};
// A longer name is looked up by its first 64 characters, which makes it a different key that may
// well not be found.
constexpr uint32_t NAME_CHARACTERS_TAKEN = 64;

// Reads byte by byte, so data need not be aligned. It tests no bounds: the caller must have shown
// that the bytes exist.
uint32_t U16(const uint8_t* p)
{
    return p[0] | p[1] << 8;
}

uint32_t U32(const uint8_t* p)
{
    return U16(p) | U16(p + 2) << 16;
}

// The second comparison catches a sum that wraps past 64 bits, which would otherwise look small
// enough to fit.
bool Fits(uint64_t size, uint64_t offset, uint64_t length)
{
    return offset + length <= size && offset + length >= offset;
}

// ---- The system's parses -------------------------------------------------------

struct MenuReader {
    const uint8_t* data;
    uint64_t size;
    bool extended;
    // Raised before the depth limit is tested, so a template refused for its nesting reports one
    // level more than is allowed.
    uint32_t deepest = 0;

    // One level, as the system's recursive parse reads it; false when an
    // item runs past the template (or the nesting passes what is allowed,
    // where the harness stops following it).
    bool Level(uint64_t& at, uint32_t depth)
    {
        // `at` is shared with the caller: after a submenu returns, the parent goes on with the
        // item behind it. A level has no count, so at least one item is read and the one flagged
        // MENU_END closes it.
        deepest = std::max(deepest, depth);
        if (depth > MENU_DEPTH_ALLOWED) return false;
        uint32_t flags = 0;
        do {
            bool popup = false;
            if (extended) {
                if (!Fits(size, at, 14)) return false;
                flags = U16(data + at + 12);
                at += 14;
                // As user32 aligns: to the address, not the offset.
                at += (reinterpret_cast<uintptr_t>(data) + at) & 1;
                // The popup flag differs by format: bit 0x01 of an extended item's word at 12, bit
                // 0x10 of a standard item's first word.
                popup = flags & 0x01;
            } else {
                if (!Fits(size, at, 2)) return false;
                flags = U16(data + at);
                at += 2;
                popup = flags & 0x10;
                // A standard popup has no identifier word; its text follows the flags directly.
                // Skipping two bytes here for a popup would shift the rest of the parse.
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
            // Rounds up to a multiple of 4: an address that ends in 6 moves on by 2. No bound is
            // tested, since nothing is read here; a template may end right after its last text,
            // and a further item is caught by its own Fits.
            if (extended) at += (0 - (reinterpret_cast<uintptr_t>(data) + at)) & 3;
            if (popup) {
                // An extended popup has four more bytes between its text and its submenu.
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
    // The width must be positive, or the cast asks for a huge row. BitmapPromises tests the width
    // and the pixel count before it comes here.
    std::vector<uint8_t> row(static_cast<size_t>(width));
    int64_t x = 0;
    int64_t y = 0;
    uint64_t at = 0;
    while (at + 2 <= size) {
        const uint8_t count = stream[at];
        const uint8_t code = stream[at + 1];
        at += 2;
        if (count) {
            // The run stops at the width, but its two bytes are used up whole, so the stream
            // position does not depend on the clipping.
            for (int i = 0; i < count && x < width; ++i) row[static_cast<size_t>(x++)] = code;
            if (x >= width && count > 0) x = std::min<int64_t>(x, width);
        } else if (code == 0) {
            x = 0;
            // The end of the last row counts as an end even when no end-of-bitmap code follows.
            if (++y >= rows) return true;
        } else if (code == 1) {
            return true;
        } else if (code == 2) {
            // A move takes two more bytes, right and down. It may stop exactly at the width, where
            // later pixels are clipped, but not on a row past the last one.
            if (at + 2 > size) return false;
            x += stream[at];
            y += stream[at + 1];
            at += 2;
            if (x > width || y >= rows) return false;
        } else {
            // Literal pixels are padded to an even number of bytes. With code 5, 8 bits a pixel
            // take 5 bytes padded to 6; 4 bits take (5 + 1) / 2 = 3 bytes padded to 4.
            const uint64_t bytes = bitCount == 8 ? code : (code + 1u) / 2;
            const uint64_t padded = (bytes + 1) & ~uint64_t{1};
            if (at + padded > size) return false;
            for (uint64_t i = 0; i < bytes; ++i)
                if (x < width) row[static_cast<size_t>(x++)] = stream[at + i];
            at += padded;
        }
    }
    // Fewer than two bytes are left and no end was met, so a decoder would read on past the
    // stream.
    return false;
}

// ---- The image target's own reading of the directory -------------------------------

struct Lookup {
    vantrel::DirectoryKey type;
    vantrel::DirectoryKey name;
    uint16_t typeNumber;
};

// Works on the unpoisoned input, so its own reads cannot be mistaken for reads of the checks. Text
// keys point into `texts`, so the reader must live as long as the keys it gave.
struct KeyReader {
    const std::vector<uint8_t>& bytes;
    uint32_t root;
    std::deque<std::vector<uint16_t>> texts;  // the name keys' characters, which stay put

    bool Has(uint64_t at, uint64_t length) const { return Fits(bytes.size(), at, length); }

    vantrel::DirectoryKey Key(uint32_t name, bool named)
    {
        // A number key keeps the low 16 bits of the entry's word.
        if (!named) return vantrel::NumberKey(static_cast<uint16_t>(name));
        static const uint16_t EMPTY_NAME = 0;
        const uint64_t text = static_cast<uint64_t>(root) + (name & 0x7FFFFFFF);
        std::vector<uint16_t>& characters = texts.emplace_back();
        // A name that runs past the input keeps the characters that are there, so the key stays
        // usable and the lookup itself is put to the test.
        if (Has(text, 2)) {
            const uint32_t length = std::min<uint32_t>(U16(&bytes[text]), NAME_CHARACTERS_TAKEN);
            for (uint32_t c = 0; c < length && Has(text + 2 + 2 * c, 2); ++c)
                characters.push_back(static_cast<uint16_t>(U16(&bytes[text + 2 + 2 * c])));
        }
        // A key is told to be a name by its text pointer, and an empty vector may give a null one.
        // The static character keeps an empty name from turning into a number.
        return vantrel::TextKey(characters.empty() ? &EMPTY_NAME : characters.data(),
                                static_cast<uint32_t>(characters.size()));
    }

    // Up to KEYS_PER_LEVEL named and as many numbered entries of the
    // directory at `offset`: each key and the offset of what it leads to.
    void Entries(uint32_t offset, std::vector<std::pair<vantrel::DirectoryKey, uint32_t>>& out)
    {
        const uint64_t at = static_cast<uint64_t>(root) + offset;
        if (!Has(at, 16)) return;
        const uint32_t named = U16(&bytes[at + 12]);
        const uint32_t numbered = U16(&bytes[at + 14]);
        // Numbered entries start behind all the named ones the directory counts, not behind those
        // taken here. With 20 named and 3 numbered entries, the loop reads entries 0 to 7 and then
        // 20 to 22.
        const uint32_t firsts[2] = {0, named};
        const uint32_t counts[2] = {std::min(named, KEYS_PER_LEVEL), std::min(numbered, KEYS_PER_LEVEL)};
        for (int part = 0; part < 2; ++part) {
            for (uint32_t i = firsts[part]; i < firsts[part] + counts[part]; ++i) {
                const uint64_t entry = at + 16 + 8ull * i;
                if (!Has(entry, 8)) return;
                // Whether the entry is a name is decided by its place in the table, not by its
                // high bit. The high bit of the target is masked off as well, so a data entry is
                // followed like a directory; Entries tests its bounds either way.
                out.push_back({Key(U32(&bytes[entry]), part == 0), U32(&bytes[entry + 4]) & 0x7FFFFFFF});
            }
        }
    }
};


}  // namespace

// Three rules in order: inside the image, outside the holes, inside one allowed part. Readable
// accepts an empty range even within a hole, but HeadersAllow still wants it in or at the edge of
// a part.
void PromiseHandedOn(const PoisonedImage& image, uint64_t rva, uint64_t size, const char* what)
{
    PROMISE(rva <= image.Size() && size <= image.Size() - rva, "%s [0x%llx, +0x%llx) passes the image's end 0x%zx",
            what, static_cast<unsigned long long>(rva), static_cast<unsigned long long>(size), image.Size());
    PROMISE(image.Readable(rva, size), "%s [0x%llx, +0x%llx) is not readable by the harness's rule", what,
            static_cast<unsigned long long>(rva), static_cast<unsigned long long>(size));
    PROMISE(image.HeadersAllow(rva, size), "%s [0x%llx, +0x%llx) lies outside what the headers allow", what,
            static_cast<unsigned long long>(rva), static_cast<unsigned long long>(size));
}

// A pointer, so that another handler can be set in its place. This one aborts, which a fuzzer
// records as a finding together with its input.
void (*PromiseBroken)(const char* message) = [](const char* message) {
    fprintf(stderr, "broken promise: %s\n", message);
    abort();
};

// Longer messages are cut to 511 characters. The text lives on this stack frame, so a handler that
// keeps it must copy it.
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
    // The second word counts from byte 4: a value of 4 puts the first item at offset 8. A start
    // past the template needs no test here, as the first Fits in Level refuses it.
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
    // The system's loader takes the counted entries as far as the size
    // holds them, whatever the reserved word and type; it needs one.
    const bool passed = vantrel::CheckIconGroup(data, size);
    // 20 is the 6-byte header and one entry of 14 bytes.
    const bool sound = size >= 20 && U16(data + 4) > 0;
    PROMISE(passed == sound, "icon group of %u bytes: the check says %d, the group is %s", size, passed,
            sound ? "sound" : "unsound");
    if (!passed) return;
    // What LookupIconIdFromDirectoryEx, which reads every counted entry
    // unbounded, is given.
    for (bool icon : {true, false}) {
        // A fresh copy for each kind, since PrepareIconGroup writes to the bytes it is given.
        std::vector<uint8_t> copy(data, data + size);
        PROMISE(vantrel::PrepareIconGroup(copy.data(), size, icon), "a group that passed cannot be prepared");
        const uint32_t count = U16(copy.data() + 4);
        // The prepared count must be cut to the entries that exist: a group of 34 bytes that
        // counts 5 has (34 - 6) / 14 = 2, and 6 + 2 * 14 = 34 just fits.
        PROMISE(U16(copy.data()) == 0 && U16(copy.data() + 2) == (icon ? 1u : 2u) && count > 0 &&
                    6ull + 14ull * count <= size && count == std::min<uint32_t>(U16(data + 4), (size - 6) / 14),
                "a prepared group of %u bytes: reserved %u, type %u, %u entries", size, U16(copy.data()),
                U16(copy.data() + 2), count);
    }
}

// What the Windows layer hands to the icon maker: never an image it would
// take for an animated cursor.
void IconMakerPromises(const uint8_t* data, uint32_t size, bool cursor)
{
    std::vector<uint8_t> copy(data, data + size);
    int16_t hotSpot[2] = {};
    bool moved = false;
    const bool prepared = vantrel::PrepareIconImage(copy.data(), size, cursor, hotSpot, moved);
    // The check is run on the untouched bytes, so preparing an image may neither rescue a refused
    // one nor lose one that passes.
    PROMISE(prepared == vantrel::CheckIconImage(data, size, cursor), "prepared %d, checked otherwise", prepared);
    if (!prepared) return;
    PROMISE(!vantrel::StartsAsAnimated(copy.data(), size), "an image of %u bytes handed on as \"RIFF\"", size);
    // A cursor image starts with its hot spot, two 16-bit words, and those can spell the animated
    // mark: 18770,17990 is stored as the bytes of "RIFF". Just in that case the hot spot must be
    // moved away, and it is still reported as it was.
    PROMISE(moved == (cursor && vantrel::StartsAsAnimated(data, size)), "a hot spot moved %d", moved);
    if (cursor)
        PROMISE(static_cast<uint16_t>(hotSpot[0]) == U16(data) && static_cast<uint16_t>(hotSpot[1]) == U16(data + 2),
                "the hot spot %d,%d of an image whose own is %u,%u", hotSpot[0], hotSpot[1], U16(data), U16(data + 2));
}

// ---- An animated cursor as the system's parser reads it ---------------------

// Reads of the parse, each bounded; `inside` turns false at the first one
// that is not.
struct AniReader {
    const uint8_t* data;
    uint64_t size;
    bool inside = true;

    // Out of range gives 0 and clears `inside` for good. A 0 may also be real data, so callers
    // look at `inside` before they trust a comparison.
    uint32_t At(uint64_t at)
    {
        if (!Fits(size, at, 4)) {
            inside = false;
            return 0;
        }
        return U32(data + at);
    }
};

// `data` is an offset from the start of the whole input. `size` is what the chunk claims, made
// even, and is not yet compared with the input; callers do that with Fits.
struct AniChunk {
    uint64_t data;
    uint32_t size;
    bool found;
};

// riff_find_chunk, literally, on 64-bit offsets: the pointer steps it
// takes are 32-bit sums.
AniChunk FindAniChunk(AniReader& r, const AniChunk& parent, uint32_t id, uint32_t form)
{
    // Chunks of these two forms carry their own type 8 bytes in, so they are matched on both words
    // and their contents start 4 bytes later.
    const bool listed = form == 0x46464952u || form == 0x5453494Cu;
    // Signed, because a small parent gives a negative end: one of 4 bytes at offset 0 ends at -4,
    // and the loop is not entered. Unsigned, it would become a huge limit.
    const int64_t end = static_cast<int64_t>(parent.data) + parent.size - 8 - (listed ? 4 : 0);
    uint64_t at = parent.data;
    while (r.inside && static_cast<int64_t>(at) < end) {
        const bool match = listed ? r.At(at) == form && r.At(at + 8) == id : r.At(at) == id;
        if (!r.inside) break;
        if (match) {
            at += 4;
            // Chunks are padded to even sizes: 5 becomes 6, and 6 stays 6. A size of 0xFFFFFFFF
            // wraps to 0, as it does in 32-bit arithmetic.
            const uint32_t size = (r.At(at) + 1) & ~1u;
            // `at` is already past the id, so a plain chunk's data begins 8 bytes after its start
            // and a listed one's 12: an ACON chunk at offset 0 has its contents at 12.
            return {at + 4 + (listed ? 4 : 0), size, r.inside};
        }
        at += 4;
        if (static_cast<int64_t>(at) >= end) break;
        // A chunk that does not match is stepped over by its padded size. With the two 4-byte
        // steps around it, `at` grows by at least 8 a round, so the loop ends even on chunks of
        // size 0.
        at += static_cast<uint32_t>((r.At(at) + 1) & ~1u);
        at += 4;
        if (at > r.size) r.inside = false;
    }
    // Not found with `inside` still true means the search ended within its bounds, which callers
    // may accept; with `inside` false it ran out of the input.
    return {0, 0, false};
}

void AnimatedPromises(const uint8_t* data, uint32_t size)
{
    // A refused animation is not examined further, so this function finds checks that are too lax,
    // not ones that are too strict.
    if (!vantrel::CheckAnimated(data, size)) return;
    AniReader r{data, size};
    const AniChunk acon = FindAniChunk(r, {0, size, true}, 0x4E4F4341u, 0x46464952u);
    PROMISE(acon.found && r.inside, "an animation without its ACON chunk passed");
    const AniChunk anih = FindAniChunk(r, acon, 0x68696E61u, 0);
    // Must come before the three reads below, which use U32 without bounds and reach up to byte 36
    // of the header.
    PROMISE(anih.found && r.inside && Fits(size, anih.data, 36), "an animation without its header passed");
    const uint32_t frames = U32(data + anih.data + 4);
    uint32_t steps = U32(data + anih.data + 8);
    const uint32_t flags = U32(data + anih.data + 32);
    PROMISE(flags & 1, "an animation of raw frames passed");
    PROMISE(frames > 0 && frames <= 1024, "%u frames passed", frames);
    // Settled before the rate table is tested, because a missing sequence changes the number of
    // steps and with it the length that table needs.
    if (flags & 2) {
        const AniChunk sequence = FindAniChunk(r, acon, 0x20716573u, 0);
        PROMISE(r.inside, "the sequence search ran out");
        // As the system: a sequence announced but missing has a step per frame.
        if (!sequence.found) steps = frames;
        if (sequence.found) PROMISE(Fits(size, sequence.data, 4ull * steps), "a sequence past the end passed");
    }
    PROMISE(steps <= 4096, "%u frames, %u steps passed", frames, steps);
    const AniChunk rate = FindAniChunk(r, acon, 0x65746172u, 0);
    PROMISE(r.inside, "the rate search ran out");
    // One 32-bit rate for each step. The length is held against the input and not against the
    // chunk's own size, which may claim less.
    if (rate.found) PROMISE(Fits(size, rate.data, 4ull * steps), "rates past the end passed");
    const AniChunk list = FindAniChunk(r, acon, 0x6D617266u, 0x5453494Cu);
    PROMISE(list.found && r.inside, "an animation without its frame list passed");
    uint64_t chunk = list.data;
    for (uint32_t i = 0; i < frames; ++i) {
        const uint32_t chunkSize = r.At(chunk + 4);
        const uint64_t directory = chunk + 8;
        PROMISE(r.inside && Fits(size, directory, 6), "frame %u runs out", i);
        // Image offsets count from the frame's directory, and an image may reach to the end of the
        // input, not just to the end of its chunk.
        const uint64_t rest = size - directory;
        const uint32_t count = U16(data + directory + 4);
        // The first entry the system takes must exist, and every image it
        // may take must pass as an icon image.
        uint32_t taken = 0;
        // The walk over a frame's entries stops quietly at the first one that is cut off or has no
        // room for its image header. Entries before it must pass as images, and there must be at
        // least one.
        for (uint32_t e = 0; e < count && Fits(rest, 6 + 16ull * e, 16); ++e) {
            const uint32_t offset = U32(data + directory + 6 + 16 * e + 12);
            // An entry of 16 bytes behind the 6-byte header has just fitted, so `rest` is at least
            // 22 and the subtraction cannot wrap.
            if (offset > rest - 4) break;
            const uint8_t* image = data + directory + offset;
            if (U32(image) != 0x474E5089u && !Fits(rest, offset, U32(image) == 12 ? 12 : 40)) break;
            PROMISE(vantrel::CheckIconImage(image, static_cast<uint32_t>(rest - offset), false),
                    "frame %u entry %u: an image the checks refuse", i, e);
            ++taken;
        }
        PROMISE(taken > 0, "frame %u has no entry the system takes", i);
        // A 32-bit sum: a chunk size of 0xFFFFFFFC gives a step of 4. Any step below 8 means the
        // sum wrapped, and the next frame would then be read from the wrong place.
        const uint32_t step = chunkSize + 8;
        PROMISE(step >= 8, "frame %u steps back", i);
        chunk += step;
    }
}

void IconImagePromises(const uint8_t* data, uint32_t size, bool cursor)
{
    // Runs on refused images too, since preparing must refuse whatever the check refuses.
    IconMakerPromises(data, size, cursor);
    if (!vantrel::CheckIconImage(data, size, cursor)) return;
    // The two 16-bit words of a cursor's hot spot stand before the image header.
    const uint32_t skip = cursor ? 4 : 0;
    PROMISE(size >= skip, "a cursor image of %u bytes passed without its hot spot", size);
    const uint8_t* p = data + skip;
    const uint32_t n = size - skip;
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n >= 8 && std::equal(png, png + 8, p)) {
        // 33 bytes are the 8-byte signature and the header chunk: 4 for the length, 4 for the
        // type, 13 of data and 4 for the checksum. The length 13 is stored big-endian, so the
        // little-endian read gives 0x0D000000.
        PROMISE(n >= 33 && U32(p + 8) == 0x0D000000u, "a PNG image of %u bytes passed without its header chunk", n);
        return;
    }
    PROMISE(n >= 4, "an image of %u bytes passed", n);
    const uint32_t headerSize = U32(p);
    const bool core = headerSize == 12;
    PROMISE(core || headerSize == 40 || headerSize == 108 || headerSize == 124, "header size %u passed", headerSize);
    PROMISE(n >= headerSize, "a header of %u bytes passed in %u bytes", headerSize, n);
    // The 12-byte header has unsigned 16-bit sides; the longer ones have signed 32-bit sides, so a
    // negative width or height must stay negative to be caught below.
    const int64_t width = core ? U16(p + 4) : static_cast<int32_t>(U32(p + 4));
    const int64_t height = core ? U16(p + 6) : static_cast<int32_t>(U32(p + 8));
    const uint32_t bitCount = core ? U16(p + 10) : U16(p + 14);
    const uint32_t compression = core ? 0 : U32(p + 16);
    const uint32_t used = core ? 0 : U32(p + 32);
    PROMISE(width > 0 && width <= ICON_SIDE_ALLOWED && height >= 2 && height / 2 <= ICON_SIDE_ALLOWED,
            "an icon of %lld x %lld passed", static_cast<long long>(width), static_cast<long long>(height));
    PROMISE(compression == 0 || compression == 3, "an icon with compression %u passed", compression);
    // A count of 0 means the full table for the depth: 16 colours at 4 bits, none above 8 bits. A
    // larger count is cut to 256.
    const uint64_t colours = used ? std::min<uint32_t>(used, 256) : (bitCount <= 8 ? 1u << bitCount : 0);
    // The three colour masks follow a 40-byte header as 12 separate bytes; the longer headers hold
    // them inside.
    const uint64_t masks = compression == 3 && headerSize == 40 ? 12 : 0;
    const uint64_t rows = static_cast<uint64_t>(height / 2);
    // Rows are padded to 32 bits. A 32 x 64 icon at 4 bits has rows of (128 + 31) / 32 * 4 = 16
    // bytes and 32 colour rows, so it needs 40 + 16 * 4 + 16 * 32 = 616 bytes.
    const uint64_t colourRow = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
    // The mask may be missing: the system then draws without one.
    const uint64_t needed = headerSize + masks + colours * (core ? 3 : 4) + colourRow * rows;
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
    // The order must be header, colour table, bits, without overlap; a gap between them is
    // allowed. The 64-bit product keeps a large colour count from wrapping.
    PROMISE(layout.colourTable >= header &&
                layout.colourTable + static_cast<uint64_t>(layout.colourCount) * entry <= layout.bits,
            "colour table at %u with %u entries, header %u, bits at %u", layout.colourTable, layout.colourCount, header,
            layout.bits);
    PROMISE(static_cast<uint64_t>(layout.bits) + layout.bitsSize <= size, "bits at %u, %u bytes, past %u bytes",
            layout.bits, layout.bitsSize, size);
    const uint32_t compression = header == 12 ? 0 : U32(data + 16);
    if (compression == 1 || compression == 2) {
        // Has to hold before the stream is decoded, because the decoder allocates a row as wide as
        // the picture.
        PROMISE(static_cast<uint64_t>(layout.width) * static_cast<uint64_t>(layout.rows) <= RUN_LENGTH_PIXELS_ALLOWED,
                "a run-length picture of %d x %d passed", layout.width, layout.rows);
        PROMISE(RunLengthsEndInside(data + layout.bits, layout.bitsSize, layout.width, layout.rows, layout.bitCount),
                "a run-length stream of %u bytes for %d x %d does not end inside", layout.bitsSize, layout.width,
                layout.rows);
    } else {
        // Padded to 32 bits: 10 pixels at 24 bits take (240 + 31) / 32 * 4 = 32 bytes a row, not
        // 30.
        const uint64_t row = (static_cast<uint64_t>(layout.width) * layout.bitCount + 31) / 32 * 4;
        PROMISE(layout.bitsSize >= row * static_cast<uint64_t>(layout.rows), "%u bytes of bits for %d x %d at %u bits",
                layout.bitsSize, layout.width, layout.rows, layout.bitCount);
    }
    // Where user32's is_dib_monochrome reads the two colours: a core
    // header's table, else 8 bytes behind a 40-byte header (a V4 or V5
    // header's masks), reserved bytes 0; never past the loader's copy of
    // header and table, so a 40-byte header declaring one colour is not.
    const uint32_t at = header == 12 ? 12 : 40;
    const bool declaredTwo = header != 40 || layout.colourCount >= 2;
    // The size test comes last but still guards the reads through `t`, since blackWhite looks at
    // the bytes after tableOfTwo has held.
    const bool tableOfTwo = layout.bitCount == 1 && declaredTwo && at + 2 * entry <= size;
    const uint8_t* t = data + at;
    // The order matters: black first, then white. A table with white first is not monochrome by
    // this rule, although it has the same two colours.
    const bool blackWhite = tableOfTwo && t[0] == 0 && t[1] == 0 && t[2] == 0 && t[entry] == 0xFF &&
                            t[entry + 1] == 0xFF && t[entry + 2] == 0xFF &&
                            (entry == 3 || (t[3] == 0 && t[entry + 3] == 0));
    // The conditions in the arguments keep the message from reading a table that is not there.
    PROMISE(layout.monochrome == blackWhite, "monochrome %d for %u bits, colours %02x%02x%02x %02x%02x%02x",
            layout.monochrome, layout.bitCount, tableOfTwo ? t[2] : 0, tableOfTwo ? t[1] : 0, tableOfTwo ? t[0] : 0,
            tableOfTwo ? t[entry + 2] : 0, tableOfTwo ? t[entry + 1] : 0, tableOfTwo ? t[entry] : 0);
}

void MenuPromises(const uint8_t* data, uint32_t size)
{
    // Compared for refused templates as well, so a check that turns away a menu the parse can read
    // breaks the promise too.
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
        // The left-to-right order is needed: the length word must fit before U16 reads it, and
        // once an entry has run out, `at` is no longer looked at.
        inside = inside && Fits(size, at, 2) && Fits(size, at + 2, 2ull * U16(data + at));
        if (inside) length = U16(data + at);
        uint32_t offset = 0;
        uint32_t found = 0;
        const bool passed = vantrel::FindStringEntry(data, size, index, offset, found);
        PROMISE(passed == inside, "string %u of a block of %u bytes: the check says %d, the entries %s", index, size,
                passed, inside ? "lie inside" : "run out");
        if (!passed) return;
        // The check gives the offset of the characters, which lie 2 bytes behind the start of the
        // entry.
        PROMISE(offset == at + 2 && found == length, "string %u: at %u, %u characters; the block has it at %llu, %llu",
                index, offset, found, static_cast<unsigned long long>(at + 2), static_cast<unsigned long long>(length));
        // An entry of 3 characters moves on by 2 + 2 * 3 = 8 bytes; an empty one takes just its
        // length word.
        at += 2 + 2 * length;
    }
    uint32_t offset = 0;
    uint32_t found = 0;
    // The index one past the last must be refused even though the 16 entries before it were all
    // found.
    PROMISE(!vantrel::FindStringEntry(data, size, STRINGS_PER_BLOCK, offset, found), "a block gave an entry %u",
            STRINGS_PER_BLOCK);
}

void ResourcePromises(uint16_t type, const uint8_t* data, uint32_t size)
{
    // Other types, and 0, which ImagePromises passes for a type with a name, have no parser to
    // compare with.
    switch (type) {
    case TYPE_CURSOR: IconImagePromises(data, size, true); break;
    case TYPE_ICON: IconImagePromises(data, size, false); break;
    case TYPE_BITMAP: BitmapPromises(data, size); break;
    case TYPE_MENU: MenuPromises(data, size); break;
    case TYPE_STRING: StringBlockPromises(data, size); break;
    case TYPE_GROUP_CURSOR:
    case TYPE_GROUP_ICON: IconGroupPromises(data, size); break;
    case TYPE_ANIMATED_CURSOR:
    case TYPE_ANIMATED_ICON: AnimatedPromises(data, size); break;
    default: break;
    }
}

// The copy the Windows layer makes holds no more than the kind can use,
// and the check of that copy says what the check of all the bytes says.
void CopyBoundPromises(uint16_t type, const uint8_t* data, uint32_t size)
{
    const uint32_t usable =
        vantrel::UsableResourceSize(type, data, std::min(size, vantrel::USABLE_PREFIX_SIZE), size);
    PROMISE(usable <= size, "type %u: %u usable of %u bytes", type, usable, size);
    // Nothing is cut off, so the copy would be the same bytes and there is nothing to compare.
    if (usable == size) return;
    const PrivateCopy bounded(data, usable);
    bool whole = true;
    bool cut = true;
    switch (type) {
    case TYPE_STRING: {
        // 16 entries of the greatest length: 16 * (2 + 131070) = 2097152 bytes.
        PROMISE(usable <= 16u * (2 + 2 * 0xFFFFu), "a string block copy of %u bytes", usable);
        for (uint32_t index = 0; index < 16; ++index) {
            uint32_t offset = 0, length = 0, cutOffset = 0, cutLength = 0;
            whole = vantrel::FindStringEntry(data, size, index, offset, length);
            cut = vantrel::FindStringEntry(bounded.Data(), usable, index, cutOffset, cutLength);
            // The places are compared as well as the verdicts: a string must be found at the same
            // offset in the bounded copy.
            PROMISE(whole == cut && offset == cutOffset && length == cutLength, "string %u: whole %d, copy %d", index,
                    whole, cut);
        }
        return;
    }
    case TYPE_CURSOR:
    case TYPE_ICON:
        whole = vantrel::CheckIconImage(data, size, type == TYPE_CURSOR);
        cut = vantrel::CheckIconImage(bounded.Data(), usable, type == TYPE_CURSOR);
        break;
    case TYPE_BITMAP: {
        // The layouts are dropped. What must match is the verdict, as BitmapPromises looks at the
        // layout of the whole.
        vantrel::BitmapLayout a{}, b{};
        whole = vantrel::CheckBitmap(data, size, a);
        cut = vantrel::CheckBitmap(bounded.Data(), usable, b);
        break;
    }
    case TYPE_GROUP_CURSOR:
    case TYPE_GROUP_ICON:
        whole = vantrel::CheckIconGroup(data, size);
        cut = vantrel::CheckIconGroup(bounded.Data(), usable);
        // A count past the entries is cut to them: the copy then holds
        // fewer entries than it counts, which is the group's own form.
        if (whole && !cut) return;
        break;
    default: break;
    }
    PROMISE(whole == cut, "type %u: the whole %u bytes check %d, the copy of %u bytes %d", type, size, whole, usable,
            cut);
}

void ImagePromises(const PoisonedImage& image)
{
    vantrel::ImageHeaders headers{};
    if (!vantrel::OpenImage(image.View(), headers)) return;
    PromiseHandedOn(image, headers.resourceRva, headers.resourceSize, "the resource directory");
    PROMISE(headers.resourceSize >= 16, "a resource directory of %u bytes", headers.resourceSize);

    // Each section's file-backed part, and the headers, asked about whole.
    const std::vector<uint8_t>& bytes = image.Original();
    // The virtual size may be larger than the part the file backs. The check may refuse such a
    // range, but when it says readable, the harness's two rules must agree. Length 1 asks about a
    // section's first byte alone.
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

    // What a copy may take at most: room for every section's file bytes
    // and the headers (no resource the file holds is cut), and no more than
    // the farthest of them (aliased sections count once).
    const uint32_t fileBytes = vantrel::ImageFileBytes(headers);
    // Summed in 64 bits, since pointer and size can pass 32 bits together, and capped in the
    // comparison below. Two sections that share 0x200 bytes at 0x400 reach 0x600, not 0x800.
    uint64_t farthest = headers.headerSize;
    for (uint32_t i = 0; i < headers.sectionCount; ++i) {
        const uint64_t at = static_cast<uint64_t>(headers.sectionTable) + 40ull * i;
        PROMISE(at + 40 <= bytes.size(), "section %u of %u lies past the input", i, headers.sectionCount);
        farthest = std::max<uint64_t>(farthest, static_cast<uint64_t>(U32(&bytes[at + 20])) + U32(&bytes[at + 16]));
    }
    PROMISE(fileBytes == std::min<uint64_t>(farthest, UINT32_MAX),
            "the file holds at most 0x%llx bytes, the copies are bounded by 0x%x",
            static_cast<unsigned long long>(farthest), fileBytes);

    // Declared before the lists of keys and kept until the lookups are done, because text keys
    // point into it.
    KeyReader reader{bytes, headers.resourceRva, {}};
    std::vector<std::pair<vantrel::DirectoryKey, uint32_t>> types;
    reader.Entries(0, types);
    std::vector<std::pair<vantrel::DirectoryKey, vantrel::DirectoryKey>> pairs;
    std::vector<std::pair<vantrel::DirectoryKey, uint32_t>> names;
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
        // Goes round the list lengths 0 to 4, so the first lookup passes no language, the fifth
        // passes all four, and the sixth starts again with none.
        const uint32_t languageCount = lookups++ % (sizeof(LANGUAGES) / sizeof(LANGUAGES[0]) + 1);
        vantrel::ResourceLocation location{};
        const vantrel::ResourceLookup result =
            vantrel::FindResourceData(headers, type, name, LANGUAGES, languageCount, location);
        // Failing to find a resource breaks no promise: the keys come from a directory that may be
        // damaged, and one name per type is made up.
        if (result != vantrel::ResourceLookup::Found) continue;
        // Must come before the copy below, which reads the input at this place without a test of
        // its own.
        PromiseHandedOn(image, location.rva, location.size, "a resource's bytes");
        PROMISE(location.size > 0, "a resource of 0 bytes");
        // Laid out as the view lays it out: an extended menu is parsed at
        // the addresses its copy has.
        const uint8_t* inView = image.Data() + location.rva;
        // Copied from the unpoisoned bytes; the address in the view serves for its alignment and
        // is not read through.
        const PrivateCopy copy(bytes.data() + location.rva, location.size, AlignmentOf(inView));
        PROMISE(AlignmentOf(copy.Data()) == AlignmentOf(inView), "a copy at %u modulo 8, its bytes in the view at %u",
                AlignmentOf(copy.Data()), AlignmentOf(inView));
        ResourcePromises(type.text ? 0 : type.number, copy.Data(), copy.Size());
        // Given the private copy and not the view, so both verdicts are taken on bytes that end at
        // the end of a heap block.
        CopyBoundPromises(type.text ? 0 : type.number, copy.Data(), copy.Size());
    }
}

}  // namespace host_checks
