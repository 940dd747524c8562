#include "tests/fuzz/mutator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tests/support/format_facts.h"

namespace {

constexpr uint32_t HIGH_BIT = 0x80000000u;
constexpr uint32_t GROUP_HEADER_SIZE = 6;
constexpr uint32_t GROUP_ENTRY_SIZE = 14;
constexpr uint32_t CURSOR_HOTSPOT_SIZE = 4;
constexpr int MAX_MUTATIONS = 3;
constexpr uint32_t INFO_HEADER_SIZE = 40;
constexpr uint32_t CORE_HEADER_SIZE = 12;
// Sections a file may have beside its resource section (96 in all).
constexpr uint32_t MAX_EXTRA_SECTIONS = 95;
constexpr uint32_t PAGE = 0x1000;

// splitmix64: small, fast, and the same on every platform.
struct Random {
    uint64_t state;
    // The state moves on by one fixed step per call, so a draw added or removed in a mutation
    // shifts the later values of its stream and changes what a recorded index stands for.
    uint64_t Next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. For n == 0 it gives 0 without using up a draw, so callers need no guard
    // against a division by zero.
    uint32_t Below(uint32_t n) { return n ? static_cast<uint32_t>(Next() % n) : 0; }
    bool Chance(uint32_t percent) { return Below(100) < percent; }
    // The list must not be empty: Below(0) gives 0, and items[0] would then be read out of bounds.
    // Callers test for emptiness first or rely on LoadSeedFile.
    template <typename T>
    const T& Pick(const std::vector<T>& items) { return items[Below(static_cast<uint32_t>(items.size()))]; }
};

// Gives each stream of an index its own generator. Stream 0 decides the seed file and the number
// of changes, stream k + 1 builds change k, so one change can be left out without altering the
// others.
Random RandomFor(uint64_t campaignSeed, uint64_t index, uint64_t stream)
{
    // The products are formed before the XORs. The + 1 keeps index 0 from dropping out of the mix.
    Random r{campaignSeed * 0x2545F4914F6CDD1Dull ^ (index + 1) * 0x9E3779B97F4A7C15ull ^ stream * 0xD6E8FEB86659FD93ull};
    // The first output is thrown away; SeedOf and MutationCount both start from the state after
    // it.
    r.Next();
    return r;
}

std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", value);
    return text;
}

std::string KeyText(const ResourceId& key)
{
    return key.text.empty() ? std::to_string(key.number) : key.text;
}

std::string LeafText(const LeafInfo& leaf)
{
    return "type " + KeyText(leaf.type) + " name " + KeyText(leaf.name) + " language " + std::to_string(leaf.language);
}

// One change being built: its patches, cut, text and the calls it reaches.
struct Change {
    std::vector<Patch> patches;
    // The largest value means no cut, so MutantSubset can take the minimum over its changes
    // without a separate flag.
    uint64_t cut = UINT64_MAX;
    // Set together with relayout, which has no meaning while this is false.
    bool relaid = false;
    SectionPlan relayout;
    std::string text;
    // May name a call more than once, since Focus appends without looking for duplicates.
    std::vector<LoaderCall> focus;
};

// What a mutation works with during one attempt of MakeChange. It holds references, so the seed,
// generator and change must outlive it. Reads go to the seed's bytes and don't see patches already
// recorded, neither those of this change nor those of an earlier one.
struct Context {
    const SeedFile& seed;
    Random& rng;
    Change& change;

    const std::vector<uint8_t>& file() const { return seed.bytes; }
    const PeLayout& layout() const { return seed.layout; }

    // Copies the bytes, so callers may pass local arrays. Nothing is written to the file here, and
    // the range isn't checked; MutantBytes drops what lies past the end.
    void Put(uint32_t offset, const uint8_t* bytes, size_t size)
    {
        change.patches.push_back({offset, std::vector<uint8_t>(bytes, bytes + size)});
    }
    void Put16(uint32_t offset, uint16_t value)
    {
        // Split by hand, low byte first, so the result doesn't depend on the byte order of the
        // host.
        const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
        Put(offset, b, 2);
    }
    void Put32(uint32_t offset, uint32_t value)
    {
        const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        Put(offset, b, 4);
    }
    // A field changed to `value`, described with its old value.
    // A change that leaves the field as it was is no change: the value
    // then moves by one.
    void Set32(uint32_t offset, uint32_t value, const std::string& what)
    {
        // At 0xFFFFFFFF the step wraps to 0, which still differs from the old value.
        if (value == ReadU32(file(), offset)) ++value;
        // Replaces the whole text of the change. A mutation that records several patches therefore
        // uses Put, Put16 or Put32 and writes its text itself.
        change.text = what + " " + Hex(ReadU32(file(), offset)) + " -> " + Hex(value);
        Put32(offset, value);
    }
    void Set16(uint32_t offset, uint16_t value, const std::string& what)
    {
        if (value == ReadU16(file(), offset)) ++value;
        change.text = what + " " + Hex(ReadU16(file(), offset)) + " -> " + Hex(value);
        Put16(offset, value);
    }
    // Notes the loader calls that lead to the changed resource. A mutation may call this before it
    // knows whether it will succeed, because MakeChange drops the whole change when it fails.
    void Focus(const LeafInfo& leaf)
    {
        for (const LoaderCall& call : CallsOfLeaf(layout(), file(), leaf)) change.focus.push_back(call);
    }

    uint32_t SizeOfImage() const { return ReadU32(file(), layout().sizeOfImageOffset); }
    const SectionInfo* ResourceSection() const
    {
        // A negative index means that no section holds the resources, and callers must then handle
        // nullptr.
        return layout().resourceSection >= 0 ? &layout().sections[layout().resourceSection] : nullptr;
    }

