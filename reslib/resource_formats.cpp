#include "reslib/resource_formats.h"

#include "reslib/byte_reads.h"

namespace vantrel {

namespace {

// ---- Layouts shared by the kinds -------------------------------------------

constexpr uint32_t ICON_GROUP_HEADER_SIZE = 6;
constexpr uint32_t ICON_GROUP_ENTRY_SIZE = 14;
constexpr uint32_t CURSOR_HOT_SPOT_SIZE = 4;

constexpr uint32_t CORE_HEADER_SIZE = 12;  // BITMAPCOREHEADER
constexpr uint32_t INFO_HEADER_SIZE = 40;  // BITMAPINFOHEADER
constexpr uint32_t V4_HEADER_SIZE = 108;   // BITMAPV4HEADER
constexpr uint32_t V5_HEADER_SIZE = 124;   // BITMAPV5HEADER
constexpr uint32_t BITFIELD_MASKS_SIZE = 12;
constexpr uint32_t RGB_QUAD_SIZE = 4;
constexpr uint32_t RGB_TRIPLE_SIZE = 3;
constexpr uint32_t MAX_COLOUR_TABLE = 256;
// biCompression: BI_RGB, BI_RLE8, BI_RLE4, BI_BITFIELDS.
constexpr uint32_t COMPRESSION_NONE = 0;
constexpr uint32_t COMPRESSION_RLE8 = 1;
constexpr uint32_t COMPRESSION_RLE4 = 2;
constexpr uint32_t COMPRESSION_BIT_FIELDS = 3;

constexpr uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint32_t RIFF_ID = 0x46464952;  // "RIFF", which starts an animated cursor
// The side of an icon or cursor image; the system makes nothing larger.
constexpr int32_t MAX_ICON_SIDE = 1024;

// ---- Pictures: device-independent bitmaps and PNG images -------------------

// The escapes of a run-length stream: a zero count, then one of these (or
// the length of an absolute run).
constexpr uint8_t RLE_END_OF_LINE = 0;
constexpr uint8_t RLE_END_OF_BITMAP = 1;
constexpr uint8_t RLE_DELTA = 2;
// The pixels of a run-length picture, whose few bytes can claim a huge one
// that the display driver then fails to make (16 M, 64 MB as a screen
// bitmap). A plain picture is bounded by its own bytes.
constexpr uint64_t MAX_RUN_LENGTH_PIXELS = 0x1000000;
// The sides of a bitmap resource with a BITMAPINFOHEADER or later: the
// system's bitmap loader refuses a wider or (bottom-up) higher one.
constexpr int32_t MAX_BITMAP_SIDE = 65535;

// What a device-independent bitmap's header says, once checked. Offsets
// count from the header.
struct DibLayout {
    int32_t width;
    int32_t rows;  // of the colour bits (an icon's mask has as many)
    uint32_t headerSize;
    uint32_t bitCount;
    uint32_t colourTable;
    uint32_t colourCount;
    uint32_t bits;
    uint32_t bitsSize;
};

// Bytes of one row, padded to 32 bits. With a width below 2^31 and at most
// 32 bits a pixel this is below 2^33, and times rows below 2^31 it cannot
// wrap 64 bits.
uint64_t RowBytes(int32_t width, uint32_t bitCount)
{
    return (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
}

bool ValidBitCount(uint32_t bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

// A bottom-up run-length stream (BI_RLE8, BI_RLE4) walked as the system's
// decoder walks it: pairs of a count and a colour, or a zero count and an
// escape (end of line, end of bitmap, a delta dx dy, or an absolute run
// padded to 16 bits). The system reads biSizeImage bytes whatever the
// stream says, and gives up drawing a row the data ends in: the stream
// must end with end of bitmap, or with the end of the last line, inside
// them. The system cuts a run at the width, but a run is taken only as
// far as the row's padding, which is the row's own bytes in any buffer; a
// delta may not leave the picture.
bool CheckRunLengths(const uint8_t* stream, uint32_t size, int32_t width, int32_t rows, uint32_t bitCount)
{
    // The row's pixels with its padding, at 8 or 4 bits a pixel.
    const uint64_t rowEnd = RowBytes(width, bitCount) * (bitCount == 8 ? 1 : 2);
    uint64_t x = 0;
    int64_t y = 0;
    uint64_t at = 0;
    for (;;) {
        if (!Inside(size, at, 2)) return false;
        const uint8_t count = stream[at];
        const uint8_t code = stream[at + 1];
        at += 2;
        if (count) {
            if (x + count > rowEnd) return false;
            x += count;
            continue;
        }
        if (code == RLE_END_OF_LINE) {
            x = 0;
            if (++y == rows) return true;
        } else if (code == RLE_END_OF_BITMAP) {
            return true;
        } else if (code == RLE_DELTA) {
            if (!Inside(size, at, 2)) return false;
            const uint8_t dx = stream[at];
            const uint8_t dy = stream[at + 1];
            at += 2;
            if (x + dx > static_cast<uint64_t>(width) || y + dy >= rows) return false;
            x += dx;
            y += dy;
        } else {
            const uint64_t bytes = bitCount == 8 ? code : (code + 1u) / 2;
            const uint64_t padded = (bytes + 1) & ~uint64_t{1};
            if (x + code > rowEnd || !Inside(size, at, padded)) return false;
            x += code;
            at += padded;
        }
    }
}

// The header (BITMAPCOREHEADER, BITMAPINFOHEADER or a later size) and
// everything the system reads behind it: colour table or masks, colour
// bits and, for an icon or cursor, the mask bits. An icon's height counts
// colour and mask rows. Only a bitmap may be run-length encoded: the
// system refuses compressed icon and cursor images.
bool CheckDib(const uint8_t* dib, uint32_t size, bool iconImage, DibLayout& layout)
{
    if (!Inside(size, 0, 4)) return false;
    const uint32_t headerSize = Dword(dib);
    if (headerSize != CORE_HEADER_SIZE && headerSize != INFO_HEADER_SIZE && headerSize != V4_HEADER_SIZE &&
        headerSize != V5_HEADER_SIZE)
        return false;
    if (!Inside(size, 0, headerSize)) return false;

    int32_t width = 0;
    int32_t height = 0;
    uint32_t planes = 0;
    uint32_t bitCount = 0;
    uint32_t compression = COMPRESSION_NONE;
    uint32_t imageSize = 0;
    uint32_t coloursUsed = 0;
    if (headerSize == CORE_HEADER_SIZE) {
        width = Word(dib + 4);
        height = Word(dib + 6);
        planes = Word(dib + 8);
        bitCount = Word(dib + 10);
    } else {
        width = static_cast<int32_t>(Dword(dib + 4));
        height = static_cast<int32_t>(Dword(dib + 8));
        planes = Word(dib + 12);
        bitCount = Word(dib + 14);
        compression = Dword(dib + 16);
        imageSize = Dword(dib + 20);
        coloursUsed = Dword(dib + 32);
    }
    if (planes != 1 || !ValidBitCount(bitCount)) return false;
    const bool bitFields = compression == COMPRESSION_BIT_FIELDS;
    const bool runLengths = !iconImage && ((compression == COMPRESSION_RLE8 && bitCount == 8) ||
                                           (compression == COMPRESSION_RLE4 && bitCount == 4));
    if (compression != COMPRESSION_NONE && !runLengths && !(bitFields && (bitCount == 16 || bitCount == 32)))
        return false;

    if (width <= 0) return false;
    int32_t rows = 0;
    if (iconImage) {
        // Colour rows and mask rows: the system halves the height, an odd
        // one too, and makes nothing of no rows.
        if (height < 2) return false;
        rows = height / 2;
        if (width > MAX_ICON_SIDE || rows > MAX_ICON_SIDE) return false;
    } else {
        // A top-down picture cannot be run-length encoded.
        if (height == 0 || height == INT32_MIN || (runLengths && height < 0)) return false;
        if (headerSize != CORE_HEADER_SIZE && (width > MAX_BITMAP_SIDE || height > MAX_BITMAP_SIDE)) return false;
        rows = height < 0 ? -height : height;
        if (runLengths && static_cast<uint64_t>(width) * static_cast<uint64_t>(rows) > MAX_RUN_LENGTH_PIXELS)
            return false;
    }

    // Where the system finds the colour bits: behind the header, the masks
    // of a plain header with bit fields, and the colour table.
    uint32_t colours = bitCount <= 8 ? 1u << bitCount : 0;
    if (coloursUsed) colours = coloursUsed < MAX_COLOUR_TABLE ? coloursUsed : MAX_COLOUR_TABLE;
    const uint32_t entrySize = headerSize == CORE_HEADER_SIZE ? RGB_TRIPLE_SIZE : RGB_QUAD_SIZE;
    uint32_t tableAt = headerSize;
    if (bitFields && headerSize == INFO_HEADER_SIZE) tableAt = INFO_HEADER_SIZE + BITFIELD_MASKS_SIZE;
    const uint64_t bitsAt = static_cast<uint64_t>(tableAt) + static_cast<uint64_t>(colours) * entrySize;
    uint64_t bitsSize = 0;
    if (runLengths) {
        if (!imageSize || !Inside(size, bitsAt, imageSize)) return false;
        if (!CheckRunLengths(dib + bitsAt, imageSize, width, rows, bitCount)) return false;
        bitsSize = imageSize;
    } else {
        bitsSize = RowBytes(width, bitCount) * static_cast<uint64_t>(rows);
        if (!Inside(size, bitsAt, bitsSize)) return false;
        // The system takes an icon's mask where the bytes hold it, and
        // draws one without a mask as opaque (or by its alpha).
        const uint64_t maskSize = RowBytes(width, 1) * static_cast<uint64_t>(rows);
        if (iconImage && Inside(size, bitsAt + bitsSize, maskSize)) bitsSize += maskSize;
    }

    layout = {width, rows, headerSize, bitCount, tableAt, colours, static_cast<uint32_t>(bitsAt),
              static_cast<uint32_t>(bitsSize)};
    return true;
}

bool IsPng(const uint8_t* image, uint32_t size)
{
    if (!Inside(size, 0, sizeof(PNG_SIGNATURE))) return false;
    for (uint32_t i = 0; i < sizeof(PNG_SIGNATURE); ++i)
        if (image[i] != PNG_SIGNATURE[i]) return false;
    return true;
}

constexpr uint32_t PNG_CHUNK_HEAD_SIZE = 8;  // length and type
constexpr uint32_t PNG_HEADER_CHUNK_SIZE = 13;
constexpr uint32_t PNG_CHUNK_CRC_SIZE = 4;

uint32_t BigEndianDword(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

// A PNG image of an icon or cursor: signature and a sane header chunk.
bool CheckPng(const uint8_t* png, uint32_t size)
{
    if (!Inside(size, 0, sizeof(PNG_SIGNATURE) + PNG_CHUNK_HEAD_SIZE + PNG_HEADER_CHUNK_SIZE + PNG_CHUNK_CRC_SIZE))
        return false;
    const uint8_t* chunk = png + sizeof(PNG_SIGNATURE);
    if (BigEndianDword(chunk) != PNG_HEADER_CHUNK_SIZE) return false;
    if (chunk[4] != 'I' || chunk[5] != 'H' || chunk[6] != 'D' || chunk[7] != 'R') return false;
    const uint32_t width = BigEndianDword(chunk + 8);
    const uint32_t height = BigEndianDword(chunk + 12);
    const uint8_t depth = chunk[16];
    const uint8_t colourType = chunk[17];
    if (!width || !height || width > MAX_ICON_SIDE || height > MAX_ICON_SIDE) return false;
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) return false;
    if (colourType != 0 && colourType != 2 && colourType != 3 && colourType != 4 && colourType != 6) return false;
    return chunk[18] == 0 && chunk[19] == 0 && chunk[20] <= 1;
}

}  // namespace

// ---- Icon and cursor groups ------------------------------------------------

namespace {

constexpr uint16_t ICON_GROUP_ICON = 1;
constexpr uint16_t ICON_GROUP_CURSOR = 2;

}  // namespace

bool CheckIconGroup(const uint8_t* data, uint32_t size)
{
    if (!Inside(size, 0, ICON_GROUP_HEADER_SIZE + ICON_GROUP_ENTRY_SIZE)) return false;
    return Word(data + 4) != 0;
}

bool PrepareIconGroup(uint8_t* data, uint32_t size, bool icon)
{
    if (!CheckIconGroup(data, size)) return false;
    const uint32_t inside = (size - ICON_GROUP_HEADER_SIZE) / ICON_GROUP_ENTRY_SIZE;
    const uint32_t count = Word(data + 4);
    const uint32_t taken = count < inside ? count : inside;
    const uint16_t type = icon ? ICON_GROUP_ICON : ICON_GROUP_CURSOR;
    data[0] = 0;
    data[1] = 0;
    data[2] = static_cast<uint8_t>(type);
    data[3] = 0;
    data[4] = static_cast<uint8_t>(taken);
    data[5] = static_cast<uint8_t>(taken >> 8);
    return true;
}

// ---- Icon and cursor images ------------------------------------------------

bool CheckIconImage(const uint8_t* data, uint32_t size, bool cursor)
{
    // A cursor's image starts with its hot spot, counted in its size.
    if (cursor) {
        if (!Inside(size, 0, CURSOR_HOT_SPOT_SIZE)) return false;
        data += CURSOR_HOT_SPOT_SIZE;
        size -= CURSOR_HOT_SPOT_SIZE;
    }
    if (IsPng(data, size)) return CheckPng(data, size);
    DibLayout layout;
    return CheckDib(data, size, true, layout);
}

bool PrepareIconImage(uint8_t* data, uint32_t size, bool cursor, int16_t hotSpot[2], bool& moved)
{
    moved = false;
    hotSpot[0] = 0;
    hotSpot[1] = 0;
    if (!CheckIconImage(data, size, cursor)) return false;
    if (!cursor) return true;
    hotSpot[0] = static_cast<int16_t>(Word(data));
    hotSpot[1] = static_cast<int16_t>(Word(data + 2));
    if (!StartsAsAnimated(data, size)) return true;
    for (uint32_t i = 0; i < CURSOR_HOT_SPOT_SIZE; ++i) data[i] = 0;
    moved = true;
    return true;
}

bool StartsAsAnimated(const uint8_t* data, uint32_t size)
{
    return Inside(size, 0, 4) && Dword(data) == RIFF_ID;
}

// ---- Animated cursors and icons --------------------------------------------

namespace {

// The chunks of an animated cursor (RIFF form "ACON") and their header.
constexpr uint32_t LIST_ID = 0x5453494C;  // "LIST"
constexpr uint32_t ACON_ID = 0x4E4F4341;  // "ACON"
constexpr uint32_t ANIH_ID = 0x68696E61;  // "anih"
constexpr uint32_t SEQ_ID = 0x20716573;   // "seq "
constexpr uint32_t FRAM_ID = 0x6D617266;  // "fram"
constexpr uint32_t RATE_ID = 0x65746172;  // "rate"
constexpr uint32_t CHUNK_HEAD_SIZE = 8;    // id and size
constexpr uint32_t LIST_TYPE_SIZE = 4;     // a RIFF or LIST chunk's form
constexpr uint32_t ANIH_SIZE = 36;
constexpr uint32_t ANIH_FRAMES_AT = 4;
constexpr uint32_t ANIH_STEPS_AT = 8;
constexpr uint32_t ANIH_WIDTH_AT = 12;
constexpr uint32_t ANIH_HEIGHT_AT = 16;
constexpr uint32_t ANIH_FLAGS_AT = 32;
constexpr uint32_t ANI_FLAG_ICON = 0x1;
constexpr uint32_t ANI_FLAG_SEQUENCE = 0x2;
// An animation's frames (each a bitmap of its own) and steps (each a
// handle, and the system matches every step against every later one).
constexpr uint32_t MAX_ANIMATION_FRAMES = 1024;
constexpr uint32_t MAX_ANIMATION_STEPS = 4096;

constexpr uint32_t ICON_FILE_HEADER_SIZE = 6;  // an icon file's directory, as in a frame
constexpr uint32_t ICON_FILE_ENTRY_SIZE = 16;
constexpr uint32_t ICON_FILE_IMAGE_OFFSET_AT = 12;
constexpr uint32_t PNG_INFO_SIZE = 33;  // signature and header chunk, which the system reads of an entry

// A chunk as the system's parser finds it: where its data starts and the
// size it claims (rounded up to even), neither tested against anything.
struct Chunk {
    uint64_t data;
    uint32_t size;
};

enum class ChunkSearch { Found, Missing, Unsound };

// The system's search for a chunk inside `parent`: from the parent's data
// on, over the chunks' claimed sizes, up to 8 bytes (12 for a RIFF or LIST
// chunk) before the end the parent claims. `form` is RIFF or LIST for a
// chunk of that kind whose form is `id`, else 0. Unsound when any read of
// the walk leaves the `size` bytes, or a step could carry the address
// past them (a 32-bit address would wrap).
ChunkSearch FindChunk(const uint8_t* data, uint32_t size, const Chunk& parent, uint32_t id, uint32_t form,
                      Chunk& chunk)
{
    const bool listed = form == RIFF_ID || form == LIST_ID;
    // The parser subtracts in 32 bits and adds to an address: a parent
    // smaller than the margin ends before it starts.
    const int64_t end = static_cast<int64_t>(parent.data) + parent.size - CHUNK_HEAD_SIZE - (listed ? LIST_TYPE_SIZE : 0);
    uint64_t at = parent.data;
    while (static_cast<int64_t>(at) < end) {
        if (!Inside(size, at, listed ? CHUNK_HEAD_SIZE + LIST_TYPE_SIZE : 4)) return ChunkSearch::Unsound;
        const bool match = listed ? Dword(data + at) == form && Dword(data + at + CHUNK_HEAD_SIZE) == id
                                  : Dword(data + at) == id;
        at += 4;
        if (match) {
            if (!Inside(size, at, 4)) return ChunkSearch::Unsound;
            chunk.size = (Dword(data + at) + 1) & ~1u;
            chunk.data = at + 4 + (listed ? LIST_TYPE_SIZE : 0);
            return ChunkSearch::Found;
        }
        if (static_cast<int64_t>(at) >= end) break;
        if (!Inside(size, at, 4)) return ChunkSearch::Unsound;
        at += static_cast<uint32_t>((Dword(data + at) + 1) & ~1u);
        at += 4;
        if (at > size) return ChunkSearch::Unsound;
    }
    return ChunkSearch::Missing;
}

// One frame: an icon file directory at `at`, as the system reads it
// against the bytes from there to the end. It takes its entries in order
// while each is inside and leads to an image header inside, and picks one
// of those; each of them must lead to an image the checks pass.
bool CheckFrame(const uint8_t* data, uint32_t size, uint64_t at)
{
    if (!Inside(size, at, ICON_FILE_HEADER_SIZE)) return false;
    const uint8_t* directory = data + at;
    const uint64_t rest = size - at;
    const uint32_t count = Word(directory + 4);
    uint32_t taken = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t entry = ICON_FILE_HEADER_SIZE + static_cast<uint64_t>(i) * ICON_FILE_ENTRY_SIZE;
        if (!Inside(rest, entry, ICON_FILE_ENTRY_SIZE)) break;
        const uint32_t offset = Dword(directory + entry + ICON_FILE_IMAGE_OFFSET_AT);
        if (rest < 4 || offset > rest - 4) break;
        const uint8_t* image = directory + offset;
        const uint32_t imageSize = static_cast<uint32_t>(rest - offset);
        // The system reads a PNG entry's header chunk against the
        // directory's bytes, not the image's.
        if (IsPng(image, imageSize) || Dword(image) == Dword(PNG_SIGNATURE)) {
            if (!Inside(rest, offset, PNG_INFO_SIZE)) return false;
        } else {
            const uint32_t header = Dword(image) == CORE_HEADER_SIZE ? CORE_HEADER_SIZE : INFO_HEADER_SIZE;
            if (!Inside(rest, offset, header)) break;
        }
        if (!CheckIconImage(image, imageSize, false)) return false;
        ++taken;
    }
    // With no entry taken the system uses none that exists.
    return taken > 0;
}

}  // namespace

// The system's parser, step by step, with every read and every step
// inside.
bool CheckAnimated(const uint8_t* data, uint32_t size)
{
    const Chunk root = {0, size};
    Chunk acon{};
    if (FindChunk(data, size, root, ACON_ID, RIFF_ID, acon) != ChunkSearch::Found) return false;
    Chunk anih{};
    if (FindChunk(data, size, acon, ANIH_ID, 0, anih) != ChunkSearch::Found) return false;
    if (!Inside(size, anih.data, ANIH_SIZE)) return false;
    const uint8_t* header = data + anih.data;
    const uint32_t frames = Dword(header + ANIH_FRAMES_AT);
    uint32_t steps = Dword(header + ANIH_STEPS_AT);
    const uint32_t width = Dword(header + ANIH_WIDTH_AT);
    const uint32_t height = Dword(header + ANIH_HEIGHT_AT);
    const uint32_t flags = Dword(header + ANIH_FLAGS_AT);
    // Raw frames the system does not make; a stretched frame no larger
    // than an icon may be.
    if (!(flags & ANI_FLAG_ICON)) return false;
    if (!frames || frames > MAX_ANIMATION_FRAMES) return false;
    if (width > static_cast<uint32_t>(MAX_ICON_SIDE) || height > static_cast<uint32_t>(MAX_ICON_SIDE)) return false;

    // The tables of the steps, where given, as long as the steps.
    Chunk sequence{};
    bool hasSequence = false;
    if (flags & ANI_FLAG_SEQUENCE) {
        const ChunkSearch search = FindChunk(data, size, acon, SEQ_ID, 0, sequence);
        if (search == ChunkSearch::Unsound) return false;
        hasSequence = search == ChunkSearch::Found;
        if (!hasSequence) steps = frames;
    }
    if (steps > MAX_ANIMATION_STEPS) return false;
    if (hasSequence && !Inside(size, sequence.data, 4ull * steps)) return false;
    Chunk rate{};
    const ChunkSearch rates = FindChunk(data, size, acon, RATE_ID, 0, rate);
    if (rates == ChunkSearch::Unsound) return false;
    if (rates == ChunkSearch::Found && !Inside(size, rate.data, 4ull * steps)) return false;

    // The frames, each chunk after the one before by its claimed size.
    Chunk list{};
    if (FindChunk(data, size, acon, FRAM_ID, LIST_ID, list) != ChunkSearch::Found) return false;
    uint64_t chunk = list.data;
    for (uint32_t i = 0; i < frames; ++i) {
        if (!Inside(size, chunk, CHUNK_HEAD_SIZE)) return false;
        if (!CheckFrame(data, size, chunk + CHUNK_HEAD_SIZE)) return false;
        // The step is a 32-bit sum: one that wraps would stay, or go back.
        const uint32_t length = Dword(data + chunk + 4);
        if (length > UINT32_MAX - CHUNK_HEAD_SIZE) return false;
        chunk += length + CHUNK_HEAD_SIZE;
    }
    return true;
}

// ---- Bitmaps ---------------------------------------------------------------

namespace {

constexpr uint32_t WHITE_QUAD = 0x00FFFFFF;  // blue, green, red 0xFF, reserved 0

// As the system's bitmap loader decides it: one bit a pixel, and the two
// colours black then white. It reads them where a BITMAPINFO's table lies,
// behind a 40-byte header whatever the header's size: in a V4 or V5 header
// they are its mask fields. A quad's fourth byte must be 0. Where a 40-byte
// header declares one colour, the loader reads the second past its own
// copy of header and table; here one colour is no black and white.
bool IsMonochrome(const uint8_t* dib, const DibLayout& layout)
{
    if (layout.bitCount != 1) return false;
    // Both entries lie inside: in a larger header, or in a table of two,
    // or (a core header's table always has two) the bits behind it, which
    // take at least one 4-byte row.
    if (layout.headerSize == CORE_HEADER_SIZE) {
        const uint8_t* black = dib + layout.colourTable;
        const uint8_t* white = black + RGB_TRIPLE_SIZE;
        return black[0] == 0 && black[1] == 0 && black[2] == 0 && white[0] == 0xFF && white[1] == 0xFF &&
               white[2] == 0xFF;
    }
    if (layout.headerSize == INFO_HEADER_SIZE && layout.colourCount < 2) return false;
    const uint8_t* black = dib + INFO_HEADER_SIZE;
    const uint8_t* white = black + RGB_QUAD_SIZE;
    return Dword(black) == 0 && Dword(white) == WHITE_QUAD;
}

}  // namespace

bool CheckBitmap(const uint8_t* data, uint32_t size, BitmapLayout& layout)
{
    DibLayout dib;
    if (!CheckDib(data, size, false, dib)) return false;
    layout = {dib.width,       dib.rows, dib.headerSize, dib.bitCount, dib.colourTable,
              dib.colourCount, dib.bits, dib.bitsSize,   IsMonochrome(data, dib)};
    return true;
}

// ---- Menus -----------------------------------------------------------------

namespace {

constexpr uint16_t MENU_STANDARD = 0;
constexpr uint16_t MENU_EXTENDED = 1;
constexpr uint32_t MENU_HEADER_SIZE = 4;
constexpr uint16_t MENU_POPUP = 0x10;  // MF_POPUP
constexpr uint16_t MENU_END = 0x80;    // MF_END
constexpr uint16_t MENUEX_POPUP = 0x01;
constexpr uint32_t MENUEX_ITEM_HEAD_SIZE = 14;  // type, state, id, flags
constexpr uint32_t MENUEX_FLAGS_AT = 12;
constexpr uint32_t MENUEX_HELP_ID_SIZE = 4;
// The system parses a menu template recursively, one call per nested
// popup, on the caller's stack: under Wine 8 a frame of 144 bytes a level
// for an extended template (80 for a standard one), so an extended
// template about 14,500 deep overflows a 2 MB stack. This depth stays
// inside a 1 MB stack even at seven times that cost a level.
constexpr uint32_t MAX_MENU_DEPTH = 1024;

// `offset` moved up to where the address `base` + offset is a multiple of
// `alignment`, as the system aligns the fields of an extended template.
uint64_t AlignUp(uintptr_t base, uint64_t offset, uint64_t alignment)
{
    const uint64_t address = static_cast<uint64_t>(base) + offset;
    return offset + ((alignment - (address & (alignment - 1))) & (alignment - 1));
}

// The text of an item, NUL-terminated inside the template; gives the
// offset behind the NUL.
bool SkipText(const uint8_t* menu, uint32_t size, uint64_t& at)
{
    for (;;) {
        if (!Inside(size, at, 2)) return false;
        const uint16_t character = Word(menu + at);
        at += 2;
        if (!character) return true;
    }
}

}  // namespace

// Walked as the system walks it, without recursion: standard items (flags,
// an id unless a popup, a text) or extended ones (type, state, id, flags,
// a text, a help id for a popup), each level ended by an item with MF_END.
// Every item takes bytes, so the walk ends by the template's size.
bool CheckMenuTemplate(const uint8_t* data, uint32_t size)
{
    if (!Inside(size, 0, MENU_HEADER_SIZE)) return false;
    const uint16_t version = Word(data);
    const uint16_t itemsAt = Word(data + 2);
    if (version != MENU_STANDARD && version != MENU_EXTENDED) return false;
    const bool extended = version == MENU_EXTENDED;
    const uintptr_t base = reinterpret_cast<uintptr_t>(data);
    uint64_t at = MENU_HEADER_SIZE + static_cast<uint64_t>(itemsAt);
    // Whether the popup item of each open level ended its own level.
    bool endsParent[MAX_MENU_DEPTH] = {};
    uint32_t depth = 0;
    for (;;) {
        bool popup = false;
        bool last = false;
        if (extended) {
            if (!Inside(size, at, MENUEX_ITEM_HEAD_SIZE)) return false;
            const uint16_t flags = Word(data + at + MENUEX_FLAGS_AT);
            popup = flags & MENUEX_POPUP;
            last = flags & MENU_END;
            at = AlignUp(base, at + MENUEX_ITEM_HEAD_SIZE, 2);
        } else {
            if (!Inside(size, at, 2)) return false;
            const uint16_t flags = Word(data + at);
            popup = flags & MENU_POPUP;
            last = flags & MENU_END;
            at += popup ? 2 : 4;
        }
        if (!SkipText(data, size, at)) return false;
        if (extended) at = AlignUp(base, at, 4);
        if (popup) {
            if (extended) {
                if (!Inside(size, at, MENUEX_HELP_ID_SIZE)) return false;
                at += MENUEX_HELP_ID_SIZE;
            }
            if (depth == MAX_MENU_DEPTH) return false;
            endsParent[depth++] = last;
            continue;
        }
        // An ended level may end the levels around it.
        while (last) {
            if (depth == 0) return true;
            last = endsParent[--depth];
        }
    }
}

// ---- String blocks ---------------------------------------------------------

namespace {

constexpr uint32_t STRINGS_PER_BLOCK = 16;

}  // namespace

bool FindStringEntry(const uint8_t* data, uint32_t size, uint32_t index, uint32_t& textOffset, uint32_t& length)
{
    if (index >= STRINGS_PER_BLOCK) return false;
    uint64_t at = 0;
    for (uint32_t i = 0;; ++i) {
        if (!Inside(size, at, 2)) return false;
        const uint32_t entryLength = Word(data + at);
        if (!Inside(size, at + 2, 2ull * entryLength)) return false;
        if (i == index) {
            textOffset = static_cast<uint32_t>(at + 2);
            length = entryLength;
            return true;
        }
        at += 2 + 2ull * entryLength;
    }
}

// ---- How much of a resource is copied --------------------------------------

namespace {

// What one kind can use of a resource: sixteen strings of the longest
// length, with their length words.
constexpr uint64_t MAX_STRING_BLOCK = STRINGS_PER_BLOCK * (2 + 2ull * 0xFFFF);
// Resource types whose copy is bounded by their kind.
constexpr uint16_t TYPE_CURSOR = 1;
constexpr uint16_t TYPE_BITMAP = 2;
constexpr uint16_t TYPE_ICON = 3;
constexpr uint16_t TYPE_STRING = 6;
constexpr uint16_t TYPE_GROUP_CURSOR = 12;
constexpr uint16_t TYPE_GROUP_ICON = 14;

// The bytes a device-independent bitmap's header describes (header,
// masks, colour table, bits and an icon's mask), read from its first
// `prefix` bytes; 0 when the header describes nothing sound.
uint64_t DescribedDibSize(const uint8_t* dib, uint32_t prefix, bool iconImage)
{
    if (!Inside(prefix, 0, 4)) return 0;
    const uint32_t headerSize = Dword(dib);
    if (headerSize != CORE_HEADER_SIZE && headerSize != INFO_HEADER_SIZE && headerSize != V4_HEADER_SIZE &&
        headerSize != V5_HEADER_SIZE)
        return 0;
    if (!Inside(prefix, 0, headerSize)) return 0;
    const bool core = headerSize == CORE_HEADER_SIZE;
    const int64_t width = core ? Word(dib + 4) : static_cast<int32_t>(Dword(dib + 4));
    const int64_t height = core ? Word(dib + 6) : static_cast<int32_t>(Dword(dib + 8));
    const uint32_t bitCount = core ? Word(dib + 10) : Word(dib + 14);
    const uint32_t compression = core ? COMPRESSION_NONE : Dword(dib + 16);
    const uint32_t imageSize = core ? 0 : Dword(dib + 20);
    const uint32_t coloursUsed = core ? 0 : Dword(dib + 32);
    if (width <= 0 || !ValidBitCount(bitCount)) return 0;
    uint32_t colours = bitCount <= 8 ? 1u << bitCount : 0;
    if (coloursUsed) colours = coloursUsed < MAX_COLOUR_TABLE ? coloursUsed : MAX_COLOUR_TABLE;
    uint64_t at = headerSize;
    if (compression == COMPRESSION_BIT_FIELDS && headerSize == INFO_HEADER_SIZE) at += BITFIELD_MASKS_SIZE;
    at += static_cast<uint64_t>(colours) * (core ? RGB_TRIPLE_SIZE : RGB_QUAD_SIZE);
    if (!iconImage && (compression == COMPRESSION_RLE8 || compression == COMPRESSION_RLE4)) return at + imageSize;
    const int64_t rows = iconImage ? height / 2 : (height < 0 ? -height : height);
    if (rows <= 0) return 0;
    const uint64_t colourBits = RowBytes(static_cast<int32_t>(width), bitCount) * static_cast<uint64_t>(rows);
    const uint64_t maskBits = iconImage ? RowBytes(static_cast<int32_t>(width), 1) * static_cast<uint64_t>(rows) : 0;
    return at + colourBits + maskBits;
}

}  // namespace

uint32_t UsableResourceSize(uint16_t type, const uint8_t* prefix, uint32_t prefixSize, uint32_t size)
{
    uint64_t usable = size;
    if (type == TYPE_STRING) {
        usable = MAX_STRING_BLOCK;
    } else if (type == TYPE_GROUP_ICON || type == TYPE_GROUP_CURSOR) {
        if (Inside(prefixSize, 0, ICON_GROUP_HEADER_SIZE))
            usable = ICON_GROUP_HEADER_SIZE + static_cast<uint64_t>(Word(prefix + 4)) * ICON_GROUP_ENTRY_SIZE;
    } else if (type == TYPE_ICON || type == TYPE_CURSOR || type == TYPE_BITMAP) {
        const uint32_t skip = type == TYPE_CURSOR ? CURSOR_HOT_SPOT_SIZE : 0;
        if (Inside(prefixSize, 0, skip) && !IsPng(prefix + skip, prefixSize - skip)) {
            const uint64_t described = DescribedDibSize(prefix + skip, prefixSize - skip, type != TYPE_BITMAP);
            if (described) usable = skip + described;
        }
    }
    return usable < size ? static_cast<uint32_t>(usable) : size;
}

}  // namespace vantrel
