// Build-time tool for the library's fixtures of damaged and unusual files:
// a copy of a valid resource DLL with one change. Most changes are damage
// that has crashed or hung the system's own loaders, or that the checks
// must refuse; a damage to one kind of resource also drops every other
// kind from the file, so that nothing of the copy may load. Some changes
// keep the file valid in a form that is rare (marked "valid" below).
//
//   damaged_files <seed.dll> <out.dll> <damage>
//   damaged_files deep-menu <out.bin> <depth> [standard]
//                        a menu template nested depth levels (extended, or standard)
//   damaged_files long-menu <out.bin> <items> [open]
//                        a standard menu template of that many items at one level ("open": the
//                        last one lacks MF_END)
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
//   directories-two      the optional header has two data directories, none for resources
//   name-length-past-directory
//                        only named resources left, each name's length word running past the directory
//   name-entry-is-data   every entry of the name level marked as a data entry
//   language-entry-is-directory
//                        every entry of the language level marked as a directory
//   language-directory-empty
//                        every directory of the language level without entries
//   menu-never-ends      the last item of each menu lost MF_END (one byte)
//   menu-extended-word   each standard menu carries the extended version word
//   menu-deep            each menu is the deeply nested extended menu of the seed (number 9999)
//   menu-extended-shifted
//                        (valid) each menu long enough rewritten 2 bytes on as an extended one of up to
//                        three items laid out for its new address, 2 modulo 4 (the system aligns items to
//                        addresses)
//   string-past-block    the first entry of each string block is longer than its block
//   string-block-short   (valid) each string block ends after its third entry (entries 0 to 2)
//   group-member-missing every entry of every icon and cursor group names a member the file lacks
//   icon-height-1, icon-height-minus-1, icon-header-12, icon-width-0
//                        the header of every icon and cursor image
//   cursor-cut-1, cursor-cut-4
//                        each cursor image's data entry 1 or 4 bytes short (its hot spot counted)
//   bitmap-width-huge, bitmap-height-huge
//                        the header of every bitmap
//   rle8-huge            every bitmap a 16384 x 16384 RLE8 one with a two-byte stream (end of bitmap)
//   rle8-past-pixel-bound
//                        ... 4097 x 4096, one row past the 16 M pixels the checks take (the system
//                        makes this one)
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
// Changes of the sections, each laying the file out anew (RelayoutFile):
//   no-read-section      (valid) the sections before the resources lose every access flag
//   resource-write-only, resource-execute-only
//                        (valid) the resource section's only access flag is write (or execute)
//   many-sections        (valid) 95 small sections with gaps between them before the resources
//   many-sections-far-root
//                        ... and every type entry of the root leads far past the resources
//   no-read-far-root-string, no-read-far-root-menu
//                        only the string blocks (or menus) left, one section without access before
//                        them, and the root's entries far past the resources (a 1,536-byte file
//                        from a small seed)
//   file-align-4k        (valid) only the menus left, sections aligned to 4 KB in the file too
//   file-align-4k-every  (valid) every resource kept, sections aligned to 4 KB in the file too
//   aliased-sections     (valid) 96 sections that all map the same raw data, the resource
//                        section's: the image is 96 times the file; each string block's
//                        declared size runs on over all of them
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/support/pe_layout.h"

#include "tests/support/format_facts.h"

