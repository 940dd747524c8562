/*
 * Turns the raw bytes of a PE file into a PeLayout of file offsets. ReadPeLayout follows the DOS
 * header to the NT headers and the section table, then starts a Walker at the resource root, which
 * recurses through the tree and fills in directories, entries and leaves. The sections have to be
 * listed before that walk, because RvaToOffset looks each leaf's data up in them. ReadU16 and
 * ReadU32 give 0 past the end of the file, so a damaged file yields a partly filled layout instead
 * of an error.
 */
#include "tests/fuzz/pe_file.h"

#include <cstdio>
#include <set>

namespace {

constexpr uint16_t DOS_MAGIC = 0x5A4D;           // "MZ"
constexpr uint32_t NT_MAGIC = 0x00004550;        // "PE\0\0"
constexpr uint16_t OPTIONAL_MAGIC_PE32 = 0x10B;
constexpr uint16_t OPTIONAL_MAGIC_PE32_PLUS = 0x20B;
constexpr uint32_t FILE_HEADER_SIZE = 20;
constexpr uint32_t SECTION_HEADER_SIZE = 40;
constexpr uint32_t RESOURCE_DATA_DIRECTORY = 2;
constexpr uint32_t DIRECTORY_HEADER_SIZE = 16;
constexpr uint32_t DIRECTORY_ENTRY_SIZE = 8;
constexpr uint32_t HIGH_BIT = 0x80000000u;
// Far more than any real file holds; a bound on a walk of a broken tree.
constexpr size_t MAX_WALKED_ENTRIES = 200000;

// Compares by subtraction, so a huge offset plus size cannot wrap round. In a 100-byte file,
// offset 98 with size 4 fails because only 2 bytes remain.
bool Inside(const std::vector<uint8_t>& file, uint64_t offset, uint64_t size)
{
    return offset <= file.size() && size <= file.size() - offset;
}

// Holds references, so the file and the layout must outlive it. ReadPeLayout passes the root
// directory's offset as sectionStart and the raw bytes from there on as sectionSize, since offsets
// within the tree count from the root.
struct Walker {
    const std::vector<uint8_t>& file;
    PeLayout& layout;
    uint32_t sectionStart;  // file offset of the resource section's raw data
    uint32_t sectionSize;
    std::set<uint32_t> seen;

    // A name string of the tree: a counted UTF-16 text, read as Windows-1252
    // where it fits (the A calls convert the same way), else left empty.
    ResourceKey Name(uint32_t nameField)
    {
        ResourceKey key;
        // A clear high bit means a numeric id in the low 16 bits. With it set, the rest is an
        // offset from the root: 0x80000010 names the text at root + 0x10.
        if (!(nameField & HIGH_BIT)) {
            key.number = nameField & 0xFFFF;
            return key;
        }
        const uint32_t at = sectionStart + (nameField & ~HIGH_BIT);
        // A name that does not fit returns the default key, number 0 with no text.
        if ((nameField & ~HIGH_BIT) >= sectionSize || !Inside(file, at, 2)) return key;
        const uint32_t length = ReadU16(file, at);
        if (!Inside(file, at + 2, uint64_t{length} * 2)) return key;
        std::string text;
        for (uint32_t i = 0; i < length; ++i) {
            const uint16_t c = ReadU16(file, at + 2 + 2 * i);
            // Every unit from 0x80 up becomes '?', so two different names can give equal keys.
            text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        }
        // An empty text would make the key read as a number, so a name of length zero becomes "?".
        key.text = text.empty() ? std::string("?") : text;
        return key;
    }

    void Directory(uint32_t relative, int level, const ResourceKey& type, const ResourceKey& name)
    {
        // A directory already in `seen` is not entered again, so a tree that points back at itself
        // ends, and a shared directory is listed under the first parent only.
        if (level > 2 || relative >= sectionSize || !seen.insert(relative).second) return;
        const uint32_t at = sectionStart + relative;
        if (!Inside(file, at, DIRECTORY_HEADER_SIZE)) return;
        layout.directories.push_back({at, level});
        // The count of named entries plus the count of numbered ones; they follow each other in
        // one array.
        const uint32_t count = uint32_t{ReadU16(file, at + 12)} + ReadU16(file, at + 14);
        for (uint32_t i = 0; i < count && layout.entries.size() < MAX_WALKED_ENTRIES; ++i) {
            const uint32_t entry = at + DIRECTORY_HEADER_SIZE + i * DIRECTORY_ENTRY_SIZE;
            if (!Inside(file, entry, DIRECTORY_ENTRY_SIZE)) return;
            const uint32_t nameField = ReadU32(file, entry);
            const uint32_t target = ReadU32(file, entry + 4);
            const size_t entryIndex = layout.entries.size();
            // Stored before the target is examined, so an entry with a bad target is still listed,
            // with leaf -1.
            layout.entries.push_back({entry, level, -1});
            const ResourceKey key = Name(nameField);
            if (target & HIGH_BIT) {
                // The key read at level 0 is the type and the one at level 1 the name; both are
                // handed down until a level 2 entry adds the language.
                Directory(target & ~HIGH_BIT, level + 1, level == 0 ? key : type, level == 1 ? key : name);
            } else if (level == 2) {
                const uint32_t data = sectionStart + target;
                if (target >= sectionSize || !Inside(file, data, 16)) continue;
                LeafInfo leaf{type, name, key.number, data, ReadU32(file, data), 0, ReadU32(file, data + 4)};
                // Offsets in the tree are relative to the root, but a data entry gives its bytes
                // as an RVA, hence the lookup through the sections.
                leaf.dataOffset = RvaToOffset(layout, leaf.dataRva, leaf.dataSize);
                layout.entries[entryIndex].leaf = static_cast<int>(layout.leaves.size());
                layout.leaves.push_back(leaf);
            }
        }
    }
};

}  // namespace

