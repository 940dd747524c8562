// The checks of a named file's resources, as pure code over bytes: where a
// resource lies in a file mapped as an image, and whether the bytes the
// system's loaders will parse are sound. No system calls, no library: the
// same code runs in the program and, under sanitizers, on the build host.
//
// Two kinds of input. The image view (headers, directory, data entries) is
// read in place, each field once into a local that is tested and then used,
// and every range only after it was found readable: from the headers (the
// header bytes, and each readable section's part that the file backs) and
// by the caller's test of exactly that range. The bytes of one resource are
// checked over a private copy that the caller made; only that copy may
// reach the system.
#pragma once

#include <stddef.h>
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

// A type, name or language as the directory is searched for it: a number,
// or a name given in UTF-16 already upper-cased as the system compares it.
struct ResourceKey {
    const uint16_t* text;  // null for a number
    uint32_t length;       // characters of text, without a terminator
    uint16_t number;
};

ResourceKey NumberKey(uint16_t number);
ResourceKey NameKey(const uint16_t* text, uint32_t length);

// How "#123" is read: by FindResourceA over the ANSI bytes, where every
// byte of 0x80 and up is a blank, or by FindResourceW over the text
// converted to Unicode (LoadImageA's route), where such a byte is a
// character that ends the number.
enum class NumberRule { Ansi, Unicode };

// "#123" read as the system reads it: `text` is what follows the "#"
// (blanks, a sign, then decimal digits up to the first other character,
// modulo 2^32). False when the value is no 16-bit identifier.
bool ParseResourceNumber(const char* text, NumberRule rule, uint16_t& number);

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
// the directory has, else the directory's first entry.
ResourceLookup FindResourceData(const ImageHeaders& headers, const ResourceKey& type, const ResourceKey& name,
                                const uint16_t* languages, uint32_t languageCount, ResourceLocation& location);

// ---- Checks over a private copy of one resource's bytes -----------------

// An icon or cursor group directory as the system's loader reads it: a
// header and at least one entry inside. The loader takes the entries the
// group's count names as far as its size holds them, whatever its
// reserved word and type say.
bool CheckIconGroup(const uint8_t* data, uint32_t size);

// The same group rewritten in place as LookupIconIdFromDirectoryEx must
// see it to choose as the loader chooses, and to read only its entries:
// reserved 0, the kind asked for, the count of the entries inside. False
// when CheckIconGroup fails.
bool PrepareIconGroup(uint8_t* data, uint32_t size, bool icon);

// One icon or cursor image (a cursor's with its 4-byte hot spot first): a
// device-independent bitmap of an icon's form with its colour bits (the
// mask may be missing, as the system allows), or a PNG image with a sane
// header chunk.
bool CheckIconImage(const uint8_t* data, uint32_t size, bool cursor);

// The image made ready for CreateIconFromResourceEx: checked, and for a
// cursor whose hot spot reads "RIFF" (see StartsAsAnimated) that hot spot
// taken out, given in `hotSpot`, and set to 0, 0; otherwise `hotSpot`
// holds the image's own (0, 0 for an icon). `moved` tells which. False
// when CheckIconImage fails.
bool PrepareIconImage(uint8_t* data, uint32_t size, bool cursor, int16_t hotSpot[2], bool& moved);

// True when bytes handed to CreateIconFromResourceEx would be taken for an
// animated cursor: they start with "RIFF". A cursor image does when its
// hot spot reads so; only what passed CheckAnimated may be handed on so.
bool StartsAsAnimated(const uint8_t* data, uint32_t size);

// An animated cursor or icon (RIFF form "ACON") as the system's parser
// walks it, every read of it inside: the chunks it looks for, the header,
// the frame list with as many frames as the header counts, each frame an
// icon file directory whose chosen entry leads to an image CheckIconImage
// passes (as an icon's, whatever the kind), and the sequence and rate
// tables as long as the steps. The parser reads every entry of a frame's
// directory, so all of them must lie inside.
bool CheckAnimated(const uint8_t* data, uint32_t size);

// ---- How much of a resource is copied --------------------------------------

// The bytes the file holds at most, once each: its header bytes and every
// section's raw data, wherever they lie (sections may map the same bytes).
// No resource that is read from the file can use more.
uint32_t ImageFileBytes(const ImageHeaders& headers);

// The bytes of its start that UsableResourceSize needs to see.
constexpr uint32_t USABLE_PREFIX_SIZE = 2048;

// How many bytes of a resource of `size` bytes its kind can use, judged
// from its first `prefixSize` bytes (at least USABLE_PREFIX_SIZE, or all):
// a string block no more than sixteen entries of the longest length; an
// icon group its header and entries; an icon, cursor or bitmap image what
// its header describes (header, colour table, bits, an icon's mask); any
// other kind, or a header that describes nothing sound, all of it. Never
// more than `size`.
uint32_t UsableResourceSize(uint16_t type, const uint8_t* prefix, uint32_t prefixSize, uint32_t size);

// What a bitmap resource's header says, once checked. Offsets count from
// the start of the resource.
struct BitmapLayout {
    int32_t width;
    int32_t rows;         // picture height, positive also for a top-down one
    uint32_t headerSize;  // 12 (BITMAPCOREHEADER), 40, 108 or 124
    uint32_t bitCount;
    uint32_t colourTable;  // offset of the colour table (or bit field masks)
    uint32_t colourCount;  // entries of the table: RGBTRIPLE for a 12-byte header, else RGBQUAD
    uint32_t bits;         // offset of the colour bits
    uint32_t bitsSize;     // bytes of the colour bits the system reads
    bool monochrome;       // as the system's loader decides it (see IsMonochrome)
};

// A bitmap resource: the header forms above, colour table and bits inside,
// a run-length stream walked whole inside its size and the picture.
bool CheckBitmap(const uint8_t* data, uint32_t size, BitmapLayout& layout);

// A menu template, standard or extended, walked whole as the system walks
// it. Extended items align to the addresses of `data`, as the system
// aligns them to the bytes it is given: a copy must lie at the view's
// alignment (modulo 4) to be read as the file's template is.
bool CheckMenuTemplate(const uint8_t* data, uint32_t size);

// Entry `index` (0 to 15) of a string block: every entry up to and
// including it inside the block. Gives the byte offset of its characters
// and its length in characters.
bool FindStringEntry(const uint8_t* data, uint32_t size, uint32_t index, uint32_t& textOffset, uint32_t& length);

}  // namespace vantrel