    // Values that make an offset or size wrong in the ways files go wrong:
    // at or past the end of the image, of the section or of the file, at
    // other structures, off by a little, the extremes, or random.
    uint32_t BadOffset(uint32_t old, uint32_t sectionRva, uint32_t sectionSize)
    {
        const uint32_t image = SizeOfImage();
        switch (rng.Below(14)) {
        case 0: return 0;
        case 1: return 0xFFFFFFFFu;
        case 2: return 0x7FFFFFFFu;
        case 3: return HIGH_BIT;
        case 4: return image + rng.Below(0x10000);
        // One of the last 16 addresses inside the image, so that data of more than a few bytes
        // starts within and ends outside. With an image of 0x5000 this is 0x4FF0 to 0x4FFF.
        case 5: return image - 1 - rng.Below(16);
        case 6: return sectionRva + sectionSize - rng.Below(8);
        case 7: return sectionRva + sectionSize + rng.Below(0x2000);
        case 8: return old + 1 + rng.Below(64);
        case 9: return old - 1 - rng.Below(64);
        case 10: return old ^ (1u << rng.Below(32));
        case 11: return rng.Below(0x1000);  // the headers
        case 12: {
            // Points into another resource's data, up to 7 bytes past its start. Needs a non-empty
            // leaf list, which LoadSeedFile guarantees.
            const LeafInfo& other = rng.Pick(layout().leaves);
            return other.dataRva + rng.Below(8);
        }
        default: return static_cast<uint32_t>(rng.Next());
        }
    }
    uint32_t BadSize(uint32_t old)
    {
        switch (rng.Below(10)) {
        case 0: return 0;
        case 1: return 1 + rng.Below(8);
        case 2: return old / 2;
        // Stays between 0 and old - 1 without wrapping: for old = 5 the draw is 0 to 4, which
        // gives 4 down to 0.
        case 3: return old ? old - 1 - rng.Below(std::min<uint32_t>(old, 16)) : 0;
        case 4: return old + 1 + rng.Below(0x1000);
        case 5: return 0xFFFFFFFFu - rng.Below(16);
        case 6: return HIGH_BIT;
        case 7: return old ^ (0xFFu << (8 * rng.Below(4)));
        // The random shift spreads the values over all magnitudes; unshifted random numbers would
        // nearly all be huge.
        case 8: return static_cast<uint32_t>(rng.Next()) >> rng.Below(32);
        default: return static_cast<uint32_t>(rng.Next());
        }
    }
};

using Mutation = bool (*)(Context&);

// Draws one leaf whose type is a number on the list; an empty list admits any numbered type. Types
// given by name are skipped. With withData, so are leaves whose data has no place in the file
// (dataOffset 0), since there is nothing to patch. Returns nullptr when none fits; otherwise the
// pointer leads into the seed's layout.
const LeafInfo* PickLeaf(Context& c, std::initializer_list<uint32_t> types, bool withData)
{
    std::vector<const LeafInfo*> found;
    for (const LeafInfo& leaf : c.layout().leaves) {
        // Skipping named types matters beyond choice: the callers compare and print type.number.
        if (!leaf.type.text.empty() || (withData && !leaf.dataOffset)) continue;
        if (types.size() == 0 || std::find(types.begin(), types.end(), leaf.type.number) != types.end())
            found.push_back(&leaf);
    }
    return found.empty() ? nullptr : c.rng.Pick(found);
}

bool MutateDirectoryCount(Context& c)
{
    if (c.layout().directories.empty()) return false;
    const DirectoryInfo& dir = c.rng.Pick(c.layout().directories);
    // The directory header is 16 bytes long and ends in two 16-bit counts, named entries at 12 and
    // id entries at 14.
    const uint32_t field = dir.offset + (c.rng.Chance(50) ? 12 : 14);
    const uint16_t old = ReadU16(c.file(), field);
    uint16_t value;
    switch (c.rng.Below(5)) {
    case 0: value = static_cast<uint16_t>(old + 1 + c.rng.Below(4)); break;
    case 1: value = 0xFFFF; break;
    // Slightly more than double: 3 entries become 7, so the reader takes the bytes behind the real
    // entries for further ones.
    case 2: value = static_cast<uint16_t>(old * 2 + 1); break;
    case 3: value = 0; break;
    default: value = static_cast<uint16_t>(c.rng.Next()); break;
    }
    c.Set16(field, value, "directory at " + Hex(dir.offset) + " level " + std::to_string(dir.level) +
                              (field == dir.offset + 12 ? ": named entries" : ": id entries"));
    return true;
}

bool MutateDirectoryEntry(Context& c)
{
    if (c.layout().entries.empty()) return false;
    const EntryInfo& entry = c.rng.Pick(c.layout().entries);
    const std::string where = "directory entry at " + Hex(entry.offset) + " level " + std::to_string(entry.level);
    const uint32_t root = c.layout().resourceRoot;
    const SectionInfo* section = c.ResourceSection();
    // Offsets in the tree count from the resource root, so values near this size point to about
    // the end of the section's raw data.
    const uint32_t sectionSize = section ? section->rawSize : 0;
    // Just the entries that belong to a leaf can name the calls they affect; for the others focus
    // stays empty.
    if (entry.leaf >= 0) c.Focus(c.layout().leaves[entry.leaf]);
    if (c.rng.Chance(30)) {
        // The name or id: a name offset out of place, or a number changed.
        const uint32_t old = ReadU32(c.file(), entry.offset);
        uint32_t value;
        switch (c.rng.Below(4)) {
        // Flipping the bit turns an id into a name offset and a name offset into an id.
        case 0: value = old ^ HIGH_BIT; break;
        case 1: value = HIGH_BIT | (sectionSize - c.rng.Below(4)); break;
        case 2: value = HIGH_BIT | static_cast<uint32_t>(c.rng.Next()); break;
        // A name offset moves on by 1 to 32 bytes and so lands inside or behind its string; an id
        // goes up by one.
        default: value = (old & HIGH_BIT) ? old + 1 + c.rng.Below(32) : (old & 0xFFFF) + 1; break;
        }
        c.Set32(entry.offset, value, where + ": name");
        return true;
    }
    const uint32_t old = ReadU32(c.file(), entry.offset + 4);
    uint32_t value;
    switch (c.rng.Below(7)) {
    // The high bit with offset 0 means a subdirectory at the root itself.
    case 0: value = HIGH_BIT;  // back to the root: a loop
        break;
    case 1: {
        // To the directory that holds this entry, or one above it: a loop.
        uint32_t holder = 0;
        // A directory's entries follow its header, so the nearest header before the entry is taken
        // as its holder. With the root at 0x400, headers at 0x400 and 0x430 and the entry at
        // 0x448, holder is 0x430 and the new value 0x80000030.
        for (const DirectoryInfo& d : c.layout().directories)
            if (d.offset < entry.offset && d.offset > holder) holder = d.offset;
        value = HIGH_BIT | (holder - root);
        break;
    }
    case 2: value = old ^ HIGH_BIT; break;  // directory read as data, or data as directory
    case 3: value = (old & HIGH_BIT) | (sectionSize - c.rng.Below(24)); break;
    case 4: value = (old & HIGH_BIT) | (sectionSize + c.rng.Below(0x10000)); break;
    // Steps of 2 up to 16 bytes, which keep an even offset even but miss the structure it pointed
    // to.
    case 5: value = old + 2 + 2 * c.rng.Below(8); break;
    default: value = static_cast<uint32_t>(c.rng.Next()); break;
    }
    c.Set32(entry.offset + 4, value, where + ": offset");
    return true;
}

