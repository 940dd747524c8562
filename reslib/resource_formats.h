// Whether the bytes of one resource are sound, as pure code over a
// private copy that the caller made of them: each kind's form walked as
// the system's loader of that kind parses it, every read of it inside.
// Only a copy these checks passed may reach the system. Where a resource
// lies, and how far the file may be read, is for image_directory.h. No
// system calls, no library: the same code runs in the program and, under
// sanitizers, on the build host.
#pragma once

#include <stdint.h>

namespace vantrel {

// ---- Icons and cursors ------------------------------------------------------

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
// the frame list with as many frames as the header counts, and the
// sequence and rate tables as long as the steps. Each frame is an icon
// file directory: the parser takes its entries in order up to the first
// that (or whose image header) does not lie inside, and may choose any of
// them, so each one taken must lead to an image CheckIconImage passes (as
// an icon's, whatever the kind), and at least one must be taken.
bool CheckAnimated(const uint8_t* data, uint32_t size);

// ---- Bitmaps, menus, string blocks -------------------------------------------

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

// ---- How much of a resource is copied --------------------------------------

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

}  // namespace vantrel