uint16_t ReadU16(const std::vector<uint8_t>& file, uint32_t offset)
{
    if (!Inside(file, offset, 2)) return 0;
    return static_cast<uint16_t>(file[offset] | (file[offset + 1] << 8));
}

uint32_t ReadU32(const std::vector<uint8_t>& file, uint32_t offset)
{
    if (!Inside(file, offset, 4)) return 0;
    return uint32_t{ReadU16(file, offset)} | (uint32_t{ReadU16(file, offset + 2)} << 16);
}

// The whole range must lie in one section's raw data. With a section at RVA 0x3000, raw pointer
// 0x1200 and raw size 0x400, RVA 0x3010 of size 0x20 gives 0x1210, while size 0x400 runs past
// 0x3400 and gives 0.
uint32_t RvaToOffset(const PeLayout& layout, uint32_t rva, uint32_t size)
{
    for (const SectionInfo& s : layout.sections) {
        if (rva >= s.virtualAddress && uint64_t{rva} + size <= uint64_t{s.virtualAddress} + s.rawSize)
            return s.rawPointer + (rva - s.virtualAddress);
    }
    return 0;
}

// `valid` is set once the complete section table has been read; earlier returns leave it false
// with the fields found so far. A valid file may still have no resources, and then resourceSection
// stays -1.
PeLayout ReadPeLayout(const std::vector<uint8_t>& file)
{
    PeLayout layout;
    if (ReadU16(file, 0) != DOS_MAGIC) return layout;
    layout.ntOffset = ReadU32(file, 0x3C);
    if (ReadU32(file, layout.ntOffset) != NT_MAGIC) return layout;
    const uint32_t fileHeader = layout.ntOffset + 4;
    const uint32_t sectionCount = ReadU16(file, fileHeader + 2);
    const uint32_t optionalSize = ReadU16(file, fileHeader + 16);
    layout.optionalOffset = fileHeader + FILE_HEADER_SIZE;
    const uint16_t magic = ReadU16(file, layout.optionalOffset);
    if (magic != OPTIONAL_MAGIC_PE32 && magic != OPTIONAL_MAGIC_PE32_PLUS) return layout;
    layout.pe32Plus = magic == OPTIONAL_MAGIC_PE32_PLUS;
    layout.sizeOfImageOffset = layout.optionalOffset + 56;
    // The data directories start later in PE32+ because some optional header fields are wider;
    // their count is the four bytes just before them.
    const uint32_t directories = layout.optionalOffset + (layout.pe32Plus ? 112 : 96);
    const uint32_t directoryCount = ReadU32(file, directories - 4);
    if (directoryCount > RESOURCE_DATA_DIRECTORY) {
        layout.resourceDirectoryOffset = directories + 8 * RESOURCE_DATA_DIRECTORY;
        layout.resourceRva = ReadU32(file, layout.resourceDirectoryOffset);
    }
    // Placed by the optional header size the file states, not by a fixed size for the format.
    const uint32_t sectionTable = layout.optionalOffset + optionalSize;
    for (uint32_t i = 0; i < sectionCount; ++i) {
        const uint32_t at = sectionTable + i * SECTION_HEADER_SIZE;
        if (!Inside(file, at, SECTION_HEADER_SIZE)) return layout;
        layout.sections.push_back(
            {at, ReadU32(file, at + 12), ReadU32(file, at + 8), ReadU32(file, at + 20), ReadU32(file, at + 16)});
    }
    layout.valid = true;
    if (!layout.resourceRva) return layout;
    for (size_t i = 0; i < layout.sections.size(); ++i) {
        const SectionInfo& s = layout.sections[i];
        // The first test keeps the subtraction from wrapping. The raw size is the limit because
        // the walk reads bytes of the file.
        if (layout.resourceRva >= s.virtualAddress && layout.resourceRva - s.virtualAddress < s.rawSize) {
            layout.resourceSection = static_cast<int>(i);
            const uint32_t delta = layout.resourceRva - s.virtualAddress;
            layout.resourceRoot = s.rawPointer + delta;
            Walker walker{file, layout, layout.resourceRoot, s.rawSize - delta, {}};
            walker.Directory(0, 0, {}, {});
            break;
        }
    }
    return layout;
}

// If the file cannot be opened, `bytes` keeps its old content; after a read error it holds what
// was read so far and the result is false.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes.clear();
    uint8_t chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), f)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the test so that it runs even after a short write; it can also report
    // a failure to flush buffered data.
    return std::fclose(f) == 0 && ok;
}
