#include "reslib/resource_listing.h"

namespace vantrel {

namespace {

constexpr uint32_t DIRECTORY_SIZE = 16;  // IMAGE_RESOURCE_DIRECTORY
constexpr uint32_t DIRECTORY_NAMED_COUNT_AT = 12;
constexpr uint32_t DIRECTORY_NUMBERED_COUNT_AT = 14;
constexpr uint32_t DIRECTORY_ENTRY_SIZE = 8;
constexpr uint32_t ENTRY_POINTS_AT = 4;
constexpr uint32_t ENTRY_IS_DIRECTORY = 0x80000000;
constexpr uint32_t ENTRY_IS_NAME = 0x80000000;
constexpr uint32_t ENTRY_OFFSET_MASK = 0x7FFFFFFF;
constexpr uint32_t ENTRY_NUMBER_MASK = 0xFFFF;
constexpr uint32_t DATA_ENTRY_SIZE = 16;  // IMAGE_RESOURCE_DATA_ENTRY
constexpr uint32_t DATA_SIZE_AT = 4;
constexpr uint32_t NAME_LENGTH_SIZE = 2;
constexpr uint32_t CHARACTER_SIZE = 2;

bool Inside(uint64_t size, uint64_t offset, uint64_t length)
{
    return offset <= size && length <= size - offset;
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

// The directory area, which OpenImage found readable as a whole: every
// read here is of bytes inside it.
const uint8_t* Area(const ImageHeaders& headers)
{
    return headers.view.base + headers.resourceRva;
}

struct Directory {
    uint32_t entries;  // offset of the first entry in the area
    uint32_t named;
    uint32_t numbered;
};

// A directory whose header and every declared entry lie inside the area.
bool ReadDirectory(const ImageHeaders& headers, uint32_t offset, Directory& directory)
{
    if (!Inside(headers.resourceSize, offset, DIRECTORY_SIZE)) return false;
    const uint8_t* header = Area(headers) + offset;
    const uint32_t named = Word(header + DIRECTORY_NAMED_COUNT_AT);
    const uint32_t numbered = Word(header + DIRECTORY_NUMBERED_COUNT_AT);
    const uint64_t entries = static_cast<uint64_t>(offset) + DIRECTORY_SIZE;
    if (!Inside(headers.resourceSize, entries, (static_cast<uint64_t>(named) + numbered) * DIRECTORY_ENTRY_SIZE))
        return false;
    directory = {static_cast<uint32_t>(entries), named, numbered};
    return true;
}

// A name's characters inside the area, or false.
bool ReadName(const ImageHeaders& headers, uint32_t at, const uint8_t*& text, uint32_t& length)
{
    if (!Inside(headers.resourceSize, at, NAME_LENGTH_SIZE)) return false;
    length = Word(Area(headers) + at);
    const uint64_t characters = static_cast<uint64_t>(at) + NAME_LENGTH_SIZE;
    if (!Inside(headers.resourceSize, characters, static_cast<uint64_t>(length) * CHARACTER_SIZE)) return false;
    text = Area(headers) + characters;
    return true;
}

// The order of the key against a directory name, as the system orders it
// (wcsncmp over the directory name's length, a shorter key after).
int CompareName(const ResourceKey& key, const uint8_t* name, uint32_t length)
{
    for (uint32_t i = 0; i < length; ++i) {
        const int wanted = i < key.length ? key.text[i] : 0;
        const int found = Word(name + static_cast<uint64_t>(i) * CHARACTER_SIZE);
        if (wanted != found) return wanted - found;
        if (!wanted) break;
    }
    return key.length == length ? 0 : 1;
}

enum class Search { Found, Missing, Malformed };

// The subdirectory of `key`, searched as the system searches it: a binary
// search over the named or the numbered entries.
Search FindSubdirectory(const ImageHeaders& headers, uint32_t offset, const ResourceKey& key, uint32_t& target)
{
    Directory directory;
    if (!ReadDirectory(headers, offset, directory)) return Search::Malformed;
    const uint8_t* area = Area(headers);
    int32_t low = key.text ? 0 : static_cast<int32_t>(directory.named);
    int32_t high = static_cast<int32_t>(key.text ? directory.named : directory.named + directory.numbered) - 1;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        const uint8_t* entry = area + directory.entries + static_cast<uint64_t>(middle) * DIRECTORY_ENTRY_SIZE;
        const uint32_t name = Dword(entry);
        const uint32_t pointsTo = Dword(entry + ENTRY_POINTS_AT);
        int order = 0;
        if (key.text) {
            const uint8_t* text = nullptr;
            uint32_t length = 0;
            if (!ReadName(headers, name & ENTRY_OFFSET_MASK, text, length)) return Search::Malformed;
            order = CompareName(key, text, length);
        } else {
            order = static_cast<int>(key.number) - static_cast<int>(name & ENTRY_NUMBER_MASK);
        }
        if (!order) {
            if (!(pointsTo & ENTRY_IS_DIRECTORY)) return Search::Malformed;
            target = pointsTo & ENTRY_OFFSET_MASK;
            return Search::Found;
        }
        if (order < 0) high = middle - 1;
        else low = middle + 1;
    }
    return Search::Missing;
}

ResourceLookup Missing(Search search, ResourceLookup missing)
{
    return search == Search::Missing ? missing : ResourceLookup::Malformed;
}

// Every entry of one directory, in order, that is of the level's kind and
// lies inside the area: at most the entries the directory declares.
ResourceLookup ListLevel(const ImageHeaders& headers, uint32_t offset, bool languages, ListedVisit visit,
                         void* context, uint32_t& count)
{
    Directory directory;
    if (!ReadDirectory(headers, offset, directory)) return ResourceLookup::Malformed;
    const uint8_t* area = Area(headers);
    const uint32_t entries = directory.named + directory.numbered;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* entry = area + directory.entries + static_cast<uint64_t>(i) * DIRECTORY_ENTRY_SIZE;
        const uint32_t name = Dword(entry);
        const uint32_t pointsTo = Dword(entry + ENTRY_POINTS_AT);
        ListedEntry listed = {nullptr, 0, 0, {0, 0}};
        if (((pointsTo & ENTRY_IS_DIRECTORY) != 0) == languages) continue;
        // A language is a number; the system would take a name's offset for one.
        if (languages && (name & ENTRY_IS_NAME)) continue;
        if (languages) {
            // A language names its data entry, whose bytes must be there.
            const uint32_t at = pointsTo;
            if (!Inside(headers.resourceSize, at, DATA_ENTRY_SIZE)) continue;
            const uint32_t rva = Dword(area + at);
            const uint32_t size = Dword(area + at + DATA_SIZE_AT);
            if (!ImageRangeReadable(headers, rva, size)) continue;
            listed.data = {rva, size};
        } else if (!Inside(headers.resourceSize, pointsTo & ENTRY_OFFSET_MASK, DIRECTORY_SIZE)) {
            continue;
        }
        if (name & ENTRY_IS_NAME) {
            if (!ReadName(headers, name & ENTRY_OFFSET_MASK, listed.text, listed.length)) continue;
        } else {
            listed.number = static_cast<uint16_t>(name & ENTRY_NUMBER_MASK);
        }
        ++count;
        if (!visit(context, listed)) break;
    }
    return ResourceLookup::Found;
}

}  // namespace

ResourceLookup ListTypes(const ImageHeaders& headers, ListedVisit visit, void* context, uint32_t& count)
{
    count = 0;
    return ListLevel(headers, 0, false, visit, context, count);
}

ResourceLookup ListNames(const ImageHeaders& headers, const ResourceKey& type, ListedVisit visit, void* context,
                         uint32_t& count)
{
    count = 0;
    uint32_t offset = 0;
    const Search search = FindSubdirectory(headers, 0, type, offset);
    if (search != Search::Found) return Missing(search, ResourceLookup::TypeMissing);
    return ListLevel(headers, offset, false, visit, context, count);
}

ResourceLookup ListLanguages(const ImageHeaders& headers, const ResourceKey& type, const ResourceKey& name,
                             ListedVisit visit, void* context, uint32_t& count)
{
    count = 0;
    uint32_t offset = 0;
    Search search = FindSubdirectory(headers, 0, type, offset);
    if (search != Search::Found) return Missing(search, ResourceLookup::TypeMissing);
    search = FindSubdirectory(headers, offset, name, offset);
    if (search != Search::Found) return Missing(search, ResourceLookup::NameMissing);
    return ListLevel(headers, offset, true, visit, context, count);
}

}  // namespace vantrel
