// Where a resource lies in a named file mapped as an image, as pure code
// over bytes: the headers, which ranges may be read, the resource
// directory and the search of a type, name and language in it. No system
// calls, no library: the same code runs in the program and, under
// sanitizers, on the build host.
//
// The image view (headers, directory, data entries) is read in place, each
// field once into a local that is tested and then used, and every range
// only after it was found readable: from the headers (the header bytes,
// and each readable section's part that the file backs) and by the
// caller's test of exactly that range. Whether a resource's bytes are
// sound is for resource_formats.h, over a private copy of them.
#pragma once

#include <stdint.h>

namespace vantrel {

// The caller's test of one range of the image view, [rva, rva + size):
// true when every byte of it can be read. Never asked for a range that
// wraps.
typedef bool (*ImageRangeTest)(const void* context, uint32_t rva, uint32_t size);

// A file mapped as an image: its bytes from the image base on, laid out at
// their RVAs, as a data-file image mapping lays them out.
struct ImageView {
    const uint8_t* base;
    ImageRangeTest readable;
    const void* context;
};

// What the headers of an image say, once checked. Filled by OpenImage.
struct ImageHeaders {
    ImageView view;
    uint32_t headerSize;    // SizeOfHeaders: the header bytes that may be read
    uint32_t sectionTable;  // RVA of the first section header
    uint32_t sectionCount;
    // The resource directory as far as it is declared and readable, tested:
    // every offset inside the directory counts from its start.
    uint32_t resourceRva;
    uint32_t resourceSize;
};

// Reads and checks the DOS, NT and optional headers (32- or 64-bit) and the
// section table. False when the view is no image, or has no resource
// directory (none declared, too few data directories for its slot, or one
// that cannot be read).
bool OpenImage(const ImageView& view, ImageHeaders& headers);

// True when [rva, rva + size) may be read: it lies in the header bytes or
// in the file-backed part of a readable section (running on into the next
// section only where the two parts meet and both qualify), and the
// caller's test passes for exactly that range. An empty range is not: it
// holds nothing to hand on.
bool ImageRangeReadable(const ImageHeaders& headers, uint32_t rva, uint32_t size);

// The bytes the file holds at most, once each: its header bytes and every
// section's raw data, wherever they lie (sections may map the same bytes).
// No resource that is read from the file can use more.
uint32_t ImageFileBytes(const ImageHeaders& headers);

// ---- Keys ---------------------------------------------------------------------

// A type, name or language as the directory is searched for it: a number,
// or a name given in UTF-16 already upper-cased as the system compares it.
struct DirectoryKey {
    const uint16_t* text;  // null for a number
    uint32_t length;       // characters of text, without a terminator
    uint16_t number;
};

DirectoryKey NumberKey(uint16_t number);
DirectoryKey TextKey(const uint16_t* text, uint32_t length);

// How "#123" is read, as the loader of each kind reads it. LoadMenuA asks
// FindResourceA, which parses the ANSI bytes as signed characters: a byte
// of 0x80 and up before the digits is a blank, passed over. LoadIconA,
// LoadCursorA, LoadImageA and LoadBitmapA convert the name to Unicode and
// ask FindResourceW: there such a byte is a character like any other and
// ends the number (0 when no digit came before it).
enum class NumberRule { Ansi, Unicode };

// "#123" read as the system reads it: `text` is what follows the "#"
// (blanks, a sign, then decimal digits up to the first other character,
// modulo 2^32). False when the value is no 16-bit identifier.
bool ParseResourceNumber(const char* text, NumberRule rule, uint16_t& number);

// ---- The directory ------------------------------------------------------------

enum class ResourceLookup {
    Found,
    TypeMissing,
    NameMissing,
    LanguageMissing,
    Malformed,  // the directory on the path, or the data entry, fails a check
};

// Where a resource's bytes are in the image; tested readable.
struct ResourceLocation {
    uint32_t rva;
    uint32_t size;
};

// Type, then name, then language, as FindResourceA searches: a binary
// search over the named or the numbered entries of each level, each entry
// of the kind its level needs. The language is the first of `languages`
// the directory has, else the directory's first entry that leads to data.
ResourceLookup FindResourceData(const ImageHeaders& headers, const DirectoryKey& type, const DirectoryKey& name,
                                const uint16_t* languages, uint32_t languageCount, ResourceLocation& location);

// The readers of the search, for a walk of the whole directory. Every
// offset counts from the start of the directory area, which OpenImage
// found readable; each reader reads only inside it.

constexpr uint32_t DIRECTORY_SIZE = 16;  // IMAGE_RESOURCE_DIRECTORY
// An entry's first field: a number, or with this bit the offset of a name.
constexpr uint32_t ENTRY_IS_NAME = 0x80000000;
// Its second: a data entry's offset, or with this bit a directory's.
constexpr uint32_t ENTRY_IS_DIRECTORY = 0x80000000;
constexpr uint32_t ENTRY_OFFSET_MASK = 0x7FFFFFFF;
constexpr uint32_t ENTRY_NUMBER_MASK = 0xFFFF;

// One directory: where its entries start, the named ones first.
struct ResourceDirectory {
    uint32_t entries;
    uint32_t named;
    uint32_t numbered;
};

// The directory at `offset`: its header and every entry it declares inside
// the area, else false.
bool ReadDirectory(const ImageHeaders& headers, uint32_t offset, ResourceDirectory& directory);

// An entry's two fields as they stand, unchecked.
struct DirectoryEntry {
    uint32_t name;
    uint32_t pointsTo;
};

// Entry `index` of a directory ReadDirectory gave, below named + numbered.
DirectoryEntry EntryAt(const ImageHeaders& headers, const ResourceDirectory& directory, uint32_t index);

// The name string at `at`: its length word and `length` UTF-16 characters
// (little-endian, not NUL-ended, not aligned) inside the area, else false.
bool ReadName(const ImageHeaders& headers, uint32_t at, const uint8_t*& text, uint32_t& length);

// The data entry at `at` inside the area, naming bytes that may be read
// (ImageRangeReadable), else false.
bool ReadDataEntry(const ImageHeaders& headers, uint32_t at, ResourceLocation& location);

// One step down the path, as FindResourceData takes it: the entry for
// `key` in the directory at `offset`. Found, and `offset` moved to the
// directory the entry leads to; `missing` when the directory has no entry
// for the key; Malformed when the directory or a name on the search fails
// a check, or the entry leads to data.
ResourceLookup FindSubdirectory(const ImageHeaders& headers, const DirectoryKey& key, ResourceLookup missing,
                                uint32_t& offset);

}  // namespace vantrel
