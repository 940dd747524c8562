#include "reslib/file_resources.h"

#include <stddef.h>

#include "runtime/heaps.h"

namespace vantrel {

namespace {

// Bounds of what a resource may claim. The file's own size bounds every
// picture and template; these keep what the system would build from them
// sane (a bitmap of a few bytes claiming a huge size crashed the display
// driver, a menu nested without end overflowed the stack).
constexpr int32_t MAX_BITMAP_SIDE = 16384;
constexpr uint64_t MAX_BITMAP_PIXELS = 0x1000000;  // 16 M pixels, 64 MB as a screen bitmap
constexpr int32_t MAX_ICON_SIDE = 1024;
constexpr int32_t MAX_MENU_DEPTH = 32;
constexpr int32_t MAX_MENU_ITEMS = 4096;
// Regions of one view that are queried at most: headers and sections.
constexpr int MAX_VIEW_REGIONS = 128;
// Offsets in the directory have 31 bits; no view is read beyond them.
constexpr uint64_t MAX_VIEW_SIZE = 0x7FFFFFFF;
// Names up to this length are uppercased on the stack.
constexpr int32_t SHORT_NAME_LENGTH = 64;

constexpr uint32_t STRINGS_PER_BLOCK = 16;
constexpr uint32_t ICON_GROUP_HEADER_SIZE = 6;
constexpr uint32_t ICON_GROUP_ENTRY_SIZE = 14;
constexpr uint32_t CURSOR_HOT_SPOT_SIZE = 4;
constexpr DWORD ICON_FORMAT_VERSION = 0x00030000;
constexpr uint16_t MENU_STANDARD = 0;
constexpr uint16_t MENU_EXTENDED = 1;
constexpr uint16_t MENUEX_POPUP = 0x01;
constexpr uint32_t ENTRY_IS_DIRECTORY = 0x80000000;
constexpr uint32_t ENTRY_OFFSET_MASK = 0x7FFFFFFF;
constexpr uint32_t DIRECTORY_SIZE = 16;
constexpr uint32_t DIRECTORY_ENTRY_SIZE = 8;
constexpr uint32_t DATA_ENTRY_SIZE = 16;
constexpr uint32_t INFO_HEADER_SIZE = 40;  // BITMAPINFOHEADER
constexpr uint32_t V4_HEADER_SIZE = 108;   // BITMAPV4HEADER
constexpr uint32_t V5_HEADER_SIZE = 124;   // BITMAPV5HEADER
constexpr uint32_t BITFIELD_MASKS_SIZE = 12;
constexpr uint32_t MAX_COLOUR_TABLE = 256;
// The escapes of a run-length stream: a zero count, then one of these (or
// the length of an absolute run).
constexpr uint8_t RLE_END_OF_LINE = 0;
constexpr uint8_t RLE_END_OF_BITMAP = 1;
constexpr uint8_t RLE_DELTA = 2;
constexpr uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint32_t PNG_HEADER_CHUNK_SIZE = 13;

// A run of bytes that was checked to lie inside the view.
struct Bytes {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// True when [offset, offset + length) lies inside the run, without any
// sum that could wrap.
bool Inside(const Bytes& bytes, uint64_t offset, uint64_t length)
{
    return offset <= bytes.size && length <= bytes.size - offset;
}

uint16_t Word(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t Dword(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint32_t BigEndianDword(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

// ---- The mapped image --------------------------------------------------

struct FileImage {
    Bytes view;  // from the image base, as far as the view is committed and readable
    const uint8_t* sections = nullptr;
    uint32_t sectionCount = 0;
    Bytes resources;  // the resource directory; its offsets count from here
};

// The bytes of the view from its base on that can be read: the regions of
// the one mapping, while they are committed and not guarded.
uint32_t ReadableExtent(const uint8_t* base)
{
    uint64_t extent = 0;
    for (int i = 0; i < MAX_VIEW_REGIONS; ++i) {
        MEMORY_BASIC_INFORMATION info{};
        if (!VirtualQuery(base + extent, &info, sizeof(info))) break;
        if (info.AllocationBase != base || info.State != MEM_COMMIT) break;
        if (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) break;
        extent = static_cast<uint64_t>(static_cast<const uint8_t*>(info.BaseAddress) - base) + info.RegionSize;
        if (extent >= MAX_VIEW_SIZE) break;
    }
    return static_cast<uint32_t>(extent < MAX_VIEW_SIZE ? extent : MAX_VIEW_SIZE);
}

// Where the part of a section that was really read from the file ends, for
// the section holding `rva`; 0 when no section holds it. Past that part a
// section is zero-filled memory (a cut SizeOfRawData), not the file.
uint64_t ReadPartEnd(const FileImage& image, uint32_t rva)
{
    for (uint32_t i = 0; i < image.sectionCount; ++i) {
        const uint8_t* section = image.sections + i * IMAGE_SIZEOF_SECTION_HEADER;
        const uint32_t virtualSize = Dword(section + 8);
        const uint32_t address = Dword(section + 12);
        const uint32_t rawSize = Dword(section + 16);
        const uint32_t rawPointer = Dword(section + 20);
        if (!rawPointer) continue;  // nothing of it comes from the file
        const uint32_t mapped = virtualSize ? virtualSize : rawSize;
        const uint64_t end = static_cast<uint64_t>(address) + (mapped < rawSize ? mapped : rawSize);
        if (rva >= address && rva < end) return end < image.view.size ? end : image.view.size;
    }
    return 0;
}

// The bytes [rva, rva + size) of the image, when they lie inside what was
// read from the file.
bool ReadImageBytes(const FileImage& image, uint32_t rva, uint32_t size, Bytes& out)
{
    const uint64_t end = ReadPartEnd(image, rva);
    if (!end || static_cast<uint64_t>(rva) + size > end) return false;
    out.data = image.view.data + rva;
    out.size = size;
    return true;
}

bool OpenImage(HMODULE module, FileImage& image)
{
    // A data-file handle carries flag bits in its low two bits. Both flags
    // the module table maps with lay the file out as an image; the data
    // file flag alone (1) would not.
    const uintptr_t handle = reinterpret_cast<uintptr_t>(module);
    if ((handle & 3) == 1) return false;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(handle & ~uintptr_t{3});
    if (!base) return false;
    image.view = {base, ReadableExtent(base)};
    const Bytes& view = image.view;

    if (!Inside(view, 0, sizeof(IMAGE_DOS_HEADER)) || Word(base) != IMAGE_DOS_SIGNATURE) return false;
    const uint32_t nt = Dword(base + offsetof(IMAGE_DOS_HEADER, e_lfanew));
    constexpr uint32_t FILE_HEADER_END = 4 + sizeof(IMAGE_FILE_HEADER);
    if (!Inside(view, nt, FILE_HEADER_END) || Dword(base + nt) != IMAGE_NT_SIGNATURE) return false;
    const uint8_t* fileHeader = base + nt + 4;
    const uint32_t sectionCount = Word(fileHeader + offsetof(IMAGE_FILE_HEADER, NumberOfSections));
    const uint32_t optionalSize = Word(fileHeader + offsetof(IMAGE_FILE_HEADER, SizeOfOptionalHeader));
    const uint64_t optional = static_cast<uint64_t>(nt) + FILE_HEADER_END;
    if (optionalSize < 2 || !Inside(view, optional, optionalSize)) return false;

    // 32-bit and 64-bit files alike: only where the directories lie differs.
    uint32_t countAt = 0;
    uint32_t directoriesAt = 0;
    const uint16_t magic = Word(base + optional);
    if (magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        countAt = offsetof(IMAGE_OPTIONAL_HEADER32, NumberOfRvaAndSizes);
        directoriesAt = offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory);
    } else if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        countAt = offsetof(IMAGE_OPTIONAL_HEADER64, NumberOfRvaAndSizes);
        directoriesAt = offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory);
    } else {
        return false;
    }
    const uint32_t resourceAt = directoriesAt + IMAGE_DIRECTORY_ENTRY_RESOURCE * sizeof(IMAGE_DATA_DIRECTORY);
    if (optionalSize < resourceAt + sizeof(IMAGE_DATA_DIRECTORY)) return false;
    if (Dword(base + optional + countAt) <= IMAGE_DIRECTORY_ENTRY_RESOURCE) return false;
    const uint32_t resourceRva = Dword(base + optional + resourceAt);
    const uint32_t resourceSize = Dword(base + optional + resourceAt + 4);

    const uint64_t sections = optional + optionalSize;
    if (!Inside(view, sections, static_cast<uint64_t>(sectionCount) * IMAGE_SIZEOF_SECTION_HEADER)) return false;
    image.sections = base + sections;
    image.sectionCount = sectionCount;

    // The directory: as far as the header says, and inside what was read.
    const uint64_t end = ReadPartEnd(image, resourceRva);
    if (!end) return false;
    const uint64_t claimed = static_cast<uint64_t>(resourceRva) + resourceSize;
    image.resources = {base + resourceRva, static_cast<uint32_t>((claimed < end ? claimed : end) - resourceRva)};
    return image.resources.size >= DIRECTORY_SIZE;
}

// ---- The resource directory --------------------------------------------

// A type, name or language as the directory is searched for it.
struct ResourceKey {
    bool byName = false;
    uint16_t number = 0;
    const WCHAR* text = nullptr;
    uint32_t length = 0;
};

struct Directory {
    const uint8_t* entries = nullptr;
    uint32_t named = 0;
    uint32_t numbered = 0;
};

bool ReadDirectory(const Bytes& area, uint32_t offset, Directory& directory)
{
    if (!Inside(area, offset, DIRECTORY_SIZE)) return false;
    const uint8_t* header = area.data + offset;
    directory.named = Word(header + offsetof(IMAGE_RESOURCE_DIRECTORY, NumberOfNamedEntries));
    directory.numbered = Word(header + offsetof(IMAGE_RESOURCE_DIRECTORY, NumberOfIdEntries));
    const uint64_t count = static_cast<uint64_t>(directory.named) + directory.numbered;
    if (!Inside(area, static_cast<uint64_t>(offset) + DIRECTORY_SIZE, count * DIRECTORY_ENTRY_SIZE)) return false;
    directory.entries = header + DIRECTORY_SIZE;
    return true;
}

// How the system orders a name it looks for against a name of the
// directory: as wcsncmp over the directory name's length.
int CompareName(const ResourceKey& key, const uint8_t* name, uint32_t length)
{
    for (uint32_t i = 0; i < length; ++i) {
        const int wanted = i < key.length ? key.text[i] : 0;
        const int found = Word(name + 2 * i);
        if (wanted != found) return wanted - found;
        if (!wanted) return 0;
    }
    return 0;
}

enum class Found { Yes, No, Malformed };

// The entry for `key` in a directory, searched as the system searches it
// (a binary search over the named or the numbered entries), with the kind
// of entry it must be. Gives the entry's offset (a directory or a data
// entry) relative to the resource directory.
Found FindEntry(const Bytes& area, const Directory& directory, const ResourceKey& key, bool wantDirectory,
                uint32_t& offset)
{
    int32_t low = key.byName ? 0 : static_cast<int32_t>(directory.named);
    int32_t high = key.byName ? static_cast<int32_t>(directory.named) - 1
                              : static_cast<int32_t>(directory.named + directory.numbered) - 1;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        const uint8_t* entry = directory.entries + middle * DIRECTORY_ENTRY_SIZE;
        const uint32_t name = Dword(entry);
        const uint32_t target = Dword(entry + 4);
        int order = 0;
        if (key.byName) {
            const uint32_t at = name & ENTRY_OFFSET_MASK;
            if (!Inside(area, at, 2)) return Found::Malformed;
            const uint32_t length = Word(area.data + at);
            if (!Inside(area, static_cast<uint64_t>(at) + 2, 2ull * length)) return Found::Malformed;
            order = CompareName(key, area.data + at + 2, length);
            if (!order && key.length != length) order = 1;
        } else {
            order = static_cast<int>(key.number) - static_cast<int>(name & 0xFFFF);
        }
        if (!order) {
            if (((target & ENTRY_IS_DIRECTORY) != 0) != wantDirectory) return Found::No;
            offset = target & ENTRY_OFFSET_MASK;
            return Found::Yes;
        }
        if (order < 0) high = middle - 1;
        else low = middle + 1;
    }
    return Found::No;
}

// The languages tried for a request without one, in the system's order:
// neutral, the thread's, the user's and the system's (each also with a
// neutral sublanguage), English; then the directory's first data entry.
int LanguagesToTry(LANGID* languages)
{
    const LANGID thread = LANGIDFROMLCID(GetThreadLocale());
    const LANGID user = LANGIDFROMLCID(GetUserDefaultLCID());
    const LANGID system = LANGIDFROMLCID(GetSystemDefaultLCID());
    const LANGID candidates[] = {
        MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
        thread,
        user,
        static_cast<LANGID>(MAKELANGID(PRIMARYLANGID(user), SUBLANG_NEUTRAL)),
        system,
        static_cast<LANGID>(MAKELANGID(PRIMARYLANGID(system), SUBLANG_NEUTRAL)),
        MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT),
    };
    int count = 0;
    for (LANGID candidate : candidates) {
        bool seen = false;
        for (int i = 0; i < count; ++i) seen = seen || languages[i] == candidate;
        if (!seen) languages[count++] = candidate;
    }
    return count;
}

bool FindData(const FileImage& image, const ResourceKey& type, const ResourceKey& name, Bytes& out)
{
    const Bytes& area = image.resources;
    Directory directory;
    uint32_t offset = 0;
    // What is not there is said; what fails a check is left to the caller.
    auto missing = [](Found found, DWORD reason) {
        if (found == Found::No) SetLastError(reason);
        return false;
    };
    if (!ReadDirectory(area, 0, directory)) return false;
    Found found = FindEntry(area, directory, type, true, offset);
    if (found != Found::Yes) return missing(found, ERROR_RESOURCE_TYPE_NOT_FOUND);
    if (!ReadDirectory(area, offset, directory)) return false;
    found = FindEntry(area, directory, name, true, offset);
    if (found != Found::Yes) return missing(found, ERROR_RESOURCE_NAME_NOT_FOUND);
    if (!ReadDirectory(area, offset, directory)) return false;

    LANGID languages[8];
    const int languageCount = LanguagesToTry(languages);
    found = Found::No;
    for (int i = 0; i < languageCount && found == Found::No; ++i) {
        ResourceKey language;
        language.number = languages[i];
        found = FindEntry(area, directory, language, false, offset);
    }
    if (found == Found::No) {
        for (uint32_t i = 0; i < directory.named + directory.numbered && found == Found::No; ++i) {
            const uint32_t target = Dword(directory.entries + i * DIRECTORY_ENTRY_SIZE + 4);
            if (!(target & ENTRY_IS_DIRECTORY)) {
                offset = target;
                found = Found::Yes;
            }
        }
    }
    if (found != Found::Yes) return missing(found, ERROR_RESOURCE_LANG_NOT_FOUND);
    if (!Inside(area, offset, DATA_ENTRY_SIZE)) return false;
    const uint8_t* data = area.data + offset;
    return ReadImageBytes(image, Dword(data + offsetof(IMAGE_RESOURCE_DATA_ENTRY, OffsetToData)),
                          Dword(data + offsetof(IMAGE_RESOURCE_DATA_ENTRY, Size)), out);
}

ResourceKey NumberKey(uint16_t number)
{
    ResourceKey key;
    key.number = number;
    return key;
}

// A name as FindResourceA takes it: "#" and a decimal number is that
// number, any other text is compared in upper case, as a Unicode text of
// the ANSI code page.
class NameKey {
public:
    explicit NameKey(LPCSTR name)
    {
        if (IS_INTRESOURCE(name)) {
            key_.number = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name));
            valid_ = true;
        } else if (name[0] == '#') {
            valid_ = ParseNumber(name + 1);
        } else {
            valid_ = Convert(name);
        }
    }
    ~NameKey()
    {
        if (heapText_) HeapFree(MainHeap, 0, heapText_);
    }
    NameKey(const NameKey&) = delete;
    NameKey& operator=(const NameKey&) = delete;

    bool Valid() const { return valid_; }
    const ResourceKey& Key() const { return key_; }