bool MutateDataEntry(Context& c)
{
    // Leaves without data in the file are welcome here, since the patch goes to the data entry and
    // not to the data.
    const LeafInfo* leaf = PickLeaf(c, {}, false);
    if (!leaf) return false;
    c.Focus(*leaf);
    const SectionInfo* section = c.ResourceSection();
    const uint32_t sectionRva = section ? section->virtualAddress : 0;
    // The larger of both sizes is taken, so that the values made from it lie at the far end of the
    // section whichever of the two is bigger.
    const uint32_t sectionSize = section ? std::max(section->virtualSize, section->rawSize) : 0;
    if (c.rng.Chance(60))
        c.Set32(leaf->entryOffset, c.BadOffset(leaf->dataRva, sectionRva, sectionSize),
                "data entry of " + LeafText(*leaf) + ": OffsetToData");
    else
        c.Set32(leaf->entryOffset + 4, c.BadSize(leaf->dataSize), "data entry of " + LeafText(*leaf) + ": Size");
    return true;
}

bool MutateGroup(Context& c)
{
    const LeafInfo* leaf = PickLeaf(c, {TYPE_GROUP_ICON, TYPE_GROUP_CURSOR}, true);
    // Without a whole header the count at offset 4 would lie outside the resource.
    if (!leaf || leaf->dataSize < GROUP_HEADER_SIZE) return false;
    c.Focus(*leaf);
    const uint32_t at = leaf->dataOffset;
    const std::string where = "group of " + LeafText(*leaf);
    // Limits the declared count to the entries that fit, so that the entry picked below lies
    // inside the resource. With 34 bytes and a declared count of 5, (34 - 6) / 14 gives 2.
    const uint32_t count = std::min<uint32_t>(ReadU16(c.file(), at + 4), (leaf->dataSize - GROUP_HEADER_SIZE) / GROUP_ENTRY_SIZE);
    // With no usable entry, the header is the only thing left to change.
    if (count == 0 || c.rng.Chance(25)) {
        const uint32_t field = c.rng.Chance(75) ? at + 4 : at + 2;
        uint16_t value;
        switch (c.rng.Below(4)) {
        case 0: value = static_cast<uint16_t>(count + 1 + c.rng.Below(4)); break;
        case 1: value = 0xFFFF; break;
        case 2: value = 0; break;
        default: value = static_cast<uint16_t>(c.rng.Next()); break;
        }
        c.Set16(field, value, where + (field == at + 4 ? ": count" : ": type"));
        return true;
    }
    const uint32_t entry = at + GROUP_HEADER_SIZE + c.rng.Below(count) * GROUP_ENTRY_SIZE;
    const std::string e = where + " entry at " + Hex(entry);
    switch (c.rng.Below(6)) {
    case 0: {
        uint8_t b = c.rng.Chance(50) ? 0 : static_cast<uint8_t>(c.rng.Next());
        // Set16 and Set32 make sure of a change for their fields, but these two bytes go through
        // Put, so the same is done by hand. If just one byte differs, that is change enough.
        if (c.file()[entry] == b && c.file()[entry + 1] == b) b ^= 0x10;
        c.change.text = e + ": width and height -> " + std::to_string(b);
        const uint8_t both[2] = {b, b};
        c.Put(entry, both, 2);
        break;
    }
    case 1: c.Set16(entry + 4, static_cast<uint16_t>(c.rng.Chance(50) ? c.rng.Below(3) : c.rng.Next()), e + ": planes"); break;
    case 2: {
        static const uint16_t BITS[] = {0, 1, 2, 3, 4, 8, 16, 24, 32, 64, 0xFFFF};
        c.Set16(entry + 6, BITS[c.rng.Below(11)], e + ": bit count");
        break;
    }
    case 3: c.Set32(entry + 8, c.BadSize(ReadU32(c.file(), entry + 8)), e + ": bytes in resource"); break;
    case 4: {
        const uint16_t old = ReadU16(c.file(), entry + 12);
        const uint16_t value = c.rng.Chance(30) ? 0 : c.rng.Chance(50) ? static_cast<uint16_t>(old + 1) : static_cast<uint16_t>(c.rng.Next());
        c.Set16(entry + 12, value, e + ": image id");
        break;
    }
    default: c.Set32(entry + 8, static_cast<uint32_t>(c.rng.Next()), e + ": bytes in resource"); break;
    }
    return true;
}

bool MutatePictureHeader(Context& c)
{
    const LeafInfo* leaf = PickLeaf(c, {TYPE_ICON, TYPE_CURSOR, TYPE_BITMAP}, true);
    if (!leaf) return false;
    c.Focus(*leaf);
    // A cursor image starts with its hotspot, two 16-bit coordinates, and the picture header
    // follows it.
    const uint32_t at = leaf->dataOffset + (leaf->type.number == TYPE_CURSOR ? CURSOR_HOTSPOT_SIZE : 0);
    // The fields patched below reach up to offset 36 of the header, so a shorter resource is
    // turned down.
    if (at + 40 > leaf->dataOffset + leaf->dataSize) return false;
    const std::string where = "picture of " + LeafText(*leaf);
    if (ReadU32(c.file(), at) == 0x474E5089u) {  // "\x89PNG": width, height or a chunk length
        // After the 8-byte signature come the first chunk's length (8), its name (12), the width
        // (16) and the height (20). PNG stores these high byte first while the helpers work low
        // byte first, so a width of 256 shows up as 0x00010000 in the text.
        static const uint32_t FIELDS[] = {8, 16, 20};
        const uint32_t field = at + FIELDS[c.rng.Below(3)];
        const uint32_t value = c.rng.Chance(50) ? 0 : static_cast<uint32_t>(c.rng.Next());
        c.Set32(field, value, where + ": PNG field at " + Hex(field - at));
        return true;
    }
    const int32_t width = static_cast<int32_t>(ReadU32(c.file(), at + 4));
    switch (c.rng.Below(9)) {
    case 0: {
        // Sizes of real header forms stand beside values one off from them and the extremes.
        static const uint32_t SIZES[] = {0, 1, 12, 16, 39, 41, 52, 56, 64, 108, 124, 0xFFFFFFFF};
        c.Set32(at, SIZES[c.rng.Below(12)], where + ": header size");
        break;
    }
    case 1:
    case 2: {
        static const uint32_t EXTENTS[] = {0, 1, 0xFFFFFFFF, 2, 0xFFFFFFFE, 0x7FFFFFFF, 0x80000000,
                                           0x10000, 0x8000, 65535, 0x40000000, 3};
        const bool height = c.rng.Chance(50);
        uint32_t value = EXTENTS[c.rng.Below(12)];
        // A multiple of the real width, from 1 to 1000 times, put into either side.
        if (c.rng.Chance(20)) value = static_cast<uint32_t>(width) * (1 + c.rng.Below(1000));
        c.Set32(at + (height ? 8 : 4), value, where + (height ? ": height" : ": width"));
        break;
    }
    case 3: c.Set16(at + 12, static_cast<uint16_t>(c.rng.Chance(50) ? c.rng.Below(3) : c.rng.Next()), where + ": planes"); break;
    case 4: {
        static const uint16_t BITS[] = {0, 1, 2, 3, 4, 5, 8, 15, 16, 24, 32, 48, 64, 0xFFFF};
        c.Set16(at + 14, BITS[c.rng.Below(14)], where + ": bit count");
        break;
    }
    case 5: c.Set32(at + 16, c.rng.Chance(80) ? c.rng.Below(8) : static_cast<uint32_t>(c.rng.Next()), where + ": compression"); break;
    case 6: c.Set32(at + 20, c.BadSize(ReadU32(c.file(), at + 20)), where + ": image size"); break;
    case 7: {
        static const uint32_t COLOURS[] = {0, 1, 2, 16, 255, 256, 257, 0x10000, 0x40000000, 0xFFFFFFFF};
        c.Set32(at + 32, COLOURS[c.rng.Below(10)], where + ": colours used");
        break;
    }
    default: {
        // Bits cut short: the resource ends right after its header.
        c.Set32(leaf->entryOffset + 4, 40 + c.rng.Below(64), "data entry of " + LeafText(*leaf) + ": Size");
        break;
    }
    }
    return true;
}

