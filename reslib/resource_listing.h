// What a file's resource directory holds, listed as pure code over the
// image view with the directory's own readers (image_directory.h): the
// types, the names of one type, the languages of one name, each level
// in the order of its entries, as the system's EnumResource*A calls give
// them.
//
// A damaged directory gives a defined, bounded listing: only bytes inside
// the directory area that OpenImage found readable are read, each level
// lists at most the entries its directory declares (and those lie inside
// the area), an entry of the wrong kind for its level is left out (a type
// or a name must lead to a directory, a language be a number and lead to
// a data entry), and so is a name whose characters or a language whose
// bytes lie outside. There is no recursion: a directory that points back
// at itself is listed once.
#pragma once

#include <stdint.h>

#include "reslib/image_directory.h"

namespace vantrel {

// One entry: a number (text null) or a name, its `length` UTF-16
// characters (little-endian, not NUL-ended, not aligned) where they lie in
// the view; for a language, where its bytes lie (tested readable).
struct ListedEntry {
    const uint8_t* text;
    uint32_t length;
    uint16_t number;
    ResourceLocation data;
};

// Called for each entry; false ends the listing.
typedef bool (*ListedVisit)(void* context, const ListedEntry& entry);

// The most entries one directory may declare: 65535 named and 65535
// numbered.
constexpr uint32_t MAX_LISTED_ENTRIES = 2 * 0xFFFF;

// Each gives Found and the entries visited in `count`, else why there is
// no level to list (TypeMissing, NameMissing, or Malformed for a path that
// fails the checks); `count` is then 0. The type and name are found as
// FindResourceData finds them.
ResourceLookup ListTypes(const ImageHeaders& headers, ListedVisit visit, void* context, uint32_t& count);
ResourceLookup ListNames(const ImageHeaders& headers, const DirectoryKey& type, ListedVisit visit, void* context,
                         uint32_t& count);
ResourceLookup ListLanguages(const ImageHeaders& headers, const DirectoryKey& type, const DirectoryKey& name,
                             ListedVisit visit, void* context, uint32_t& count);

}  // namespace vantrel
