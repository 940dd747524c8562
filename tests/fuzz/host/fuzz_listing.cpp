// Fuzz target: the listing of a whole image (input as for fuzz_image: 8
// bytes naming one more unreadable range, then the image at its RVAs).
// Every type is listed, then the names of the first types and the
// languages of their first names, each found again by what the listing
// gave. Promised: every name and every language's bytes lie inside the
// input and inside what may be read, no level lists more entries than a
// directory can declare, a listing of the same level gives the same
// entries again, a visitor that stops at once has seen the first of them,
// and what keys the listing does not hold (a name cut short, a type number
// not listed) still list lies inside. (Those may list something: a lookup
// by number reads the low word of an entry that the listing gives as a
// name, as the system's does.)
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "reslib/resource_listing.h"
#include "tests/fuzz/host/promises.h"

namespace {

// How far the target goes down: types and names it lists further.
constexpr size_t LEVELS_FOLLOWED = 8;

struct Listed {
    std::vector<vantrel::ListedEntry> entries;
};

bool Collect(void* context, const vantrel::ListedEntry& entry)
{
    static_cast<Listed*>(context)->entries.push_back(entry);
    return true;
}

bool CollectFirst(void* context, const vantrel::ListedEntry& entry)
{
    Collect(context, entry);
    return false;
}

bool SameEntry(const vantrel::ListedEntry& a, const vantrel::ListedEntry& b)
{
    return a.text == b.text && a.length == b.length && (a.text || a.number == b.number) &&
           a.data.rva == b.data.rva && a.data.size == b.data.size;
}

// A visitor that ends the listing at its first entry: it saw that entry
// and the count says one.
void PromiseFirst(const Listed& all, const Listed& first, uint32_t count, const char* level)
{
    if (all.entries.empty()) return;
    PROMISE(count == 1 && first.entries.size() == 1, "%s: stopped at the first entry, %u counted, %zu visited",
            level, count, first.entries.size());
    PROMISE(SameEntry(all.entries[0], first.entries[0]), "%s: the first entry differs when the visitor stops",
            level);
}

void PromiseEntries(const host_checks::PoisonedImage& image, const vantrel::ImageHeaders& headers,
                    const Listed& listed, bool languages)
{
    PROMISE(listed.entries.size() <= vantrel::MAX_LISTED_ENTRIES, "%zu entries listed in one level",
            listed.entries.size());
    for (const vantrel::ListedEntry& entry : listed.entries) {
        if (entry.text) {
            const uint64_t rva = static_cast<uint64_t>(entry.text - headers.view.base);
            host_checks::PromiseHandedOn(image, rva, 2ull * entry.length, "a name");
            host_checks::PromiseHandedOn(image, rva - 2, 2, "a name's length");
        }
        if (languages) {
            PROMISE(!entry.text, "a language by name");
            if (entry.data.size) host_checks::PromiseHandedOn(image, entry.data.rva, entry.data.size, "a language's bytes");
        }
    }
}

// The key that finds an entry again: its number, or its characters.
struct Key {
    std::vector<uint16_t> text;
    vantrel::DirectoryKey key;
};

Key KeyOf(const vantrel::ListedEntry& entry)
{
    Key key;
    if (!entry.text) {
        key.key = vantrel::NumberKey(entry.number);
        return key;
    }
    key.text.resize(entry.length);
    for (uint32_t i = 0; i < entry.length; ++i)
        key.text[i] = static_cast<uint16_t>(entry.text[2 * i] | entry.text[2 * i + 1] << 8);
    key.key = vantrel::TextKey(key.text.data(), entry.length);
    return key;
}

bool Holds(const Listed& listed, const vantrel::DirectoryKey& key)
{
    for (const vantrel::ListedEntry& entry : listed.entries) {
        if (!key.text && !entry.text && entry.number == key.number) return true;
        if (key.text && entry.text && entry.length == key.length) {
            bool same = true;
            for (uint32_t i = 0; i < key.length && same; ++i)
                same = static_cast<uint16_t>(entry.text[2 * i] | entry.text[2 * i + 1] << 8) == key.text[i];
            if (same) return true;
        }
    }
    return false;
}

// Keys the listing does not hold: the type numbers up to the animated
// ones that are not among the types, and each name cut by its last
// character when the names do not hold the shorter one.
constexpr uint16_t LAST_TYPE_TRIED = 24;

void AbsentKeyPromises(const host_checks::PoisonedImage& image, const vantrel::ImageHeaders& headers,
                       const Listed& types)
{
    for (uint16_t number = 1; number <= LAST_TYPE_TRIED; ++number) {
        if (Holds(types, vantrel::NumberKey(number))) continue;
        Listed names;
        uint32_t count = 0;
        vantrel::ListNames(headers, vantrel::NumberKey(number), Collect, &names, count);
        PROMISE(count == names.entries.size(), "%u names counted, %zu visited", count, names.entries.size());
        PromiseEntries(image, headers, names, false);
        Listed languages;
        vantrel::ListLanguages(headers, vantrel::NumberKey(number), vantrel::NumberKey(1), Collect, &languages,
                               count);
        PROMISE(count == languages.entries.size(), "%u languages counted, %zu visited", count,
                languages.entries.size());
        PromiseEntries(image, headers, languages, true);
    }
}

void ShortNamePromises(const host_checks::PoisonedImage& image, const vantrel::ImageHeaders& headers,
                       const vantrel::DirectoryKey& type, const Listed& names, const Key& name)
{
    if (!name.key.text || name.key.length == 0) return;
    const vantrel::DirectoryKey shorter = vantrel::TextKey(name.text.data(), name.key.length - 1);
    if (Holds(names, shorter)) return;
    Listed languages;
    uint32_t count = 0;
    vantrel::ListLanguages(headers, type, shorter, Collect, &languages, count);
    PROMISE(count == languages.entries.size(), "%u languages counted, %zu visited", count, languages.entries.size());
    PromiseEntries(image, headers, languages, true);
}

void ListingPromises(const host_checks::PoisonedImage& image)
{
    vantrel::ImageHeaders headers{};
    if (!vantrel::OpenImage(image.View(), headers)) return;
    Listed types;
    uint32_t count = 0;
    vantrel::ListTypes(headers, Collect, &types, count);
    PROMISE(count == types.entries.size(), "%u types counted, %zu visited", count, types.entries.size());
    PromiseEntries(image, headers, types, false);
    Listed again;
    vantrel::ListTypes(headers, Collect, &again, count);
    PROMISE(again.entries.size() == types.entries.size(), "the types listed %zu, then %zu", types.entries.size(),
            again.entries.size());
    Listed first;
    vantrel::ListTypes(headers, CollectFirst, &first, count);
    PromiseFirst(types, first, count, "types");
    AbsentKeyPromises(image, headers, types);
    for (size_t t = 0; t < types.entries.size() && t < LEVELS_FOLLOWED; ++t) {
        const Key type = KeyOf(types.entries[t]);
        Listed names;
        vantrel::ListNames(headers, type.key, Collect, &names, count);
        PROMISE(count == names.entries.size(), "%u names counted, %zu visited", count, names.entries.size());
        PromiseEntries(image, headers, names, false);
        Listed firstName;
        vantrel::ListNames(headers, type.key, CollectFirst, &firstName, count);
        PromiseFirst(names, firstName, count, "names");
        for (size_t n = 0; n < names.entries.size() && n < LEVELS_FOLLOWED; ++n) {
            const Key name = KeyOf(names.entries[n]);
            ShortNamePromises(image, headers, type.key, names, name);
            Listed languages;
            vantrel::ListLanguages(headers, type.key, name.key, Collect, &languages, count);
            PROMISE(count == languages.entries.size(), "%u languages counted, %zu visited", count,
                    languages.entries.size());
            PromiseEntries(image, headers, languages, true);
            Listed firstLanguage;
            vantrel::ListLanguages(headers, type.key, name.key, CollectFirst, &firstLanguage, count);
            PromiseFirst(languages, firstLanguage, count, "languages");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return host_checks::FuzzPoisonedImage(data, size,
                                          [](const host_checks::PoisonedImage& image) { ListingPromises(image); });
}