// Where the items of a menu template lie, walked as the system walks them.
struct MenuItemInfo {
    uint32_t flags;       // offset of the flags field
    uint32_t textEnd;     // offset of the text's NUL
    bool extended;
};

// Appends the items of one menu level and, by recursion, those of its popups. The position is
// passed by reference, so after a nested level the caller goes on behind the popup's last item. A
// level ends at an item with MENU_END, at the end of the data, or at the limits on depth and
// number of items, which keep a broken template from running on.
void WalkMenu(const std::vector<uint8_t>& file, uint32_t& at, uint32_t end, bool extended, int depth,
              std::vector<MenuItemInfo>& items)
{
    while (at + 4 <= end && depth < 16 && items.size() < 4096) {
        MenuItemInfo item{0, 0, extended};
        uint16_t flags;
        if (extended) {
            // An extended item starts with type, state and id, four bytes each, so its flags are
            // at 12 and its text at 14.
            item.flags = at + 12;
            flags = ReadU16(file, at + 12);
            at += 14;
        } else {
            item.flags = at;
            flags = ReadU16(file, at);
            // A standard popup has no id, so its text follows the two bytes of flags directly; a
            // plain item has two bytes of id between them.
            at += (flags & MENU_POPUP) ? 2 : 4;
        }
        while (at + 2 <= end && ReadU16(file, at)) at += 2;
        item.textEnd = at;
        at += 2;
        items.push_back(item);
        if (extended) {
            // Extended items start on 4-byte boundaries, and the help id of a popup comes after
            // this padding.
            at = (at + 3) & ~3u;
            if (flags & MENUEX_POPUP) {
                at += 4;  // help id
                WalkMenu(file, at, end, true, depth + 1, items);
            }
        } else if (flags & MENU_POPUP) {
            WalkMenu(file, at, end, false, depth + 1, items);
        }
        // Tested after the nested level, because a popup that is the last of its own level still
        // has children to walk.
        if (flags & MENU_END) return;
    }
}

bool MutateMenu(Context& c)
{
    const LeafInfo* leaf = PickLeaf(c, {TYPE_MENU}, true);
    if (!leaf || leaf->dataSize < 4) return false;
    c.Focus(*leaf);
    const uint32_t start = leaf->dataOffset;
    // Added in 64 bits, so that a large dataSize can't wrap round and put the end before the
    // start.
    const uint32_t end = std::min<uint64_t>(uint64_t{start} + leaf->dataSize, c.file().size());
    const bool extended = ReadU16(c.file(), start) == 1;
    const std::string where = "menu of " + LeafText(*leaf);
    std::vector<MenuItemInfo> items;
    // The first word is 1 for the extended form, whose second word counts from behind itself to
    // the first item: a value of 4 puts it at start + 8.
    uint32_t at = extended ? start + 4 + ReadU16(c.file(), start + 2) : start + 4;
    WalkMenu(c.file(), at, end, extended, 0, items);
    const uint32_t choice = c.rng.Below(8);
    // Without items just the template header can be changed, so every other choice leads here too.
    if (choice == 0 || items.empty()) {
        static const uint16_t VERSIONS[] = {1, 1, 1, 0, 2, 0xFFFF};
        c.Set16(start, VERSIONS[c.rng.Below(6)], where + ": version");
        return true;
    }
    if (choice == 1) {
        c.Set16(start + 2, static_cast<uint16_t>(c.rng.Chance(50) ? 0xFFFF - c.rng.Below(8) : c.rng.Next()), where + ": header size");
        return true;
    }
    const MenuItemInfo& item = c.rng.Pick(items);
    const uint16_t flags = ReadU16(c.file(), item.flags);
    switch (choice) {
    case 2: c.Set16(item.flags, flags & ~MENU_END, where + ": item flags (end cleared)"); break;
    // The item now claims to open a popup without one being there, so the items behind it are read
    // as its children.
    case 3: c.Set16(item.flags, flags | (item.extended ? MENUEX_POPUP : MENU_POPUP), where + ": item flags (popup set)"); break;
    case 4: c.Set16(item.flags, flags ^ (1u << c.rng.Below(16)), where + ": item flags"); break;
    case 5:
        c.change.text = where + ": text at " + Hex(item.textEnd) + " never ends";
        // The NUL becomes an 'A', and the text runs on into the bytes that follow.
        c.Put16(item.textEnd, 0x0041);
        break;
    case 6: {
        // Every end flag cleared: the template runs on past its end.
        for (const MenuItemInfo& i : items) c.Put16(i.flags, ReadU16(c.file(), i.flags) & ~MENU_END);
        c.change.text = where + ": every end flag cleared";
        break;
    }
    default: {
        // From one item on, popups that open popups: nesting as deep as the
        // resource is long.
        std::vector<uint8_t> fill;
        // p moves along the flags fields. An extended entry starts 12 bytes before its flags and
        // is 20 long, so it ends at p + 8, which the test keeps within the data. A standard one
        // takes 6 bytes: with 20 left, p is 0, 6 and 12 from the item, which gives three popups.
        for (uint32_t p = item.flags; p + 8 <= end; p += extended ? 20 : 6) {
            if (extended) {
                const uint8_t ex[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, MENUEX_POPUP, 0, 'A', 0, 0, 0, 0, 0};
                fill.insert(fill.end(), ex, ex + sizeof(ex));
            } else {
                const uint8_t st[] = {MENU_POPUP, 0, 'A', 0, 0, 0};
                fill.insert(fill.end(), st, st + sizeof(st));
            }
        }
        if (fill.empty()) return false;
        // The patch must start at the beginning of the item, which in the extended form lies
        // before its flags.
        const uint32_t from = extended ? item.flags - 12 : item.flags;
        c.change.text = where + ": popups nested from " + Hex(from) + " to the end";
        c.Put(from, fill.data(), fill.size());
        break;
    }
    }
    return true;
}

