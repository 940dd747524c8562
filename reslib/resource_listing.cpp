#include "reslib/resource_listing.h"

#include "reslib/byte_reads.h"

namespace vantrel {

namespace {

// Every entry of one directory, in order, that is of the level's kind and
// lies inside the area: at most the entries the directory declares.
ResourceLookup ListLevel(const ImageHeaders& headers, uint32_t offset, bool languages, ListedVisit visit,
                         void* context, uint32_t& count)
{
    ResourceDirectory directory;
    if (!ReadDirectory(headers, offset, directory)) return ResourceLookup::Malformed;
    const uint32_t entries = directory.named + directory.numbered;
    for (uint32_t i = 0; i < entries; ++i) {
        const DirectoryEntry entry = EntryAt(headers, directory, i);
        const uint32_t name = entry.name;
        const uint32_t pointsTo = entry.pointsTo;
        ListedEntry listed = {nullptr, 0, 0, {0, 0}};
        if (((pointsTo & ENTRY_IS_DIRECTORY) != 0) == languages) continue;
        // A language is a number; the system would take a name's offset for one.
        if (languages && (name & ENTRY_IS_NAME)) continue;
        if (languages) {
            // A language names its data entry, whose bytes must be there.
            if (!ReadDataEntry(headers, pointsTo, listed.data)) continue;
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

ResourceLookup ListNames(const ImageHeaders& headers, const DirectoryKey& type, ListedVisit visit, void* context,
                         uint32_t& count)
{
    count = 0;
    uint32_t offset = 0;
    const ResourceLookup lookup = FindSubdirectory(headers, type, ResourceLookup::TypeMissing, offset);
    if (lookup != ResourceLookup::Found) return lookup;
    return ListLevel(headers, offset, false, visit, context, count);
}

ResourceLookup ListLanguages(const ImageHeaders& headers, const DirectoryKey& type, const DirectoryKey& name,
                             ListedVisit visit, void* context, uint32_t& count)
{
    count = 0;
    uint32_t offset = 0;
    ResourceLookup lookup = FindSubdirectory(headers, type, ResourceLookup::TypeMissing, offset);
    if (lookup != ResourceLookup::Found) return lookup;
    lookup = FindSubdirectory(headers, name, ResourceLookup::NameMissing, offset);
    if (lookup != ResourceLookup::Found) return lookup;
    return ListLevel(headers, offset, true, visit, context, count);
}

}  // namespace vantrel
