#include "reslib/image_directory.h"

#include "reslib/byte_reads.h"

namespace vantrel {

namespace {

// ---- Layouts of the headers ------------------------------------------------

constexpr uint16_t DOS_SIGNATURE = 0x5A4D;  // "MZ"
constexpr uint32_t DOS_HEADER_SIZE = 64;
constexpr uint32_t DOS_NT_OFFSET_AT = 0x3C;  // e_lfanew
constexpr uint32_t NT_SIGNATURE = 0x00004550;  // "PE\0\0"
constexpr uint32_t NT_FILE_HEADER_END = 4 + 20;
constexpr uint32_t FILE_SECTION_COUNT_AT = 4 + 2;
constexpr uint32_t FILE_OPTIONAL_SIZE_AT = 4 + 16;
constexpr uint16_t OPTIONAL_MAGIC_32 = 0x10B;
constexpr uint16_t OPTIONAL_MAGIC_64 = 0x20B;
constexpr uint32_t OPTIONAL_HEADERS_SIZE_AT = 60;  // SizeOfHeaders, in both forms
constexpr uint32_t OPTIONAL_32_DIRECTORY_COUNT_AT = 92;
constexpr uint32_t OPTIONAL_32_DIRECTORIES_AT = 96;
constexpr uint32_t OPTIONAL_64_DIRECTORY_COUNT_AT = 108;
constexpr uint32_t OPTIONAL_64_DIRECTORIES_AT = 112;
constexpr uint32_t DATA_DIRECTORY_SIZE = 8;
constexpr uint32_t RESOURCE_DIRECTORY_SLOT = 2;  // after export and import
constexpr uint32_t SECTION_HEADER_SIZE = 40;
constexpr uint32_t SECTION_VIRTUAL_SIZE_AT = 8;
constexpr uint32_t SECTION_ADDRESS_AT = 12;
constexpr uint32_t SECTION_RAW_SIZE_AT = 16;
constexpr uint32_t SECTION_RAW_POINTER_AT = 20;
constexpr uint32_t SECTION_CHARACTERISTICS_AT = 36;
// IMAGE_SCN_MEM_READ, _WRITE and _EXECUTE: the system maps a section with
// any of them readable (written pages as copy-on-write, executable ones
// with read access too), with none of them without access.
constexpr uint32_t SECTION_MEMORY_ACCESS = 0x40000000 | 0x80000000 | 0x20000000;
// The 4 GB of RVAs: a range ending past it wraps.
constexpr uint64_t RVA_SPACE = 0x100000000ull;

// ---- Which parts of the image may be read ----------------------------------

// The caller's test, never asked for a range that wraps.
bool ViewReadable(const ImageView& view, uint64_t rva, uint64_t size)
{
    if (!size) return true;  // nothing is read
    return Inside(RVA_SPACE, rva, size) && view.readable(view.context, static_cast<uint32_t>(rva),
                                                         static_cast<uint32_t>(size));
}

// A part of the image that is read from the file: the header bytes, or a
// readable section as far as the file backs it. Past min(VirtualSize,
// SizeOfRawData) a section is zero-filled memory, not the file.
struct ImagePart {
    uint64_t start;
    uint64_t end;
    bool qualifies;
};

constexpr int64_t HEADER_PART = -1;

ImagePart PartOf(const ImageHeaders& headers, int64_t index)
{
    if (index == HEADER_PART) return {0, headers.headerSize, headers.headerSize != 0};
    const uint8_t* section =
        headers.view.base + headers.sectionTable + static_cast<uint64_t>(index) * SECTION_HEADER_SIZE;
    const uint32_t virtualSize = Dword(section + SECTION_VIRTUAL_SIZE_AT);
    const uint32_t address = Dword(section + SECTION_ADDRESS_AT);
    const uint32_t rawSize = Dword(section + SECTION_RAW_SIZE_AT);
    const uint32_t rawPointer = Dword(section + SECTION_RAW_POINTER_AT);
    const uint32_t characteristics = Dword(section + SECTION_CHARACTERISTICS_AT);
    // A virtual size of 0 maps the raw size.
    const uint32_t mapped = virtualSize ? virtualSize : rawSize;
    const uint32_t backed = mapped < rawSize ? mapped : rawSize;
    const bool qualifies = rawPointer != 0 && backed != 0 && (characteristics & SECTION_MEMORY_ACCESS) != 0;
    return {address, static_cast<uint64_t>(address) + backed, qualifies};
}

// How far the bytes from `rva` on may be read as the headers say: to the
// end of the part holding it, run on into each following section of the
// table that starts where the part before it ends. 0 when no qualifying
// part holds `rva`. A run never passes another part that holds `rva`, so
// the whole search is one pass over the table.
uint64_t ReadableRun(const ImageHeaders& headers, uint32_t rva)
{
    const int64_t count = headers.sectionCount;
    uint64_t longest = 0;
    for (int64_t index = HEADER_PART; index < count; ++index) {
        const ImagePart part = PartOf(headers, index);
        if (!part.qualifies || rva < part.start || rva >= part.end) continue;
        uint64_t end = part.end;
        while (index + 1 < count) {
            const ImagePart next = PartOf(headers, index + 1);
            if (!next.qualifies || next.start != end) break;
            end = next.end;
            ++index;
        }
        if (end - rva > longest) longest = end - rva;
    }
    return longest;
}

}  // namespace

// ---- The image -------------------------------------------------------------

bool OpenImage(const ImageView& view, ImageHeaders& headers)
{
    headers = {view, 0, 0, 0, 0, 0};
    const uint8_t* base = view.base;
    if (!ViewReadable(view, 0, DOS_HEADER_SIZE) || Word(base) != DOS_SIGNATURE) return false;
    const uint32_t nt = Dword(base + DOS_NT_OFFSET_AT);
    if (!ViewReadable(view, nt, NT_FILE_HEADER_END) || Dword(base + nt) != NT_SIGNATURE) return false;
    const uint32_t sectionCount = Word(base + nt + FILE_SECTION_COUNT_AT);
    const uint32_t optionalSize = Word(base + nt + FILE_OPTIONAL_SIZE_AT);
    const uint64_t optional = static_cast<uint64_t>(nt) + NT_FILE_HEADER_END;
    if (optionalSize < 2 || !ViewReadable(view, optional, optionalSize)) return false;
    const uint8_t* optionalHeader = base + optional;

    // 32-bit and 64-bit files alike: only where the directories lie differs.
    uint32_t countAt = 0;
    uint32_t directoriesAt = 0;
    const uint16_t magic = Word(optionalHeader);
    if (magic == OPTIONAL_MAGIC_32) {
        countAt = OPTIONAL_32_DIRECTORY_COUNT_AT;
        directoriesAt = OPTIONAL_32_DIRECTORIES_AT;
    } else if (magic == OPTIONAL_MAGIC_64) {
        countAt = OPTIONAL_64_DIRECTORY_COUNT_AT;
        directoriesAt = OPTIONAL_64_DIRECTORIES_AT;
    } else {
        return false;
    }
    const uint32_t resourceAt = directoriesAt + RESOURCE_DIRECTORY_SLOT * DATA_DIRECTORY_SIZE;
    if (optionalSize < resourceAt + DATA_DIRECTORY_SIZE) return false;
    const uint32_t headerSize = Dword(optionalHeader + OPTIONAL_HEADERS_SIZE_AT);
    const uint32_t directoryCount = Dword(optionalHeader + countAt);
    const uint32_t resourceRva = Dword(optionalHeader + resourceAt);
    const uint32_t resourceSize = Dword(optionalHeader + resourceAt + 4);
    if (directoryCount <= RESOURCE_DIRECTORY_SLOT || !resourceRva) return false;

    const uint64_t sections = optional + optionalSize;
    if (!ViewReadable(view, sections, static_cast<uint64_t>(sectionCount) * SECTION_HEADER_SIZE)) return false;
    headers.headerSize = headerSize;
    headers.sectionTable = static_cast<uint32_t>(sections);
    headers.sectionCount = sectionCount;

    // The directory: as far as the header says, and as far as it may be read.
    const uint64_t run = ReadableRun(headers, resourceRva);
    const uint64_t area = resourceSize < run ? resourceSize : run;
    if (area < DIRECTORY_SIZE || !ViewReadable(view, resourceRva, area)) return false;
    headers.resourceRva = resourceRva;
    headers.resourceSize = static_cast<uint32_t>(area);
    return true;
}

bool ImageRangeReadable(const ImageHeaders& headers, uint32_t rva, uint32_t size)
{
    return size && size <= ReadableRun(headers, rva) && ViewReadable(headers.view, rva, size);
}

uint32_t ImageFileBytes(const ImageHeaders& headers)
{
    uint64_t end = headers.headerSize;
    for (uint32_t i = 0; i < headers.sectionCount; ++i) {
        const uint8_t* section = headers.view.base + headers.sectionTable + static_cast<uint64_t>(i) * SECTION_HEADER_SIZE;
        const uint64_t sectionEnd =
            static_cast<uint64_t>(Dword(section + SECTION_RAW_POINTER_AT)) + Dword(section + SECTION_RAW_SIZE_AT);
        if (sectionEnd > end) end = sectionEnd;
    }
    return end < RVA_SPACE ? static_cast<uint32_t>(end) : UINT32_MAX;
}

// ---- Keys ------------------------------------------------------------------

DirectoryKey NumberKey(uint16_t number)
{
    return {nullptr, 0, number};
}

DirectoryKey TextKey(const uint16_t* text, uint32_t length)
{
    return {text, length, 0};
}

bool ParseResourceNumber(const char* text, NumberRule rule, uint16_t& number)
{
    // The ANSI parse compares signed characters: bytes of 0x80 and up are
    // blanks to it.
    const auto blank = [rule](char c) {
        const unsigned char byte = static_cast<unsigned char>(c);
        return byte && (byte <= ' ' || (rule == NumberRule::Ansi && byte >= 0x80));
    };
    while (blank(*text)) ++text;
    const bool minus = *text == '-';
    if (*text == '+' || *text == '-') ++text;
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<uint32_t>(*text - '0');
    if (minus) value = 0 - value;
    if (value > 0xFFFF) return false;
    number = static_cast<uint16_t>(value);
    return true;
}

// ---- The directory's readers -----------------------------------------------

namespace {

constexpr uint32_t DIRECTORY_NAMED_COUNT_AT = 12;
constexpr uint32_t DIRECTORY_NUMBERED_COUNT_AT = 14;
constexpr uint32_t DIRECTORY_ENTRY_SIZE = 8;
constexpr uint32_t ENTRY_POINTS_AT = 4;
constexpr uint32_t DATA_ENTRY_SIZE = 16;  // IMAGE_RESOURCE_DATA_ENTRY
constexpr uint32_t DATA_SIZE_AT = 4;
constexpr uint32_t NAME_LENGTH_SIZE = 2;
constexpr uint32_t CHARACTER_SIZE = 2;

const uint8_t* ResourceArea(const ImageHeaders& headers)
{
    return headers.view.base + headers.resourceRva;
}

}  // namespace

bool ReadDirectory(const ImageHeaders& headers, uint32_t offset, ResourceDirectory& directory)
{
    if (!Inside(headers.resourceSize, offset, DIRECTORY_SIZE)) return false;
    const uint8_t* header = ResourceArea(headers) + offset;
    const uint32_t named = Word(header + DIRECTORY_NAMED_COUNT_AT);
    const uint32_t numbered = Word(header + DIRECTORY_NUMBERED_COUNT_AT);
    const uint64_t entries = static_cast<uint64_t>(offset) + DIRECTORY_SIZE;
    if (!Inside(headers.resourceSize, entries, (static_cast<uint64_t>(named) + numbered) * DIRECTORY_ENTRY_SIZE))
        return false;
    directory = {static_cast<uint32_t>(entries), named, numbered};
    return true;
}

DirectoryEntry EntryAt(const ImageHeaders& headers, const ResourceDirectory& directory, uint32_t index)
{
    const uint8_t* entry =
        ResourceArea(headers) + directory.entries + static_cast<uint64_t>(index) * DIRECTORY_ENTRY_SIZE;
    return {Dword(entry), Dword(entry + ENTRY_POINTS_AT)};
}

bool ReadName(const ImageHeaders& headers, uint32_t at, const uint8_t*& text, uint32_t& length)
{
    if (!Inside(headers.resourceSize, at, NAME_LENGTH_SIZE)) return false;
    length = Word(ResourceArea(headers) + at);
    const uint64_t characters = static_cast<uint64_t>(at) + NAME_LENGTH_SIZE;
    if (!Inside(headers.resourceSize, characters, static_cast<uint64_t>(length) * CHARACTER_SIZE)) return false;
    text = ResourceArea(headers) + characters;
    return true;
}

bool ReadDataEntry(const ImageHeaders& headers, uint32_t at, ResourceLocation& location)
{
    if (!Inside(headers.resourceSize, at, DATA_ENTRY_SIZE)) return false;
    const uint8_t* entry = ResourceArea(headers) + at;
    const uint32_t rva = Dword(entry);
    const uint32_t size = Dword(entry + DATA_SIZE_AT);
    if (!ImageRangeReadable(headers, rva, size)) return false;
    location = {rva, size};
    return true;
}

// ---- The search ------------------------------------------------------------

namespace {

// How the system orders the name it looks for against a name of the
// directory: as wcsncmp over the directory name's length, a shorter one
// of equal characters ordered after.
int CompareName(const DirectoryKey& key, const uint8_t* name, uint32_t length)
{
    for (uint32_t i = 0; i < length; ++i) {
        const int wanted = i < key.length ? key.text[i] : 0;
        const int found = Word(name + static_cast<uint64_t>(i) * CHARACTER_SIZE);
        if (wanted != found) return wanted - found;
        if (!wanted) break;
    }
    return key.length == length ? 0 : 1;
}

// WrongKind: the key's entry leads to data where a directory is wanted,
// or the other way round.
enum class Search { Found, Missing, WrongKind, Malformed };

ResourceLookup Missing(Search search, ResourceLookup missing)
{
    return search == Search::Missing ? missing : ResourceLookup::Malformed;
}

// The entry for `key` in a directory, searched as the system searches it:
// a binary search over the named or the numbered entries. Gives its
// target's offset, or WrongKind for an entry of the other kind than
// `wantDirectory`.
Search FindEntry(const ImageHeaders& headers, const ResourceDirectory& directory, const DirectoryKey& key,
                 bool wantDirectory, uint32_t& target)
{
    // At most 2 x 65535 entries: the indexes fit 32 bits.
    int32_t low = key.text ? 0 : static_cast<int32_t>(directory.named);
    int32_t high = static_cast<int32_t>(key.text ? directory.named : directory.named + directory.numbered) - 1;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        const DirectoryEntry entry = EntryAt(headers, directory, static_cast<uint32_t>(middle));
        int order = 0;
        if (key.text) {
            const uint8_t* text = nullptr;
            uint32_t length = 0;
            if (!ReadName(headers, entry.name & ENTRY_OFFSET_MASK, text, length)) return Search::Malformed;
            order = CompareName(key, text, length);
        } else {
            order = static_cast<int>(key.number) - static_cast<int>(entry.name & ENTRY_NUMBER_MASK);
        }
        if (!order) {
            if (((entry.pointsTo & ENTRY_IS_DIRECTORY) != 0) != wantDirectory) return Search::WrongKind;
            target = entry.pointsTo & ENTRY_OFFSET_MASK;
            return Search::Found;
        }
        if (order < 0) high = middle - 1;
        else low = middle + 1;
    }
    return Search::Missing;
}

}  // namespace