bool MutateStringBlock(Context& c)
{
    const LeafInfo* leaf = PickLeaf(c, {TYPE_STRING}, true);
    if (!leaf) return false;
    c.Focus(*leaf);
    // Offsets of the length words, found by stepping from string to string; a block holds up to 16
    // strings without terminators, so one wrong length displaces all that follow.
    std::vector<uint32_t> lengths;
    uint32_t at = leaf->dataOffset;
    const uint32_t end = leaf->dataOffset + leaf->dataSize;
    for (int i = 0; i < 16 && at + 2 <= end; ++i) {
        lengths.push_back(at);
        at += 2 + 2 * ReadU16(c.file(), at);
    }
    if (lengths.empty()) return false;
    const uint32_t field = c.rng.Pick(lengths);
    const uint16_t old = ReadU16(c.file(), field);
    // Characters that fit between the length word and the end of the block. With the word 10 bytes
    // before the end, room is (10 - 2) / 2 = 4, and case 1 then claims 5 to 20 characters.
    const uint32_t room = (end > field + 2) ? (end - field - 2) / 2 : 0;
    uint16_t value;
    switch (c.rng.Below(5)) {
    case 0: value = 0xFFFF; break;
    case 1: value = static_cast<uint16_t>(room + 1 + c.rng.Below(16)); break;
    case 2: value = static_cast<uint16_t>(old + 1 + c.rng.Below(8)); break;
    case 3: value = 0x8000; break;
    default: value = static_cast<uint16_t>(c.rng.Next()); break;
    }
    c.Set16(field, value, "string block of " + LeafText(*leaf) + ": length at " + Hex(field));
    return true;
}

// Damages sizes and addresses in the section table and the headers. The resource section is
// preferred, and a quarter of the time any section may be drawn. All patches go to header fields;
// the sections' contents stay as they are.
bool MutateSectionHeader(Context& c)
{
    if (c.layout().sections.empty()) return false;
    const SectionInfo* section = c.ResourceSection();
    if (!section || c.rng.Chance(25)) section = &c.rng.Pick(c.layout().sections);
    const std::string where = "section header at " + Hex(section->headerOffset);
    const uint32_t choice = c.rng.Below(9);
    // Makes a wrong size out of a right one. Most forms shrink it, but the changed byte can raise
    // it as well, and the last form adds up to 1 MiB.
    auto cut = [&](uint32_t old) {
        switch (c.rng.Below(5)) {
        case 0: {
            // One byte of the field changed.
            const uint32_t shift = 8 * c.rng.Below(4);
            return (old & ~(0xFFu << shift)) | ((c.rng.Below(256)) << shift);
        }
        case 1: return old / 2;
        case 2: return old / (2 + c.rng.Below(64));
        case 3: return c.rng.Below(0x200);
        default: return old + 1 + c.rng.Below(0x100000);
        }
    };
    switch (choice) {
    case 0:
    case 1: c.Set32(section->headerOffset + 8, cut(section->virtualSize), where + ": VirtualSize"); break;
    case 2:
    case 3: c.Set32(section->headerOffset + 16, cut(section->rawSize), where + ": SizeOfRawData"); break;
    case 4: {
        static const int32_t MOVES[] = {0x200, -0x200, 0x1000, -0x1000, 2, -2};
        uint32_t value = section->rawPointer + MOVES[c.rng.Below(6)];
        // Replaces the small move by a position at or behind the end of the file.
        if (c.rng.Chance(25)) value = static_cast<uint32_t>(c.file().size()) + c.rng.Below(0x1000);
        c.Set32(section->headerOffset + 20, value, where + ": PointerToRawData");
        break;
    }
    case 5: c.Set32(section->headerOffset + 12, section->virtualAddress + (c.rng.Chance(50) ? 0x1000 : -0x1000), where + ": VirtualAddress"); break;
    case 6: c.Set32(c.layout().sizeOfImageOffset, cut(c.SizeOfImage()), "optional header: SizeOfImage"); break;
    case 7:
        // Without a directory slot for resources there is no field to patch, and MakeChange draws
        // again.
        if (!c.layout().resourceDirectoryOffset) return false;
        if (c.rng.Chance(50))
            c.Set32(c.layout().resourceDirectoryOffset, c.layout().resourceRva + (c.rng.Chance(50) ? 2 + 2 * c.rng.Below(16) : c.rng.Below(0x100000)),
                    "data directory 2: VirtualAddress");
        else
            c.Set32(c.layout().resourceDirectoryOffset + 4, cut(ReadU32(c.file(), c.layout().resourceDirectoryOffset + 4)), "data directory 2: Size");
        break;
    default: {
        // The signature takes 4 bytes and the machine field 2, so the section count is at 6.
        const uint32_t field = c.layout().ntOffset + 6;
        const uint16_t old = ReadU16(c.file(), field);
        c.Set16(field, static_cast<uint16_t>(c.rng.Chance(50) ? old - 1 : old + 1 + c.rng.Below(4)), "file header: NumberOfSections");
        break;
    }
    }
    return true;
}

