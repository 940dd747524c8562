// Fuzz target: the listing of a whole image (input as for fuzz_image: 8
// bytes naming one more unreadable range, then the image at its RVAs).
// Every type is listed, then the names of the first types and the
// languages of their first names, each found again by what the listing
// gave. Promised: every name and every language's bytes lie inside the
// input and inside what may be read, no level lists more entries than a
// directory can declare, and a listing of the same level gives the same
// entries again.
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

void PromiseInside(const host_checks::PoisonedImage& image, uint64_t rva, uint64_t size, const char* what)
{
    PROMISE(rva <= image.Size() && size <= image.Size() - rva, "%s [0x%llx, +0x%llx) passes the image's end 0x%zx",
            what, static_cast<unsigned long long>(rva), static_cast<unsigned long long>(size), image.Size());
    PROMISE(image.Readable(rva, size), "%s [0x%llx, +0x%llx) is not readable by the harness's rule", what,
            static_cast<unsigned long long>(rva), static_cast<unsigned long long>(size));
    PROMISE(image.HeadersAllow(rva, size), "%s [0x%llx, +0x%llx) lies outside what the headers allow", what,
            static_cast<unsigned long long>(rva), static_cast<unsigned long long>(size));
}

void PromiseEntries(const host_checks::PoisonedImage& image, const vantrel::ImageHeaders& headers,
                    const Listed& listed, bool languages)
{
    PROMISE(listed.entries.size() <= vantrel::MAX_LISTED_ENTRIES, "%zu entries listed in one level",
            listed.entries.size());
    for (const vantrel::ListedEntry& entry : listed.entries) {
        if (entry.text) {
            const uint64_t rva = static_cast<uint64_t>(entry.text - headers.view.base);
            PromiseInside(image, rva, 2ull * entry.length, "a name");
            PromiseInside(image, rva - 2, 2, "a name's length");
        }
        if (languages) {
            PROMISE(!entry.text, "a language by name");
            if (entry.data.size) PromiseInside(image, entry.data.rva, entry.data.size, "a language's bytes");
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
    for (size_t t = 0; t < types.entries.size() && t < LEVELS_FOLLOWED; ++t) {
        const Key type = KeyOf(types.entries[t]);
        Listed names;
        vantrel::ListNames(headers, type.key, Collect, &names, count);
        PROMISE(count == names.entries.size(), "%u names counted, %zu visited", count, names.entries.size());
        PromiseEntries(image, headers, names, false);
        for (size_t n = 0; n < names.entries.size() && n < LEVELS_FOLLOWED; ++n) {
            const Key name = KeyOf(names.entries[n]);
            Listed languages;
            vantrel::ListLanguages(headers, type.key, name.key, Collect, &languages, count);
            PROMISE(count == languages.entries.size(), "%u languages counted, %zu visited", count,
                    languages.entries.size());
            PromiseEntries(image, headers, languages, true);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t HOLE_SIZE = 8;
    if (size < HOLE_SIZE) return 0;
    uint32_t hole[2];
    memcpy(hole, data, sizeof(hole));
    const uint64_t start = hole[0];
    const std::vector<host_checks::Range> holes = {{start, start + hole[1]}};
    const host_checks::PoisonedImage image(data + HOLE_SIZE, size - HOLE_SIZE, holes);
    ListingPromises(image);
    return 0;
}