private:
    // As the system reads the number: blanks, a sign, then decimal digits
    // up to the first other character (none read as 0), modulo 2^32; one
    // that is no 16-bit identifier names nothing.
    bool ParseNumber(const char* text)
    {
        while (*text && static_cast<unsigned char>(*text) <= ' ') ++text;
        const bool minus = *text == '-';
        if (*text == '+' || *text == '-') ++text;
        uint32_t value = 0;
        for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<uint32_t>(*text - '0');
        if (minus) value = 0 - value;
        if (value > 0xFFFF) return false;
        key_.number = static_cast<uint16_t>(value);
        return true;
    }

    bool Convert(const char* name)
    {
        const int length = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
        if (length <= 0) return false;
        WCHAR* text = shortText_;
        if (length > SHORT_NAME_LENGTH) {
            heapText_ = static_cast<WCHAR*>(HeapAlloc(MainHeap, 0, static_cast<SIZE_T>(length) * sizeof(WCHAR)));
            if (!heapText_) return false;
            text = heapText_;
        }
        if (MultiByteToWideChar(CP_ACP, 0, name, -1, text, length) != length) return false;
        CharUpperBuffW(text, static_cast<DWORD>(length - 1));
        key_.byName = true;
        key_.text = text;
        key_.length = static_cast<uint32_t>(length - 1);
        return true;
    }

    ResourceKey key_;
    bool valid_ = false;
    WCHAR shortText_[SHORT_NAME_LENGTH];
    WCHAR* heapText_ = nullptr;
};