// The sections themselves: their access, where they lie, how much of the
// file they claim, how many there are.
bool MutateSections(Context& c)
{
    if (c.layout().sections.empty()) return false;
    const SectionInfo* resources = c.ResourceSection();
    const SectionInfo* section = resources && c.rng.Chance(40) ? resources : &c.rng.Pick(c.layout().sections);
    const std::string where = "section header at " + Hex(section->headerOffset);
    switch (c.rng.Below(6)) {
    case 0: {
        // Access taken away (the view then has pages without access), or
        // a form the system maps otherwise.
        static const uint32_t FLAGS[] = {0, SECTION_INITIALIZED_DATA, SECTION_EXECUTE, SECTION_WRITE,
                                         SECTION_EXECUTE | SECTION_WRITE, SECTION_READ};
        // The three access bits are cleared first, so that the drawn combination replaces the old
        // access instead of adding to it.
        uint32_t value = section->characteristics & ~(SECTION_READ | SECTION_WRITE | SECTION_EXECUTE);
        value |= FLAGS[c.rng.Below(6)];
        if (c.rng.Chance(20)) value = section->characteristics ^ (1u << c.rng.Below(32));
        c.Set32(section->headerOffset + 36, value, where + ": Characteristics");
        break;
    }
    case 1: {
        // Overlapping another section, or the headers.
        const SectionInfo& other = c.rng.Pick(c.layout().sections);
        // The drawn section may be this very one. Its address then moves on by a page or, if the
        // value is unchanged, by the one that Set32 adds.
        const uint32_t value = c.rng.Chance(30) ? 0 : other.virtualAddress + PAGE * c.rng.Below(2);
        c.Set32(section->headerOffset + 12, value, where + ": VirtualAddress (overlapping)");
        break;
    }
    case 2:
        // Reaching into the next section.
        c.Set32(section->headerOffset + 8, section->virtualSize + PAGE * (1 + c.rng.Below(4)), where + ": VirtualSize (overlapping)");
        break;
    case 3: {
        // Raw data beyond the end of the file.
        const uint32_t size = static_cast<uint32_t>(c.file().size());
        // The subtraction needs the raw data to start inside the file. For a file of 0x3000 bytes
        // and a start at 0x2000, the size is at least 0x1001, one byte too many.
        if (c.rng.Chance(50) && section->rawPointer < size)
            c.Set32(section->headerOffset + 16, size - section->rawPointer + 1 + c.rng.Below(0x10000), where + ": SizeOfRawData (past the file)");
        else
            c.Set32(section->headerOffset + 20, size + c.rng.Below(0x10000), where + ": PointerToRawData (past the file)");
        break;
    }
    default: {
        // Laid out anew: small sections with gaps before the resources (a
        // view of many regions), one without access, or pages in the file.
        if (!resources) return false;
        SectionPlan plan;
        const uint32_t kind = c.rng.Below(3);
        if (kind == 0) {
            const uint32_t count = 1 + c.rng.Below(MAX_EXTRA_SECTIONS);
            for (uint32_t i = 0; i < count; ++i) {
                static const uint32_t ACCESS[] = {SECTION_READ, SECTION_READ | SECTION_WRITE, SECTION_EXECUTE | SECTION_READ, 0};
                plan.extras.push_back({SECTION_INITIALIZED_DATA | ACCESS[c.rng.Below(4)], 0x200, PAGE * c.rng.Below(3)});
            }
            c.change.text = "laid out anew behind " + std::to_string(count) + " small sections with gaps";
        } else if (kind == 1) {
            plan.extras.push_back({SECTION_INITIALIZED_DATA, PAGE * (1 + c.rng.Below(4)), 0});
            c.change.text = "laid out anew behind a section without access";
        } else {
            plan.fileAlignment = PAGE;
            c.change.text = "laid out anew with sections aligned to pages in the file";
        }
        c.change.relaid = true;
        c.change.relayout = plan;
        break;
    }
    }
    return true;
}

// The header of a picture resource as the mutations below read it.
struct DibHeader {
    uint32_t at;  // file offset of the header
    uint32_t size;
    int32_t width;
    int32_t height;
    uint32_t bitCount;
    uint32_t compression;
    uint32_t colours;  // entries of the colour table
};

// Reads the header and tells whether the picture is in the plain form the valid mutations can
// rewrite: a 40-byte header, no compression, both sides positive. Pictures with a negative height,
// stored top row first, are refused. On false, h may be filled in part and must not be used.
bool ReadDibHeader(const Context& c, const LeafInfo& leaf, DibHeader& h)
{
    h.at = leaf.dataOffset + (leaf.type.number == TYPE_CURSOR ? CURSOR_HOTSPOT_SIZE : 0);
    // Computed in 64 bits, because a large offset plus size could wrap and let a short resource
    // through.
    if (uint64_t{h.at} + INFO_HEADER_SIZE > uint64_t{leaf.dataOffset} + leaf.dataSize) return false;
    h.size = ReadU32(c.file(), h.at);
    h.width = static_cast<int32_t>(ReadU32(c.file(), h.at + 4));
    h.height = static_cast<int32_t>(ReadU32(c.file(), h.at + 8));
    h.bitCount = ReadU16(c.file(), h.at + 14);
    h.compression = ReadU32(c.file(), h.at + 16);
    const uint32_t used = ReadU32(c.file(), h.at + 32);
    // Zero colours used means the full table up to 8 bits per pixel (256 entries at 8 bits) and no
    // table above that.
    h.colours = used ? used : (h.bitCount <= 8 ? 1u << h.bitCount : 0);
    return h.size == INFO_HEADER_SIZE && h.compression == 0 && h.width > 0 && h.height > 0;
}

// Valid, in a rare form: a picture's 40-byte header made the 12-byte one
// (16-bit sides, colours of three bytes), the bits behind it unchanged.
bool MutateToCoreHeader(Context& c)
{
    const LeafInfo* leaf = PickLeaf(c, {TYPE_ICON, TYPE_CURSOR, TYPE_BITMAP}, true);
    DibHeader h{};
    if (!leaf || !ReadDibHeader(c, *leaf, h)) return false;
    // The 12-byte header has no field for the number of colours, so its reader assumes a full
    // table. A shortened one would displace the bits.
    const bool fullTable = h.bitCount <= 8 ? h.colours == (1u << h.bitCount) : h.colours == 0;
    if (h.width > 0xFFFF || h.height > 0xFFFF || !fullTable ||
        (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 24))
        return false;
    // Colours take four bytes in the old form, so a 4-bit picture has its bits at 40 + 4 * 16 =
    // 104 from the header.
    const uint32_t oldBits = h.at + INFO_HEADER_SIZE + 4 * h.colours;
    const uint32_t end = leaf->dataOffset + leaf->dataSize;
    if (oldBits > end || end > c.file().size()) return false;
    c.Focus(*leaf);
    std::vector<uint8_t> core;
    auto u16 = [&core](uint32_t v) { core.push_back(static_cast<uint8_t>(v)); core.push_back(static_cast<uint8_t>(v >> 8)); };
    // Two words written low byte first form the 32-bit header size.
    u16(CORE_HEADER_SIZE);
    u16(0);
    u16(static_cast<uint32_t>(h.width));
    u16(static_cast<uint32_t>(h.height));
    u16(1);
    u16(h.bitCount);
    // Copies blue, green and red and leaves out the fourth byte, which the old header form doesn't
    // have.
    for (uint32_t i = 0; i < h.colours; ++i)
        for (uint32_t b = 0; b < 3; ++b) core.push_back(c.file()[h.at + INFO_HEADER_SIZE + 4 * i + b]);
    core.insert(core.end(), c.file().begin() + oldBits, c.file().begin() + end);
    // The new form is shorter and fits in the old place: for a 4-bit picture, header and colours
    // shrink from 104 to 12 + 48 = 60 bytes. What is left over behind it stays in the file.
    c.Put(h.at, core.data(), core.size());
    // Size must shrink along with the picture; it includes the hotspot that precedes a cursor's
    // header.
    c.Put32(leaf->entryOffset + 4, static_cast<uint32_t>(h.at - leaf->dataOffset + core.size()));
    c.change.text = "picture of " + LeafText(*leaf) + ": a 12-byte header (valid)";
    return true;
}