namespace {

constexpr uint32_t DEEP_MENU_NUMBER = 9999;
constexpr uint32_t INFO_HEADER_SIZE = 40;
constexpr uint32_t BI_RLE8_COMPRESSION = 1;
constexpr uint32_t BI_RLE4_COMPRESSION = 2;
constexpr int RLE_WIDTH = 13;  // rows of 16 pixels with their padding, at 4 and at 8 bits
constexpr int RLE_ROWS = 4;
constexpr uint32_t RLE_COLOURS = 4;
constexpr uint32_t HUGE_RLE_SIDE = 16384;
// One row past 4096 x 4096, the checks' bound on the pixels of a run-length
// bitmap.
constexpr uint32_t PAST_BOUND_WIDTH = 4097;
constexpr uint32_t PAST_BOUND_HEIGHT = 4096;
// Small sections, each followed by a gap, for twice as many view regions:
// as many as a file may have beside its resource section (96 in all).
constexpr int MANY_SECTIONS = 95;
// Wine's most sections of a file.
constexpr int ALIASED_SECTIONS = 96;
// Entries a shortened string block keeps: 0, 1 and 2.
constexpr int SHORT_BLOCK_ENTRIES = 3;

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

size_t FileOffset(const PeLayout& layout, uint32_t rva)
{
    const uint32_t at = RvaToOffset(layout, rva, 1);
    if (!at) Fail("an address outside every section");
    return at;
}

PeLayout Read(const Image& image)
{
    PeLayout layout = ReadPeLayout(image.bytes);
    if (!layout.valid || layout.pe32Plus) Fail("not a 32-bit image");
    if (layout.resourceSection < 0 || layout.leaves.empty()) Fail("no resources");
    return layout;
}

const SectionInfo& ResourceSection(const PeLayout& layout)
{
    return layout.sections[static_cast<size_t>(layout.resourceSection)];
}

// Keeps only these types in the root directory (numbered types only).
void KeepTypes(Image& image, const PeLayout& layout, const std::set<uint32_t>& types)
{
    const size_t root = layout.resourceRoot;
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
size_t PictureHeader(const PeLayout& layout, const LeafInfo& entry)
{
    return FileOffset(layout, entry.dataRva) + (entry.type.number == TYPE_CURSOR ? 4 : 0);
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
        at += (flags & MENU_POPUP) ? 2 : 4;
        while (image.U16(at)) at += 2;
        at += 2;
        if (flags & MENU_POPUP) {
            endsParent.push_back(flags & MENU_END);
            continue;
        }
        for (bool last = flags & MENU_END; last;) {
            if (endsParent.empty()) return top;
            last = endsParent.back();
            endsParent.pop_back();
        }
    }
}

// A menu template of `depth` nested popups, each the one item of its
// level and each level ended: extended items, or standard ones.
std::vector<uint8_t> DeepMenu(int depth, bool extended)
{
    std::vector<uint8_t> out;
    auto u16 = [&](uint32_t v) { out.push_back(v & 0xFF); out.push_back((v >> 8) & 0xFF); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    u16(extended ? 1 : 0);  // version
    u16(extended ? 4 : 0);  // offset to the items (extended: behind the help id)
    if (extended) u32(0);   // help id
    for (int level = 0; level <= depth; ++level) {
        const bool innermost = level == depth;
        if (extended) {
            u32(0);  // type
            u32(0);  // state
            u32(static_cast<uint32_t>(1000 + level));
            u16(innermost ? MENU_END : (MENU_END | 0x01));  // a popup but the last
            u16('M');  // the text "M" and its NUL: 14 + 4 bytes, so the next field is aligned
            u16(0);
            while (out.size() % 4) u16(0);
            if (!innermost) u32(0);  // help id of a popup
        } else {
            u16(innermost ? MENU_END : (MENU_END | MENU_POPUP));
            if (innermost) u16(static_cast<uint32_t>(1000 + level));
            u16('M');
            u16(0);
        }
    }
    return out;
}

// A standard menu template of `items` items at one level, numbered from
// 1; the last one ends the menu unless `open`.
std::vector<uint8_t> LongMenu(int items, bool open)
{
    std::vector<uint8_t> out;
    auto u16 = [&](uint32_t v) { out.push_back(v & 0xFF); out.push_back((v >> 8) & 0xFF); };
    u16(0);
    u16(0);
    for (int i = 1; i <= items; ++i) {
        u16(i == items && !open ? MENU_END : 0);
        u16(static_cast<uint32_t>(i));
        for (char c : std::to_string(i)) u16(static_cast<uint8_t>(c));
        u16(0);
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
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) Fail("cannot read " + path);
    return bytes;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    if (!WriteWholeFile(path, bytes)) Fail("cannot write " + path);
}

bool IsIconImage(const LeafInfo& entry)
{
    return entry.type.number == TYPE_ICON || entry.type.number == TYPE_CURSOR;
}

const std::set<uint32_t> ICON_TYPES = {TYPE_CURSOR, TYPE_ICON, TYPE_GROUP_CURSOR, TYPE_GROUP_ICON};

// An RLE8 bitmap whose stream is only its end: a few bytes that claim a
// huge picture.
std::vector<uint8_t> HugeRunLengthBitmap(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> out;
    auto u16 = [&](uint32_t v) { out.push_back(v & 0xFF); out.push_back((v >> 8) & 0xFF); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    u32(INFO_HEADER_SIZE);
    u32(width);
    u32(height);
    u16(1);
    u16(8);
    u32(BI_RLE8_COMPRESSION);
    u32(2);  // biSizeImage: the stream
    u32(0);
    u32(0);
    u32(2);
    u32(0);
    u32(0x000000);
    u32(0xFFFFFF);
    u16(0x0100);  // 0, 1: end of bitmap
    return out;
}

// Every entry of the directories of one level.
std::vector<size_t> EntriesOfLevel(const PeLayout& layout, int level)
{
    std::vector<size_t> entries;
    for (const EntryInfo& entry : layout.entries)
        if (entry.level == level) entries.push_back(entry.offset);
    return entries;
}

// A directory far past the resources: no readable byte there.
constexpr uint32_t FAR_DIRECTORY = RESOURCE_ENTRY_DIRECTORY | 0x7FFF0000;

void PointRootFarAway(Image& image, const PeLayout& layout)
{
    for (size_t entry : EntriesOfLevel(layout, 0)) image.Set32(entry + 4, FAR_DIRECTORY);
}

// The file laid out anew around its resource section (see RelayoutFile).
void Relayout(Image& image, const SectionPlan& plan)
{
    std::vector<uint8_t> bytes = RelayoutFile(image.bytes, plan);
    if (bytes.empty()) Fail("the seed cannot be laid out anew");
    image.bytes = std::move(bytes);
}

SectionPlan ManySections()
{
    SectionPlan plan;
    for (int i = 0; i < MANY_SECTIONS; ++i)
        plan.extras.push_back({SECTION_INITIALIZED_DATA | (i % 2 ? SECTION_READ : SECTION_READ | SECTION_WRITE),
                               0x200, 0x1000});
    return plan;
}

// The resource section repeated as the file's every section (96 in all),
// each mapping the same raw bytes, padded to whole pages, at the next
// address; each string block's size then runs on to the end of the last.
void AliasSections(Image& image)
{
    SectionPlan plan;
    for (int i = 1; i < ALIASED_SECTIONS; ++i) plan.extras.push_back({SECTION_INITIALIZED_DATA | SECTION_READ, 0x200, 0});
    Relayout(image, plan);
    const PeLayout layout = Read(image);
    if (layout.sections.size() != ALIASED_SECTIONS) Fail("the laid-out seed has other sections");
    const SectionInfo rsrc = ResourceSection(layout);
    const uint32_t page = layout.sectionAlignment;
    const uint32_t span = (std::max(rsrc.virtualSize, rsrc.rawSize) + page - 1) / page * page;
    image.bytes.resize(std::max<size_t>(image.bytes.size(), size_t{rsrc.rawPointer} + span), 0);
    const size_t table = layout.sectionTable;
    const size_t resourceHeader = rsrc.headerOffset;
    std::vector<uint8_t> header(image.bytes.begin() + static_cast<std::ptrdiff_t>(resourceHeader),
                                image.bytes.begin() + static_cast<std::ptrdiff_t>(resourceHeader + SECTION_HEADER_SIZE));
    for (int i = 0; i < ALIASED_SECTIONS; ++i) {
        const size_t at = table + SECTION_HEADER_SIZE * static_cast<size_t>(i);
        std::copy(header.begin(), header.end(), image.bytes.begin() + static_cast<std::ptrdiff_t>(at));
        image.Set32(at + 8, span);   // VirtualSize
        image.Set32(at + 12, rsrc.virtualAddress + span * static_cast<uint32_t>(i));
        image.Set32(at + 16, span);  // SizeOfRawData
    }
    const uint32_t end = rsrc.virtualAddress + span * ALIASED_SECTIONS;
    image.Set32(layout.sizeOfImageOffset, end);
    for (const LeafInfo& leaf : layout.leaves)
        if (leaf.type.number == TYPE_STRING) image.Set32(leaf.entryOffset + 4, end - leaf.dataRva);
}

void Damage(Image& image, const PeLayout& layout, const std::string& damage)
{
    auto eachOf = [&](auto wanted, auto change) {
        for (const LeafInfo& entry : layout.leaves)
            if (wanted(entry)) change(entry);
    };
    auto all = [](const LeafInfo&) { return true; };
    auto ofType = [](uint32_t type) { return [type](const LeafInfo& e) { return e.type.number == type; }; };
    const SectionInfo& rsrc = ResourceSection(layout);
    const LeafInfo* first = &layout.leaves.at(0);
    for (const LeafInfo& entry : layout.leaves)
        if (entry.dataRva < first->dataRva) first = &entry;
    const uint32_t firstData = first->dataRva;

    if (damage == "data-outside-image") {
        eachOf(all, [&](const LeafInfo& e) { image.Set32(e.entryOffset, layout.sizeOfImage + 0x10000); });
    } else if (damage == "data-in-headers") {
        eachOf(all, [&](const LeafInfo& e) { image.Set32(e.entryOffset, 0); });
    } else if (damage == "data-size-wraps") {
        eachOf(all, [&](const LeafInfo& e) { image.Set32(e.entryOffset + 4, 0x100000010u - e.dataRva); });
    } else if (damage == "count-enlarged") {
        image.Set16(layout.resourceRoot + 14, 0xFFFF);
    } else if (damage == "raw-size-cut") {
        image.Set32(rsrc.headerOffset + 16, firstData - rsrc.virtualAddress);
    } else if (damage == "raw-size-cut-inside" || damage == "virtual-size-cut") {
        // What is left of the bitmap would still make a picture, but its
        // rest is zeros the file never held, or no part of the section.
        const LeafInfo* bitmap = nullptr;
        for (const LeafInfo& e : layout.leaves)
            if (e.type.number == TYPE_BITMAP && (!bitmap || e.dataRva < bitmap->dataRva)) bitmap = &e;
        if (!bitmap) Fail("the seed has no bitmap");
        image.Set32(rsrc.headerOffset + (damage == "virtual-size-cut" ? 8 : 16),
                    bitmap->dataRva + bitmap->dataSize / 2 - rsrc.virtualAddress);
        KeepTypes(image, layout, {TYPE_BITMAP});
    } else if (damage == "directory-loop") {
        for (size_t entry : EntriesOfLevel(layout, 0)) image.Set32(entry + 4, RESOURCE_ENTRY_DIRECTORY);
    } else if (damage == "directories-two") {
        image.Set32(layout.directoryCountOffset, DIRECTORY_RESOURCE);
    } else if (damage == "name-length-past-directory") {
        // Each name claims more characters than the directory has left.
        for (const EntryInfo& entry : layout.entries) {
            const uint32_t name = image.U32(entry.offset);
            if (entry.level != 1 || !(name & RESOURCE_ENTRY_NAMED)) continue;
            const uint32_t at = name & ~RESOURCE_ENTRY_NAMED;
            image.Set16(layout.resourceRoot + at, (rsrc.virtualSize - at) / 2 + 1);
        }
        for (const DirectoryInfo& directory : layout.directories)
            if (directory.level == 1) image.Set16(directory.offset + 14, 0);  // the numbered ones go
    } else if (damage == "name-entry-is-data") {
        for (size_t entry : EntriesOfLevel(layout, 1)) image.Set32(entry + 4, image.U32(entry + 4) & ~RESOURCE_ENTRY_DIRECTORY);
    } else if (damage == "language-entry-is-directory") {
        for (size_t entry : EntriesOfLevel(layout, 2)) image.Set32(entry + 4, image.U32(entry + 4) | RESOURCE_ENTRY_DIRECTORY);
    } else if (damage == "language-directory-empty") {
        for (const DirectoryInfo& directory : layout.directories) {
            if (directory.level != 2) continue;
            image.Set16(directory.offset + 12, 0);
            image.Set16(directory.offset + 14, 0);
        }
    } else if (damage == "menu-never-ends") {
        eachOf(ofType(TYPE_MENU), [&](const LeafInfo& e) {
            const size_t menu = FileOffset(layout, e.dataRva);
            if (image.U16(menu) != 0) return;  // the deep extended one
            const size_t last = LastTopLevelItem(image, menu);
            image.Set16(last, image.U16(last) & ~MENU_END);
        });
        KeepTypes(image, layout, {TYPE_MENU});
    } else if (damage == "menu-extended-word") {
        eachOf(ofType(TYPE_MENU), [&](const LeafInfo& e) {
            const size_t menu = FileOffset(layout, e.dataRva);
            if (image.U16(menu) == 0) image.Set16(menu, 1);
        });
        KeepTypes(image, layout, {TYPE_MENU});
    } else if (damage == "menu-deep") {
        const LeafInfo* deep = nullptr;
        for (const LeafInfo& e : layout.leaves)
            if (e.type.number == TYPE_MENU && e.name.number == DEEP_MENU_NUMBER) deep = &e;
        if (!deep) Fail("the seed has no deep menu");
        eachOf(ofType(TYPE_MENU), [&](const LeafInfo& e) {
            image.Set32(e.entryOffset, deep->dataRva);
            image.Set32(e.entryOffset + 4, deep->dataSize);
        });
        KeepTypes(image, layout, {TYPE_MENU});
    } else if (damage == "menu-extended-shifted") {
        constexpr uint32_t SHIFT = 2;
        constexpr uint32_t MOST_ITEMS = 3;
        eachOf(ofType(TYPE_MENU), [&](const LeafInfo& e) {
            const uint32_t rva = e.dataRva + SHIFT;
            std::vector<uint8_t> menu;
            // As many items as fit, down to one.
            const auto put = [&menu](uint32_t value, int bytes) {
                for (int i = 0; i < bytes; ++i) menu.push_back(static_cast<uint8_t>(value >> (8 * i)));
            };
            const auto align = [&menu, rva](uint32_t to) {
                while ((rva + menu.size()) % to) menu.push_back(0);
            };
            for (uint32_t items = MOST_ITEMS; items > 0; --items) {
                menu.clear();
                put(1, 2);  // extended
                put(4, 2);  // a help id behind the header
                put(0, 4);
                // The first item right behind the header, each text and
                // each next item aligned as the system aligns them.
                for (uint32_t item = 0; item < items; ++item) {
                    put(0, 8);  // type, state
                    put(0x600 + item, 4);
                    put(item + 1 == items ? MENU_END : 0, 2);
                    align(2);
                    put('X' + item, 2);
                    put(0, 2);
                    align(4);
                }
                if (SHIFT + menu.size() <= e.dataSize) break;
            }
            if (SHIFT + menu.size() > e.dataSize) return;  // too short: left as it is
            const size_t at = FileOffset(layout, e.dataRva) + SHIFT;
            image.Check(at, menu.size());
            std::copy(menu.begin(), menu.end(), image.bytes.begin() + static_cast<std::ptrdiff_t>(at));
            image.Set32(e.entryOffset, rva);
            image.Set32(e.entryOffset + 4, static_cast<uint32_t>(menu.size()));
        });
    } else if (damage == "string-past-block") {
        eachOf(ofType(TYPE_STRING), [&](const LeafInfo& e) { image.Set16(FileOffset(layout, e.dataRva), 0x7FFF); });
        KeepTypes(image, layout, {TYPE_STRING});
    } else if (damage == "string-block-short") {
        eachOf(ofType(TYPE_STRING), [&](const LeafInfo& e) {
            size_t at = FileOffset(layout, e.dataRva);
            for (int entry = 0; entry < SHORT_BLOCK_ENTRIES; ++entry) at += 2 + 2 * image.U16(at);
            image.Set32(e.entryOffset + 4, static_cast<uint32_t>(at - FileOffset(layout, e.dataRva)));
        });
        KeepTypes(image, layout, {TYPE_STRING});
    } else if (damage.rfind("icon-", 0) == 0) {
        size_t field = 8;  // biHeight
        uint32_t value = 0;
        if (damage == "icon-height-1") value = 1;
        else if (damage == "icon-height-minus-1") value = 0xFFFFFFFF;
        else if (damage == "icon-header-12") field = 0, value = 12;
        else if (damage == "icon-width-0") field = 4, value = 0;
        else Fail("unknown damage " + damage);
        eachOf(IsIconImage, [&](const LeafInfo& e) { image.Set32(PictureHeader(layout, e) + field, value); });
        KeepTypes(image, layout, ICON_TYPES);
    } else if (damage == "group-member-missing") {
        constexpr uint32_t MISSING_MEMBER = 0x7FFE;
        constexpr uint32_t GROUP_HEADER_SIZE = 6;
        constexpr uint32_t GROUP_ENTRY_SIZE = 14;
        constexpr uint32_t GROUP_ENTRY_ID_AT = 12;
        const auto isGroup = [](const LeafInfo& e) {
            return e.type.number == TYPE_GROUP_ICON || e.type.number == TYPE_GROUP_CURSOR;
        };
        eachOf(isGroup, [&](const LeafInfo& e) {
            const size_t at = RvaToOffset(layout, e.dataRva, e.dataSize);
            const uint32_t count = image.U16(at + 4);
            for (uint32_t i = 0; i < count; ++i)
                image.Set16(at + GROUP_HEADER_SIZE + i * GROUP_ENTRY_SIZE + GROUP_ENTRY_ID_AT, MISSING_MEMBER);
        });
        KeepTypes(image, layout, ICON_TYPES);
    } else if (damage == "cursor-cut-1" || damage == "cursor-cut-4") {
        const uint32_t cut = damage == "cursor-cut-1" ? 1 : 4;
        eachOf(ofType(TYPE_CURSOR), [&](const LeafInfo& e) { image.Set32(e.entryOffset + 4, e.dataSize - cut); });
        KeepTypes(image, layout, {TYPE_CURSOR, TYPE_GROUP_CURSOR});
    } else if (damage == "bitmap-width-huge" || damage == "bitmap-height-huge") {
        const size_t field = damage == "bitmap-width-huge" ? 4 : 8;
        eachOf(ofType(TYPE_BITMAP), [&](const LeafInfo& e) { image.Set32(PictureHeader(layout, e) + field, 0x0FFFFFFF); });
        KeepTypes(image, layout, {TYPE_BITMAP});
    } else if (damage == "rle8-huge" || damage == "rle8-past-pixel-bound") {
        const bool huge = damage == "rle8-huge";
        const std::vector<uint8_t> bitmap = HugeRunLengthBitmap(huge ? HUGE_RLE_SIDE : PAST_BOUND_WIDTH,
                                                                huge ? HUGE_RLE_SIDE : PAST_BOUND_HEIGHT);
        eachOf(ofType(TYPE_BITMAP), [&](const LeafInfo& e) {
            const size_t at = FileOffset(layout, e.dataRva);
            image.Check(at, bitmap.size());
            std::copy(bitmap.begin(), bitmap.end(), image.bytes.begin() + static_cast<std::ptrdiff_t>(at));
            image.Set32(e.entryOffset + 4, static_cast<uint32_t>(bitmap.size()));
        });
        KeepTypes(image, layout, {TYPE_BITMAP});
    } else if (damage.rfind("rle8-", 0) == 0 || damage.rfind("rle4-", 0) == 0) {
        const int bits = damage[3] == '8' ? 8 : 4;
        const std::string fault = damage.substr(5);
        eachOf(ofType(TYPE_BITMAP), [&](const LeafInfo& e) {
            const std::vector<uint8_t> bitmap = RunLengthBitmap(bits, fault, e.dataSize);
            const size_t at = FileOffset(layout, e.dataRva);
            image.Check(at, e.dataSize);
            std::copy(bitmap.begin(), bitmap.end(), image.bytes.begin() + static_cast<std::ptrdiff_t>(at));
        });
        KeepTypes(image, layout, {TYPE_BITMAP});
    } else if (damage == "no-read-section") {
        for (size_t i = 0; i < layout.sections.size(); ++i) {
            if (static_cast<int>(i) == layout.resourceSection) break;
            const size_t characteristics = layout.sections[i].headerOffset + 36;
            image.Set32(characteristics, image.U32(characteristics) & ~(SECTION_READ | SECTION_WRITE | SECTION_EXECUTE));
        }
    } else if (damage == "resource-write-only" || damage == "resource-execute-only") {
        const size_t characteristics = rsrc.headerOffset + 36;
        const uint32_t access = damage == "resource-write-only" ? SECTION_WRITE : SECTION_EXECUTE;
        const uint32_t others = image.U32(characteristics) & ~(SECTION_READ | SECTION_WRITE | SECTION_EXECUTE);
        image.Set32(characteristics, others | access);
    } else if (damage == "many-sections") {
        Relayout(image, ManySections());
    } else if (damage == "many-sections-far-root") {
        PointRootFarAway(image, layout);
        Relayout(image, ManySections());
    } else if (damage == "no-read-far-root-string" || damage == "no-read-far-root-menu") {
        KeepTypes(image, layout, {damage == "no-read-far-root-string" ? TYPE_STRING : TYPE_MENU});
        PointRootFarAway(image, layout);
        SectionPlan plan;
        plan.extras.push_back({SECTION_INITIALIZED_DATA, 0x200, 0});
        Relayout(image, plan);
    } else if (damage == "file-align-4k") {
        KeepTypes(image, layout, {TYPE_MENU});
        SectionPlan plan;
        plan.fileAlignment = 0x1000;
        Relayout(image, plan);
    } else if (damage == "file-align-4k-every") {
        SectionPlan plan;
        plan.fileAlignment = 0x1000;
        Relayout(image, plan);
    } else if (damage == "aliased-sections") {
        AliasSections(image);
    } else if (damage != "none") {
        Fail("unknown damage " + damage);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "deep-menu" && (argc == 4 || argc == 5)) {
        WriteFile(argv[2], DeepMenu(std::stoi(argv[3]), argc == 4));
        return 0;
    }
    if (mode == "long-menu" && (argc == 4 || argc == 5)) {
        WriteFile(argv[2], LongMenu(std::stoi(argv[3]), argc == 5));
        return 0;
    }
    if (argc != 4)
        Fail("usage: damaged_files <seed.dll> <out.dll> <damage>, deep-menu <out.bin> <depth> [standard], "
             "or long-menu <out.bin> <items> [open]");
    Image image{ReadFile(argv[1])};
    const PeLayout layout = Read(image);
    Damage(image, layout, argv[3]);
    WriteFile(argv[2], image.bytes);
    return 0;
}