ResourceLookup FindSubdirectory(const ImageHeaders& headers, const DirectoryKey& key, ResourceLookup missing,
                                uint32_t& offset)
{
    ResourceDirectory directory;
    if (!ReadDirectory(headers, offset, directory)) return ResourceLookup::Malformed;
    const Search search = FindEntry(headers, directory, key, true, offset);
    return search == Search::Found ? ResourceLookup::Found : Missing(search, missing);
}

namespace {

// The language level: the first of `languages` the directory has as data,
// else its first entry that is data. As the system, an entry that leads to
// a directory is passed over for the next language.
Search FindLanguage(const ImageHeaders& headers, uint32_t offset, const uint16_t* languages, uint32_t languageCount,
                    uint32_t& target)
{
    ResourceDirectory directory;
    if (!ReadDirectory(headers, offset, directory)) return Search::Malformed;
    for (uint32_t i = 0; i < languageCount; ++i) {
        const Search search = FindEntry(headers, directory, NumberKey(languages[i]), false, target);
        if (search == Search::Found || search == Search::Malformed) return search;
    }
    const uint32_t count = directory.named + directory.numbered;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t pointsTo = EntryAt(headers, directory, i).pointsTo;
        if (!(pointsTo & ENTRY_IS_DIRECTORY)) {
            target = pointsTo;
            return Search::Found;
        }
    }
    return Search::Missing;
}

}  // namespace

ResourceLookup FindResourceData(const ImageHeaders& headers, const DirectoryKey& type, const DirectoryKey& name,
                                const uint16_t* languages, uint32_t languageCount, ResourceLocation& location)
{
    uint32_t offset = 0;
    ResourceLookup lookup = FindSubdirectory(headers, type, ResourceLookup::TypeMissing, offset);
    if (lookup != ResourceLookup::Found) return lookup;
    lookup = FindSubdirectory(headers, name, ResourceLookup::NameMissing, offset);
    if (lookup != ResourceLookup::Found) return lookup;
    const Search search = FindLanguage(headers, offset, languages, languageCount, offset);
    if (search != Search::Found) return Missing(search, ResourceLookup::LanguageMissing);
    if (!ReadDataEntry(headers, offset, location)) return ResourceLookup::Malformed;
    return ResourceLookup::Found;
}

}  // namespace vantrel