// Valid, in a rare form: a bitmap as wide as its bits allow at one or two
// rows.
bool MutateWideBitmap(Context& c)
{
    const LeafInfo* leaf = PickLeaf(c, {TYPE_BITMAP}, true);
    DibHeader h{};
    if (!leaf || !ReadDibHeader(c, *leaf, h) || !h.bitCount) return false;
    // Rows are padded to whole 4-byte units: 10 pixels of 8 bits take (80 + 31) / 32 * 4 = 12
    // bytes.
    const uint64_t stride = (uint64_t{static_cast<uint32_t>(h.width)} * h.bitCount + 31) / 32 * 4;
    const uint64_t bits = stride * static_cast<uint32_t>(h.height);
    const uint32_t rows = 1 + c.rng.Below(2);
    // Reuses the amount of bits the picture already has. At 16 x 16 with 8 bits there are 256
    // bytes; two rows get 128 each, which makes 128 pixels. Dividing by 4 first rounds down to
    // whole 4-byte units, so the padded rows don't need more than there is.
    const uint64_t width = bits / rows / 4 * 32 / h.bitCount;
    // Without a gain in width the shape would not be a rare one, and a width above 0x7FFFFFFF
    // would turn negative in the header's signed field.
    if (width <= static_cast<uint32_t>(h.width) || width > 0x7FFFFFFF) return false;
    c.Focus(*leaf);
    c.Put32(h.at + 4, static_cast<uint32_t>(width));
    c.Put32(h.at + 8, rows);
    c.change.text = "bitmap " + LeafText(*leaf) + ": " + std::to_string(width) + " x " + std::to_string(rows) + " (valid)";
    return true;
}

// Valid, in a rare form: a string block that ends right after one of its
// entries.
bool MutateStringBlockEnd(Context& c)
{
    const LeafInfo* leaf = PickLeaf(c, {TYPE_STRING}, true);
    if (!leaf) return false;
    // Keeps 1 to 15 entries, so at least one of the 16 is left out.
    const uint32_t keep = 1 + c.rng.Below(STRINGS_PER_BLOCK - 1);
    uint64_t at = leaf->dataOffset;
    // An entry takes its length word and two bytes per character, and an empty one just the word.
    // Lengths of 2, 0 and 5 with keep = 3 give 6 + 2 + 12 = 20 bytes.
    for (uint32_t i = 0; i < keep; ++i) at += 2 + 2ull * ReadU16(c.file(), static_cast<uint32_t>(at));
    // Equality is turned down as well: the new Size has to be smaller than the old one, or nothing
    // would be cut off and Set32 would move the value by one.
    if (at >= uint64_t{leaf->dataOffset} + leaf->dataSize) return false;
    c.Focus(*leaf);
    c.Set32(leaf->entryOffset + 4, static_cast<uint32_t>(at - leaf->dataOffset),
            "string block of " + LeafText(*leaf) + ": ends after entry " + std::to_string(keep - 1) + " (valid), Size");
    return true;
}

// Valid, in a rare form: a menu rewritten in its own bytes as popups
// nested as deep as they fit, or as many items at one level as fit.
bool MutateMenuShape(Context& c)
{
    const LeafInfo* leaf = PickLeaf(c, {TYPE_MENU}, true);
    if (!leaf || uint64_t{leaf->dataOffset} + leaf->dataSize > c.file().size()) return false;
    constexpr uint32_t POPUP_SIZE = 6;  // flags, "M", NUL
    constexpr uint32_t ITEM_SIZE = 8;   // flags, id, "M", NUL
    if (leaf->dataSize < 4 + ITEM_SIZE) return false;
    const bool deep = c.rng.Chance(50);
    // What remains after the 4-byte template header and the closing item. With 40 bytes of data,
    // room is 28, enough for 4 popups or 3 plain items.
    const uint32_t room = leaf->dataSize - 4 - ITEM_SIZE;
    const uint32_t count = deep ? room / POPUP_SIZE : room / ITEM_SIZE;
    std::vector<uint8_t> menu;
    auto u16 = [&menu](uint32_t v) { menu.push_back(static_cast<uint8_t>(v)); menu.push_back(static_cast<uint8_t>(v >> 8)); };
    u16(0);
    u16(0);
    for (uint32_t i = 0; i < count; ++i) {
        // A nested popup is the sole item of its level and so must carry the end flag itself. In
        // the flat form just the closing item ends the level.
        u16(deep ? MENU_POPUP | MENU_END : 0);
        if (!deep) u16(100 + i);
        u16('M');
        u16(0);
    }
    // The closing item ends the innermost popup or the single level; without it the walk would run
    // into the old bytes left behind the new menu.
    u16(MENU_END);
    u16(100 + count);
    u16('M');
    u16(0);
    c.Focus(*leaf);
    c.Put(leaf->dataOffset, menu.data(), menu.size());
    c.change.text = "menu of " + LeafText(*leaf) + ": " + std::to_string(count) +
                    (deep ? " popups nested, each ended (valid)" : " items and one more at one level (valid)");
    return true;
}

bool MutateBytes(Context& c)
{
    const SectionInfo* section = c.ResourceSection();
    uint32_t from = 0;
    uint32_t size = static_cast<uint32_t>(c.file().size());
    if (section && c.rng.Chance(80)) {
        from = section->rawPointer;
        // Limits the range to bytes the file really has. The inner min keeps the subtraction from
        // wrapping when the section starts behind the end; size is then 0 and the mutation fails.
        size = std::min<uint64_t>(section->rawSize, c.file().size() - std::min<uint64_t>(from, c.file().size()));
        // Most of a system file's resource section is picture bits; aim at
        // the directory and the small resources as often as at the rest.
        if (c.rng.Chance(50)) size = std::min<uint32_t>(size, 0x4000);
    }
    if (size == 0) return false;
    const uint32_t count = 1 + c.rng.Below(c.rng.Chance(70) ? 4 : 32);
    c.change.text = "bytes changed:";
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = from + c.rng.Below(size);
        uint8_t value = c.rng.Chance(50) ? static_cast<uint8_t>(c.file()[at] ^ (1u << c.rng.Below(8)))
                                         : static_cast<uint8_t>(c.rng.Next());
        // A random byte can hit the old value, and inverting it makes sure the patch differs from
        // the seed.
        if (value == c.file()[at]) value ^= 0xFF;
        c.Put(at, &value, 1);
        c.change.text += " " + Hex(at);
    }
    return true;
}

bool MutateCut(Context& c)
{
    const SectionInfo* section = c.ResourceSection();
    uint64_t at;
    if (section && c.rng.Chance(70) && section->rawSize)
        at = section->rawPointer + c.rng.Below(std::min<uint32_t>(section->rawSize, c.rng.Chance(50) ? 0x4000 : section->rawSize));
    else
        at = c.rng.Below(static_cast<uint32_t>(c.file().size()));
    // At least the last byte is lost, even if the section claims to reach past the end. Needs a
    // file that isn't empty, as LoadSeedFile ensures.
    at = std::min<uint64_t>(at, c.file().size() - 1);
    c.change.cut = at;
    c.change.text = "file cut to " + std::to_string(at) + " of " + std::to_string(c.file().size()) + " bytes";
    return true;
}

