#include "tests/support/pe_layout.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "tests/support/format_facts.h"

namespace {

constexpr uint16_t DOS_MAGIC = 0x5A4D;           // "MZ"
constexpr uint32_t NT_MAGIC = 0x00004550;        // "PE\0\0"
constexpr uint16_t OPTIONAL_MAGIC_PE32 = 0x10B;
constexpr uint16_t OPTIONAL_MAGIC_PE32_PLUS = 0x20B;
constexpr uint32_t FILE_HEADER_SIZE = 20;
constexpr uint32_t IMPORT_DESCRIPTOR_SIZE = 20;
constexpr uint32_t MAX_IMPORTED_DLLS = 4096;
constexpr uint32_t MAX_DLL_NAME = 512;
constexpr uint32_t DIRECTORY_HEADER_SIZE = 16;
constexpr uint32_t DIRECTORY_ENTRY_SIZE = 8;
// Far more than any real file holds; a bound on a walk of a broken tree.
constexpr size_t MAX_WALKED_ENTRIES = 200000;

// Compares by subtraction once the offset is known to lie within the file, so a huge size cannot
// wrap a sum. In a file of 100 bytes, offset 98 with size 4 fails because only 2 are left.
bool Inside(const std::vector<uint8_t>& file, uint64_t offset, uint64_t size)
{
    return offset <= file.size() && size <= file.size() - offset;
}

struct Walker {
    const std::vector<uint8_t>& file;
    PeLayout& layout;
    uint32_t sectionStart;  // file offset of the resource section's raw data
    uint32_t sectionSize;
    // Root-relative offsets of the directories already entered; this ends a cycle in the tree.
    std::set<uint32_t> seen;

    // A name string of the tree: a counted UTF-16 text, read as Windows-1252
    // where it fits (the A calls convert the same way), else left empty.
    ResourceId Name(uint32_t nameField)
    {
        ResourceId key;
        if (!(nameField & RESOURCE_ENTRY_NAMED)) {
            key.number = nameField & 0xFFFF;
            return key;
        }
        const uint32_t at = sectionStart + (nameField & ~RESOURCE_ENTRY_NAMED);
        if ((nameField & ~RESOURCE_ENTRY_NAMED) >= sectionSize || !Inside(file, at, 2)) return key;
        const uint32_t length = ReadU16(file, at);
        if (!Inside(file, at + 2, uint64_t{length} * 2)) return key;
        std::string text;
        for (uint32_t i = 0; i < length; ++i) {
            const uint16_t c = ReadU16(file, at + 2 + 2 * i);
            text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        }
        key.text = text.empty() ? std::string("?") : text;
        return key;
    }