// The checked bytes of one resource of the named file.
bool FindFileResource(HMODULE module, LPCSTR type, LPCSTR name, FileImage& image, Bytes& out)
{
    NameKey key(name);
    return key.Valid() && OpenImage(module, image) &&
           FindData(image, NumberKey(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(type))), key.Key(), out);
}

// ---- Pictures ------------------------------------------------------------

// What a device-independent bitmap's header says, once checked.
struct DibLayout {
    int32_t width = 0;
    int32_t rows = 0;  // of the colour bits (an icon's mask has as many)
    uint32_t bitCount = 0;
    uint32_t colourTable = 0;  // offset of the colour table
    uint32_t bits = 0;         // offset of the colour bits
};

uint64_t RowBytes(int32_t width, uint32_t bitCount)
{
    return (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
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
bool CheckRunLengths(const Bytes& stream, int32_t width, int32_t rows, uint32_t bitCount)
{
    const uint64_t rowEnd = RowBytes(width, bitCount) * 8 / bitCount;
    uint64_t x = 0;
    int32_t y = 0;
    uint64_t at = 0;
    for (;;) {
        if (!Inside(stream, at, 2)) return false;
        const uint8_t count = stream.data[at];
        const uint8_t code = stream.data[at + 1];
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
            if (!Inside(stream, at, 2)) return false;
            const uint8_t dx = stream.data[at];
            const uint8_t dy = stream.data[at + 1];
            at += 2;
            if (x + dx > static_cast<uint64_t>(width) || dy >= rows - y) return false;
            x += dx;
            y += dy;
        } else {
            const uint64_t bytes = bitCount == 8 ? code : (code + 1u) / 2;
            const uint64_t padded = (bytes + 1) & ~uint64_t{1};
            if (x + code > rowEnd || !Inside(stream, at, padded)) return false;
            x += code;
            at += padded;
        }
    }
}

// The header (BITMAPINFOHEADER or a later size) and everything the system
// reads behind it: colour table or masks, colour bits and, for an icon or
// cursor, the mask bits. An icon's height counts colour and mask rows.
// Only a bitmap may be run-length encoded: the system refuses compressed
// icon and cursor images.
bool CheckDib(const Bytes& dib, bool iconImage, DibLayout& layout)
{
    if (!Inside(dib, 0, INFO_HEADER_SIZE)) return false;
    const uint8_t* h = dib.data;
    const uint32_t headerSize = Dword(h + offsetof(BITMAPINFOHEADER, biSize));
    const int32_t width = static_cast<int32_t>(Dword(h + offsetof(BITMAPINFOHEADER, biWidth)));
    const int32_t height = static_cast<int32_t>(Dword(h + offsetof(BITMAPINFOHEADER, biHeight)));
    const uint16_t planes = Word(h + offsetof(BITMAPINFOHEADER, biPlanes));
    const uint16_t bitCount = Word(h + offsetof(BITMAPINFOHEADER, biBitCount));
    const uint32_t compression = Dword(h + offsetof(BITMAPINFOHEADER, biCompression));
    const uint32_t imageSize = Dword(h + offsetof(BITMAPINFOHEADER, biSizeImage));
    const uint32_t coloursUsed = Dword(h + offsetof(BITMAPINFOHEADER, biClrUsed));

    if (headerSize != INFO_HEADER_SIZE && headerSize != V4_HEADER_SIZE && headerSize != V5_HEADER_SIZE) return false;
    if (!Inside(dib, 0, headerSize) || planes != 1) return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return false;
    const bool bitFields = compression == BI_BITFIELDS;
    const bool runLengths =
        !iconImage && ((compression == BI_RLE8 && bitCount == 8) || (compression == BI_RLE4 && bitCount == 4));
    if (compression != BI_RGB && !runLengths && !(bitFields && (bitCount == 16 || bitCount == 32))) return false;

    if (width <= 0) return false;
    int32_t rows = 0;
    if (iconImage) {
        // Colour rows and mask rows: an even, positive height.
        if (height <= 0 || height % 2) return false;
        rows = height / 2;
        if (width > MAX_ICON_SIDE || rows > MAX_ICON_SIDE) return false;
    } else {
        // A top-down picture cannot be run-length encoded.
        if (height == 0 || height == INT32_MIN || (runLengths && height < 0)) return false;
        rows = height < 0 ? -height : height;
        if (width > MAX_BITMAP_SIDE || rows > MAX_BITMAP_SIDE) return false;
        if (static_cast<uint64_t>(width) * static_cast<uint64_t>(rows) > MAX_BITMAP_PIXELS) return false;
    }

    // Where the system finds the colour bits: behind the header, the masks
    // of a plain header with bit fields, and the colour table.
    const uint32_t colours = coloursUsed ? (coloursUsed < MAX_COLOUR_TABLE ? coloursUsed : MAX_COLOUR_TABLE)
                                         : (bitCount <= 8 ? 1u << bitCount : 0);
    uint32_t tableAt = headerSize;
    if (bitFields && headerSize < INFO_HEADER_SIZE + BITFIELD_MASKS_SIZE) tableAt = INFO_HEADER_SIZE + BITFIELD_MASKS_SIZE;
    const uint64_t bitsAt = static_cast<uint64_t>(tableAt) + static_cast<uint64_t>(colours) * sizeof(RGBQUAD);
    if (runLengths) {
        if (!imageSize || !Inside(dib, bitsAt, imageSize)) return false;
        if (!CheckRunLengths({dib.data + bitsAt, imageSize}, width, rows, bitCount)) return false;
    } else {
        uint64_t bitsSize = RowBytes(width, bitCount) * rows;
        if (iconImage) bitsSize += RowBytes(width, 1) * rows;
        if (!Inside(dib, bitsAt, bitsSize)) return false;
    }

    layout.width = width;
    layout.rows = rows;
    layout.bitCount = bitCount;
    layout.colourTable = tableAt;
    layout.bits = static_cast<uint32_t>(bitsAt);
    return true;
}

// A PNG image of an icon or cursor: signature and a sane header chunk.
bool CheckPng(const Bytes& png)
{
    if (!Inside(png, 0, sizeof(PNG_SIGNATURE) + 8 + PNG_HEADER_CHUNK_SIZE + 4)) return false;
    const uint8_t* chunk = png.data + sizeof(PNG_SIGNATURE);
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

bool IsPng(const Bytes& image)
{
    if (!Inside(image, 0, sizeof(PNG_SIGNATURE))) return false;
    for (size_t i = 0; i < sizeof(PNG_SIGNATURE); ++i)
        if (image.data[i] != PNG_SIGNATURE[i]) return false;
    return true;
}

HICON LoadFileIconOrCursor(HMODULE module, LPCSTR name, bool icon, int32_t width, int32_t height)
{
    FileImage image;
    Bytes group;
    if (!FindFileResource(module, icon ? RT_GROUP_ICON : RT_GROUP_CURSOR, name, image, group)) return nullptr;
    // The group directory: header and every entry inside the resource; the
    // system picks the member from these entries alone.
    if (!Inside(group, 0, ICON_GROUP_HEADER_SIZE)) return nullptr;
    const uint16_t type = Word(group.data + 2);
    const uint32_t count = Word(group.data + 4);
    if (Word(group.data) != 0 || (type != 1 && type != 2)) return nullptr;
    if (!count || !Inside(group, ICON_GROUP_HEADER_SIZE, static_cast<uint64_t>(count) * ICON_GROUP_ENTRY_SIZE)) return nullptr;
    const int member =
        LookupIconIdFromDirectoryEx(const_cast<PBYTE>(group.data), icon, width, height, LR_DEFAULTSIZE);
    if (member <= 0 || member > 0xFFFF) return nullptr;

    Bytes bits;
    if (!FindData(image, NumberKey(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(icon ? RT_ICON : RT_CURSOR))),
                  NumberKey(static_cast<uint16_t>(member)), bits))
        return nullptr;
    // A cursor's image starts with its hot spot.
    Bytes picture = bits;
    if (!icon) {
        if (!Inside(bits, 0, CURSOR_HOT_SPOT_SIZE)) return nullptr;
        picture = {bits.data + CURSOR_HOT_SPOT_SIZE, bits.size - CURSOR_HOT_SPOT_SIZE};
    }
    DibLayout layout;
    if (IsPng(picture) ? !CheckPng(picture) : !CheckDib(picture, true, layout)) return nullptr;
    return CreateIconFromResourceEx(const_cast<PBYTE>(bits.data), bits.size, icon, ICON_FORMAT_VERSION, width, height,
                                    LR_DEFAULTSIZE);
}

// ---- Menus ---------------------------------------------------------------

// The template walked as the system walks it, every field inside the
// resource: standard items (flags, an id unless a popup, a text) or
// extended ones (type, state, id, flags, a text, a help id for a popup),
// each level ended by an item with MF_END, nesting bounded.
bool CheckMenuTemplate(const Bytes& menu)
{
    if (!Inside(menu, 0, 4)) return false;
    const uint16_t version = Word(menu.data);
    if (version != MENU_STANDARD && version != MENU_EXTENDED) return false;
    const bool extended = version == MENU_EXTENDED;
    uint64_t at = 4 + static_cast<uint64_t>(Word(menu.data + 2));
    // Extended items align to the address, as the system aligns them.
    const uintptr_t address = reinterpret_cast<uintptr_t>(menu.data);
    auto alignTo = [&](uint64_t offset, uint64_t alignment) {
        const uint64_t misalignment = (address + offset) & (alignment - 1);
        return misalignment ? offset + alignment - misalignment : offset;
    };
    bool endsParent[MAX_MENU_DEPTH + 1] = {};
    int32_t depth = 0;
    for (int32_t items = 0; items < MAX_MENU_ITEMS; ++items) {
        bool popup = false;
        bool last = false;
        if (extended) {
            if (!Inside(menu, at, 14)) return false;
            const uint16_t flags = Word(menu.data + at + 12);
            popup = flags & MENUEX_POPUP;
            last = flags & MF_END;
            at = alignTo(at + 14, 2);
        } else {
            if (!Inside(menu, at, 2)) return false;
            const uint16_t flags = Word(menu.data + at);
            popup = flags & MF_POPUP;
            last = flags & MF_END;
            at += popup ? 2 : 4;
        }
        // The text, NUL-terminated inside the resource.
        for (;;) {
            if (!Inside(menu, at, 2)) return false;
            const uint16_t character = Word(menu.data + at);
            at += 2;
            if (!character) break;
        }
        if (extended) at = alignTo(at, 4);
        if (popup) {
            if (extended) at += 4;  // the help id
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
    return false;
}

// ---- Strings -------------------------------------------------------------

// The block's 16 length-prefixed entries, all inside it; gives entry
// `index`.
bool FindStringEntry(const Bytes& block, uint32_t index, const uint8_t*& text, uint32_t& length)
{
    uint64_t at = 0;
    for (uint32_t i = 0; i < STRINGS_PER_BLOCK; ++i) {
        if (!Inside(block, at, 2)) return false;
        const uint32_t entryLength = Word(block.data + at);
        if (!Inside(block, at + 2, 2ull * entryLength)) return false;
        if (i == index) {
            text = block.data + at + 2;
            length = entryLength;
        }
        at += 2 + 2ull * entryLength;
    }
    return true;
}

}  // namespace

HICON LoadFileIcon(HMODULE module, LPCSTR name, int32_t width, int32_t height)
{
    return LoadFileIconOrCursor(module, name, true, width, height);
}

HCURSOR LoadFileCursor(HMODULE module, LPCSTR name, int32_t width, int32_t height)
{
    return LoadFileIconOrCursor(module, name, false, width, height);
}

HBITMAP LoadFileBitmap(HMODULE module, LPCSTR name)
{
    FileImage image;
    Bytes dib;
    DibLayout layout;
    if (!FindFileResource(module, RT_BITMAP, name, image, dib) || !CheckDib(dib, false, layout)) return nullptr;
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data);
    const uint8_t* bits = dib.data + layout.bits;
    // As the system loads a bitmap resource: one of two colours, black
    // then white, gives a monochrome bitmap, any other a bitmap of the
    // screen's format.
    const uint8_t* table = dib.data + layout.colourTable;
    const bool monochrome = layout.bitCount == 1 && Inside(dib, layout.colourTable, static_cast<uint64_t>(sizeof(RGBQUAD)) * 2) &&
                            Dword(table) == 0 && Dword(table + 4) == 0x00FFFFFF;
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = nullptr;
    if (monochrome) {
        bitmap = CreateBitmap(layout.width, layout.rows, 1, 1, nullptr);
        if (bitmap && !SetDIBits(screen, bitmap, 0, static_cast<UINT>(layout.rows), bits, info, DIB_RGB_COLORS)) {
            DeleteObject(bitmap);
            bitmap = nullptr;
        }
    } else {
        bitmap = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
    }
    ReleaseDC(nullptr, screen);
    return bitmap;
}

HMENU LoadFileMenu(HMODULE module, LPCSTR name)
{
    FileImage image;
    Bytes menu;
    if (!FindFileResource(module, RT_MENU, name, image, menu) || !CheckMenuTemplate(menu)) return nullptr;
    return LoadMenuIndirectA(menu.data);
}

int32_t LoadFileString(HMODULE module, uint32_t number, char* destination, int32_t maximumLength)
{
    destination[0] = '\0';
    if (number > 0xFFFF || maximumLength < 0) return 0;
    FileImage image;
    Bytes block;
    const uint8_t* text = nullptr;
    uint32_t length = 0;
    const LPCSTR blockName = MAKEINTRESOURCEA((number >> 4) + 1);
    if (!FindFileResource(module, RT_STRING, blockName, image, block)) return 0;
    if (!FindStringEntry(block, number & (STRINGS_PER_BLOCK - 1), text, length)) {
        SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    // As LoadStringA: the ANSI code page, as many characters as fit.
    int32_t characters = static_cast<int32_t>(length) < maximumLength ? static_cast<int32_t>(length) : maximumLength;
    int written = 0;
    while (characters > 0 && !written) {
        written = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(text), characters, destination,
                                      maximumLength, nullptr, nullptr);
        if (!written) --characters;
    }
    destination[written] = '\0';
    return static_cast<int32_t>(length);
}

}  // namespace vantrel