// A mutation returns false when the seed has nothing it can work on. Its weight is a share of the
// total and not a percentage.
struct WeightedMutation {
    Mutation mutation;
    uint32_t weight;
};
// The weights add up to 117. The order matters for repeatability too: MakeChange walks the list
// from the front, so moving, adding or reweighting a line gives old indices other mutants.
constexpr WeightedMutation MUTATIONS[] = {
    {MutateDirectoryCount, 6}, {MutateDirectoryEntry, 10}, {MutateDataEntry, 16}, {MutateGroup, 10},
    {MutatePictureHeader, 14}, {MutateMenu, 12}, {MutateStringBlock, 8}, {MutateSectionHeader, 10},
    {MutateSections, 8}, {MutateToCoreHeader, 3}, {MutateWideBitmap, 2}, {MutateStringBlockEnd, 2},
    {MutateMenuShape, 2}, {MutateBytes, 10}, {MutateCut, 4},
};

// Builds change k of an index from its own stream. Mutations that don't suit the seed are redrawn,
// up to 16 times; after that MutateBytes is used, whose result isn't tested, so the change could
// in principle be empty.
Change MakeChange(const SeedFile& seed, uint64_t campaignSeed, uint64_t index, uint64_t k)
{
    Random rng = RandomFor(campaignSeed, index, k + 1);
    uint32_t total = 0;
    for (const WeightedMutation& m : MUTATIONS) total += m.weight;
    for (int attempt = 0; attempt < 16; ++attempt) {
        // A fresh change per attempt discards the calls or text a failed mutation may have left.
        // The generator is not reset, or the same mutation would be drawn again.
        Change change;
        Context context{seed, rng, change};
        uint32_t pick = rng.Below(total);
        for (const WeightedMutation& m : MUTATIONS) {
            // Walks through the weights: a pick of 20 becomes 14 after the first, 4 after the
            // second, and 4 < 16 selects MutateDataEntry.
            if (pick < m.weight) {
                if (m.mutation(context)) return change;
                break;
            }
            pick -= m.weight;
        }
    }
    Change change;
    Context context{seed, rng, change};
    MutateBytes(context);
    return change;
}

size_t SeedOf(const std::vector<SeedFile>& seeds, uint64_t campaignSeed, uint64_t index)
{
    // The list of seeds must not be empty, as its size is the divisor. Its order and length also
    // decide which file an index gets.
    return static_cast<size_t>(RandomFor(campaignSeed, index, 0).Next() % seeds.size());
}

}  // namespace

// Reads and parses a seed, and returns false if it can't be read, has no valid layout or holds no
// resources. On false, seed may be partly filled and must not be passed to the functions below.
bool LoadSeedFile(const std::string& path, SeedFile& seed)
{
    if (!ReadWholeFile(path, seed.bytes)) return false;
    // For a path without a separator, find_last_of gives npos, and npos + 1 wraps to 0, so the
    // whole path becomes the label.
    seed.label = path.substr(path.find_last_of("\\/") + 1);
    seed.layout = ReadPeLayout(seed.bytes);
    seed.calls = CallsOfFile(seed.layout, seed.bytes);
    return seed.layout.valid && !seed.layout.leaves.empty();
}

// Gives 1 change for rolls 0 to 69, 2 for 70 to 89 and 3 for 90 to 99. It doesn't depend on the
// seeds.
size_t MutationCount(const std::vector<SeedFile>& seeds, uint64_t campaignSeed, uint64_t index)
{
    Random rng = RandomFor(campaignSeed, index, 0);
    // SeedOf uses this first draw of stream 0; skipping it keeps the number of changes from being
    // tied to the seed file.
    rng.Next();  // the seed choice
    const uint32_t roll = rng.Below(100);
    (void)seeds;
    return roll < 70 ? 1 : roll < 90 ? 2 : MAX_MUTATIONS;
}

// Builds the mutant from the changes marked in keep. As each has its own stream, keep = {true,
// false, true} yields the first and third exactly as they are in the full mutant, which allows a
// failing case to be reduced step by step.
Mutant MutantSubset(const std::vector<SeedFile>& seeds, uint64_t campaignSeed, uint64_t index,
                    const std::vector<bool>& keep)
{
    Mutant mutant;
    mutant.seed = SeedOf(seeds, campaignSeed, index);
    const SeedFile& seed = seeds[mutant.seed];
    mutant.length = seed.bytes.size();
    mutant.description = seed.label;
    for (size_t k = 0; k < keep.size(); ++k) {
        if (!keep[k]) continue;
        Change change = MakeChange(seed, campaignSeed, index, k);
        // Order is kept, since MutantBytes lets a later patch win where two overlap.
        for (Patch& p : change.patches) mutant.patches.push_back(std::move(p));
        // Of several cuts the shortest wins, and without one the length stays that of the seed.
        mutant.length = std::min<uint64_t>(mutant.length, change.cut);
        if (change.relaid) {
            mutant.relaid = true;
            // If two changes ask for a new layout, the later plan replaces the earlier one.
            mutant.relayout = change.relayout;
        }
        mutant.description += "\n  " + change.text;
        mutant.focus.insert(mutant.focus.end(), change.focus.begin(), change.focus.end());
    }
    return mutant;
}

Mutant Mutate(const std::vector<SeedFile>& seeds, uint64_t campaignSeed, uint64_t index)
{
    return MutantSubset(seeds, campaignSeed, index, std::vector<bool>(MutationCount(seeds, campaignSeed, index), true));
}

// Applies the record in a fixed order: patches, cut, new layout. Patch offsets refer to the seed's
// own layout, so they have to be written before sections move.
std::vector<uint8_t> MutantBytes(const SeedFile& seed, const Mutant& mutant)
{
    std::vector<uint8_t> bytes = seed.bytes;
    for (const Patch& p : mutant.patches) {
        for (size_t i = 0; i < p.bytes.size(); ++i)
            if (p.offset + i < bytes.size()) bytes[p.offset + i] = p.bytes[i];
    }
    // The min means that the file is shortened at most and not padded.
    bytes.resize(static_cast<size_t>(std::min<uint64_t>(mutant.length, bytes.size())));
    if (mutant.relaid) {
        std::vector<uint8_t> relaid = RelayoutFile(bytes, mutant.relayout);
        // An empty result means that no new layout could be made from the changed bytes; the
        // patched and cut file is then used as it is.
        if (!relaid.empty()) return relaid;
    }
    return bytes;
}