    void Directory(uint32_t relative, int level, const ResourceId& type, const ResourceId& name)
    {
        if (level > 2 || relative >= sectionSize || !seen.insert(relative).second) return;
        const uint32_t at = sectionStart + relative;
        if (!Inside(file, at, DIRECTORY_HEADER_SIZE)) return;
        layout.directories.push_back({at, level});
        const uint32_t count = uint32_t{ReadU16(file, at + 12)} + ReadU16(file, at + 14);
        for (uint32_t i = 0; i < count && layout.entries.size() < MAX_WALKED_ENTRIES; ++i) {
            const uint32_t entry = at + DIRECTORY_HEADER_SIZE + i * DIRECTORY_ENTRY_SIZE;
            if (!Inside(file, entry, DIRECTORY_ENTRY_SIZE)) return;
            const uint32_t nameField = ReadU32(file, entry);
            const uint32_t target = ReadU32(file, entry + 4);
            const size_t entryIndex = layout.entries.size();
            layout.entries.push_back({entry, level, -1});
            const ResourceId key = Name(nameField);
            if (target & RESOURCE_ENTRY_DIRECTORY) {
                Directory(target & ~RESOURCE_ENTRY_DIRECTORY, level + 1, level == 0 ? key : type, level == 1 ? key : name);
            } else if (level == 2) {
                const uint32_t data = sectionStart + target;
                if (target >= sectionSize || !Inside(file, data, 16)) continue;
                LeafInfo leaf{type, name, key.number, data, ReadU32(file, data), 0, ReadU32(file, data + 4)};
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
    // Tests all four bytes at once; otherwise a value cut by the end of the file would come back
    // as its low half instead of 0.
    if (!Inside(file, offset, 4)) return 0;
    return uint32_t{ReadU16(file, offset)} | (uint32_t{ReadU16(file, offset + 2)} << 16);
}

// Takes the first section whose raw data holds the whole range, with 64-bit sums so that the end
// cannot wrap. For a section at RVA 0x1000 with 0x200 raw bytes at 0x400, RVA 0x1010 gives 0x410,
// while 4 bytes at 0x11FE cross the end and give 0.
uint32_t RvaToOffset(const PeLayout& layout, uint32_t rva, uint32_t size)
{
    for (const SectionInfo& s : layout.sections) {
        if (rva >= s.virtualAddress && uint64_t{rva} + size <= uint64_t{s.virtualAddress} + s.rawSize)
            return s.rawPointer + (rva - s.virtualAddress);
    }
    return 0;
}

PeLayout ReadPeLayout(const std::vector<uint8_t>& file)
{
    PeLayout layout;
    // Each return before the section table has been read whole leaves valid false, with the fields
    // found so far filled in.
    if (ReadU16(file, 0) != DOS_MAGIC) return layout;
    layout.ntOffset = ReadU32(file, 0x3C);
    if (ReadU32(file, layout.ntOffset) != NT_MAGIC) return layout;
    const uint32_t fileHeader = layout.ntOffset + 4;
    const uint32_t sectionCount = ReadU16(file, fileHeader + 2);
    const uint32_t optionalSize = ReadU16(file, fileHeader + 16);
    layout.characteristics = ReadU16(file, fileHeader + 18);
    layout.optionalOffset = fileHeader + FILE_HEADER_SIZE;
    const uint16_t magic = ReadU16(file, layout.optionalOffset);
    if (magic != OPTIONAL_MAGIC_PE32 && magic != OPTIONAL_MAGIC_PE32_PLUS) return layout;
    layout.pe32Plus = magic == OPTIONAL_MAGIC_PE32_PLUS;
    // These offsets serve both formats, because the wider ImageBase of PE32+ takes the place of
    // BaseOfData. Further on, four stack and heap sizes grow from 4 to 8 bytes, which moves the
    // directories from 96 to 112.
    layout.sectionAlignment = ReadU32(file, layout.optionalOffset + 32);
    layout.fileAlignment = ReadU32(file, layout.optionalOffset + 36);
    layout.sizeOfImageOffset = layout.optionalOffset + 56;
    layout.sizeOfImage = ReadU32(file, layout.sizeOfImageOffset);
    layout.sizeOfHeaders = ReadU32(file, layout.optionalOffset + 60);
    layout.dllCharacteristics = ReadU16(file, layout.optionalOffset + 70);
    const uint32_t directories = layout.optionalOffset + (layout.pe32Plus ? 112 : 96);
    layout.directoryCountOffset = directories - 4;
    // Only the directories that both the count and the optional header hold.
    const uint32_t directoryCount = ReadU32(file, layout.directoryCountOffset);
    // An optional header of 224 bytes in PE32 leaves (224 - 96) / 8 = 16 slots. The comparison
    // comes first because the unsigned subtraction would wrap for a shorter header.
    const uint32_t room = optionalSize > directories - layout.optionalOffset
                              ? (optionalSize - (directories - layout.optionalOffset)) / 8
                              : 0;
    for (uint32_t i = 0; i < directoryCount && i < room && i < 16; ++i)
        layout.dataDirectories.push_back({ReadU32(file, directories + 8 * i), ReadU32(file, directories + 8 * i + 4)});
    if (layout.dataDirectories.size() > DIRECTORY_RESOURCE) {
        layout.resourceDirectoryOffset = directories + 8 * DIRECTORY_RESOURCE;
        layout.resourceRva = layout.dataDirectories[DIRECTORY_RESOURCE].rva;
    }
    // Found from the size the file header states, as the optional header has no fixed length.
    layout.sectionTable = layout.optionalOffset + optionalSize;
    for (uint32_t i = 0; i < sectionCount; ++i) {
        const uint32_t at = layout.sectionTable + i * SECTION_HEADER_SIZE;
        if (!Inside(file, at, SECTION_HEADER_SIZE)) return layout;
        // The header stores each size before its address or pointer, SectionInfo the other way
        // round, hence the crossed offsets.
        layout.sections.push_back({at, ReadU32(file, at + 12), ReadU32(file, at + 8), ReadU32(file, at + 20),
                                   ReadU32(file, at + 16), ReadU32(file, at + 36)});
    }
    // Set before the resources are looked at: a file without any is valid and keeps
    // resourceSection at -1.
    layout.valid = true;
    if (!layout.resourceRva) return layout;
    for (size_t i = 0; i < layout.sections.size(); ++i) {
        const SectionInfo& s = layout.sections[i];
        if (layout.resourceRva >= s.virtualAddress && layout.resourceRva - s.virtualAddress < s.rawSize) {
            layout.resourceSection = static_cast<int>(i);
            // With the section at RVA 0x3000, raw data at 0x600 and 0x400 bytes long, a resource
            // RVA of 0x3010 gives delta 0x10, a root at 0x610 and 0x3F0 bytes for the walker.
            const uint32_t delta = layout.resourceRva - s.virtualAddress;
            layout.resourceRoot = s.rawPointer + delta;
            Walker walker{file, layout, layout.resourceRoot, s.rawSize - delta, {}};
            walker.Directory(0, 0, {}, {});
            break;
        }
    }
    return layout;
}

std::vector<std::string> ImportedDlls(const PeLayout& layout, const std::vector<uint8_t>& file)
{
    std::vector<std::string> dlls;
    if (layout.dataDirectories.size() <= DIRECTORY_IMPORT) return dlls;
    uint32_t at = RvaToOffset(layout, layout.dataDirectories[DIRECTORY_IMPORT].rva, IMPORT_DESCRIPTOR_SIZE);
    // An offset of 0 means the table lies in no section's raw data, and the list stays empty.
    // Otherwise a zero name RVA ends it.
    for (uint32_t i = 0; at && i < MAX_IMPORTED_DLLS; ++i, at += IMPORT_DESCRIPTOR_SIZE) {
        const uint32_t nameRva = ReadU32(file, at + 12);
        if (!nameRva || !Inside(file, at, IMPORT_DESCRIPTOR_SIZE)) break;
        // A name that cannot be mapped adds an empty string, so the list still has one item per
        // descriptor.
        const uint32_t nameAt = RvaToOffset(layout, nameRva, 1);
        std::string name;
        for (uint32_t c = nameAt; nameAt && c < file.size() && file[c] && name.size() < MAX_DLL_NAME; ++c)
            name.push_back(static_cast<char>(file[c]));
        dlls.push_back(name);
    }
    return dlls;
}

std::vector<uint8_t> RelayoutFile(const std::vector<uint8_t>& file, const SectionPlan& plan)
{
    constexpr uint32_t PAGE = 0x1000;
    constexpr uint32_t MAX_DIRECTORIES = 16;
    const PeLayout layout = ReadPeLayout(file);
    const uint32_t align = plan.fileAlignment;
    if (!layout.valid || layout.resourceSection < 0 || !align || layout.sectionTable > file.size()) return {};
    const SectionInfo rsrc = layout.sections[layout.resourceSection];
    // Rounds up to a multiple of unit: 0x201 with unit 0x200 gives 0x400, and 0x200 stays as it
    // is.
    auto up = [](uint64_t value, uint64_t unit) { return (value + unit - 1) / unit * unit; };

    const uint32_t sectionCount = static_cast<uint32_t>(plan.extras.size()) + 1;
    const uint64_t sizeOfHeaders = up(layout.sectionTable + uint64_t{sectionCount} * SECTION_HEADER_SIZE, align);
    // Everything before the section table is copied unchanged; the fields that no longer hold are
    // patched at the end.
    std::vector<uint8_t> out(file.begin(), file.begin() + layout.sectionTable);
    out.resize(sizeOfHeaders, 0);
    auto put32 = [&out](uint64_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    auto put16 = [&out](uint64_t at, uint32_t value) {
        out[at] = static_cast<uint8_t>(value);
        out[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    auto sectionHeader = [&](uint32_t index, const std::string& name, uint32_t virtualSize, uint64_t rva,
                             uint64_t rawSize, uint64_t rawPointer, uint32_t characteristics) {
        const uint64_t at = layout.sectionTable + uint64_t{index} * SECTION_HEADER_SIZE;
        for (size_t i = 0; i < 8; ++i) out[at + i] = i < name.size() ? static_cast<uint8_t>(name[i]) : 0;
        put32(at + 8, virtualSize);
        put32(at + 12, static_cast<uint32_t>(rva));
        put32(at + 16, static_cast<uint32_t>(rawSize));
        put32(at + 20, static_cast<uint32_t>(rawPointer));
        put32(at + 36, characteristics);
    };

    uint64_t rva = up(sizeOfHeaders, PAGE);
    for (uint32_t i = 0; i < plan.extras.size(); ++i) {
        const ExtraSection& extra = plan.extras[i];
        char name[9];
        std::snprintf(name, sizeof(name), ".s%u", i);
        // out.size() is the raw pointer, so it must be taken before the resize. It is a multiple
        // of the alignment here, since the headers were rounded up and each extra adds one unit.
        sectionHeader(i, name, extra.virtualSize, rva, align, out.size(), extra.characteristics);
        out.resize(out.size() + align, 0);
        // From RVA 0x1000, a virtual size of 0x1800 and a gap of 0x1000 put the next section at
        // 0x3000 + 0x1000 = 0x4000.
        rva = up(rva + extra.virtualSize, PAGE) + up(extra.gapAfter, PAGE);
    }
    // Both ends are clamped to the file, so a section that claims more raw data than there is gets
    // copied as far as it goes.
    const uint64_t rawStart = std::min<uint64_t>(rsrc.rawPointer, file.size());
    const uint64_t rawEnd = std::min<uint64_t>(uint64_t{rsrc.rawPointer} + rsrc.rawSize, file.size());
    const uint64_t newRaw = out.size();
    out.insert(out.end(), file.begin() + rawStart, file.begin() + rawEnd);
    out.resize(up(out.size(), align), 0);
    const uint32_t virtualSize = rsrc.virtualSize ? rsrc.virtualSize : static_cast<uint32_t>(rawEnd - rawStart);
    sectionHeader(sectionCount - 1, ".rsrc", virtualSize, rva, out.size() - newRaw, newRaw, rsrc.characteristics);
    // The data entries name their bytes by RVA: they move with the section.
    for (const LeafInfo& leaf : layout.leaves) {
        // Data entries outside the copied bytes have no place in the new file.
        if (leaf.entryOffset < rawStart || leaf.entryOffset + 4 > rawEnd) continue;
        const uint64_t at = newRaw + (leaf.entryOffset - rawStart);
        put32(at, static_cast<uint32_t>(ReadU32(out, static_cast<uint32_t>(at)) - rsrc.virtualAddress + rva));
    }

    const uint32_t fileHeader = layout.ntOffset + 4;
    put16(fileHeader + 2, sectionCount);
    put32(layout.optionalOffset + 16, 0);  // AddressOfEntryPoint
    put32(layout.optionalOffset + 36, align);
    put32(layout.sizeOfImageOffset, static_cast<uint32_t>(up(rva + virtualSize, PAGE)));
    put32(layout.optionalOffset + 60, static_cast<uint32_t>(sizeOfHeaders));
    put32(layout.optionalOffset + 64, 0);  // CheckSum
    const uint32_t directories = layout.directoryCountOffset + 4;
    // The slot count stays as it was, so the dropped directories are zeroed. The resource RVA
    // keeps its distance from the section start: 0x5010 in a section moved from 0x5000 to 0x2000
    // becomes 0x2010.
    for (uint32_t i = 0; i < layout.dataDirectories.size() && i < MAX_DIRECTORIES; ++i) {
        const bool resources = i == DIRECTORY_RESOURCE;
        put32(directories + 8 * i, resources ? static_cast<uint32_t>(layout.resourceRva - rsrc.virtualAddress + rva) : 0);
        put32(directories + 8 * i + 4, resources ? layout.dataDirectories[i].size : 0);
    }
    return out;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes.clear();
    uint8_t chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), f)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    // fread gives 0 both at the end and on an error; only ferror tells them apart, and it needs
    // the file still open. On failure bytes may hold a part of the file.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. It also writes out
    // buffered data, so its own failure counts.
    return std::fclose(f) == 0 && ok;
}
