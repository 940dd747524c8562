#include "tests/fuzz/host/test_images.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "tests/support/format_facts.h"

namespace host_checks {

namespace {

constexpr uint32_t DIRECTORY_SIZE = 16;
constexpr uint32_t ENTRY_SIZE = 8;
constexpr uint32_t DATA_ENTRY_SIZE = 16;
constexpr uint32_t IS_DIRECTORY = 0x80000000;
constexpr uint32_t NAME_IS_TEXT = 0x80000000;
constexpr uint32_t DOS_NT_OFFSET = 0x40;
constexpr uint32_t FILE_ALIGNMENT = 0x200;

uint32_t AlignUp(uint32_t value, uint32_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Names first, in the system's order, then numbers ascending.
bool KeyBefore(const TestKey& a, const TestKey& b)
{
    if (a.text.empty() != b.text.empty()) return !a.text.empty();
    if (!a.text.empty()) return a.text < b.text;
    return a.number < b.number;
}

bool SameKey(const TestKey& a, const TestKey& b)
{
    return a.text == b.text && a.number == b.number;
}

// One directory while the tree is laid out: its entries' keys and what
// each leads to (a directory index or a resource index).
struct PendingDirectory {
    std::vector<TestKey> keys;
    std::vector<int> children;  // directories, or resources at the language level
    bool leaves = false;
    uint32_t offset = 0;
};

}  // namespace

void Put16(Bytes& bytes, size_t at, uint32_t value)
{
    if (at + 2 > bytes.size()) throw std::out_of_range("Put16 past the bytes");
    bytes[at] = value & 0xFF;
    bytes[at + 1] = (value >> 8) & 0xFF;
}

void Put32(Bytes& bytes, size_t at, uint32_t value)
{
    Put16(bytes, at, value & 0xFFFF);
    Put16(bytes, at + 2, value >> 16);
}

uint32_t Get16(const Bytes& bytes, size_t at)
{
    if (at + 2 > bytes.size()) throw std::out_of_range("Get16 past the bytes");
    return bytes[at] | bytes[at + 1] << 8;
}

uint32_t Get32(const Bytes& bytes, size_t at)
{
    return Get16(bytes, at) | Get16(bytes, at + 2) << 16;
}

void Append16(Bytes& bytes, uint32_t value)
{
    bytes.push_back(value & 0xFF);
    bytes.push_back((value >> 8) & 0xFF);
}

void Append32(Bytes& bytes, uint32_t value)
{
    Append16(bytes, value & 0xFFFF);
    Append16(bytes, value >> 16);
}

void AppendText(Bytes& bytes, const std::u16string& text)
{
    for (char16_t c : text) Append16(bytes, c);
    Append16(bytes, 0);
}

TestKey Number(uint16_t number)
{
    return {number, {}};
}

TestKey Name(const std::u16string& text)
{
    return {0, text};
}

ResourceTree BuildResourceTree(const std::vector<TestResource>& resources, uint32_t rva)
{
    // The three levels as directories: root, one per type, one per name.
    std::vector<PendingDirectory> directories(1);
    std::vector<std::vector<int>> path(resources.size());  // directory indexes of each resource
    for (size_t r = 0; r < resources.size(); ++r) {
        const TestKey* keys[3] = {&resources[r].type, &resources[r].name, nullptr};
        const TestKey language = Number(resources[r].language);
        keys[2] = &language;
        int directory = 0;
        for (int level = 0; level < 3; ++level) {
            path[r].push_back(directory);
            PendingDirectory& d = directories[directory];
            d.leaves = level == 2;
            size_t i = 0;
            while (i < d.keys.size() && !SameKey(d.keys[i], *keys[level])) ++i;
            if (level == 2) {
                if (i < d.keys.size()) throw std::invalid_argument("the same resource twice");
                d.keys.push_back(*keys[level]);
                d.children.push_back(static_cast<int>(r));
                break;
            }
            if (i == d.keys.size()) {
                d.keys.push_back(*keys[level]);
                d.children.push_back(static_cast<int>(directories.size()));
                directories.emplace_back();
            }
            directory = directories[directory].children[i];
        }
    }
    for (PendingDirectory& d : directories) {
        std::vector<size_t> order(d.keys.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return KeyBefore(d.keys[a], d.keys[b]); });
        PendingDirectory sorted = d;
        for (size_t i = 0; i < order.size(); ++i) {
            sorted.keys[i] = d.keys[order[i]];
            sorted.children[i] = d.children[order[i]];
        }
        d = sorted;
    }

    // Offsets: directories in order, then names, then data entries, then data.
    uint32_t at = 0;
    for (PendingDirectory& d : directories) {
        d.offset = at;
        at += DIRECTORY_SIZE + ENTRY_SIZE * static_cast<uint32_t>(d.keys.size());
    }
    std::map<std::u16string, uint32_t> names;
    for (const PendingDirectory& d : directories)
        for (const TestKey& key : d.keys)
            if (!key.text.empty() && !names.count(key.text)) {
                names[key.text] = at;
                at += 2 + 2 * static_cast<uint32_t>(key.text.size());
            }
    at = AlignUp(at, 4);
    std::vector<uint32_t> dataEntries(resources.size());
    for (size_t r = 0; r < resources.size(); ++r) {
        dataEntries[r] = at;
        at += DATA_ENTRY_SIZE;
    }
    std::vector<uint32_t> data(resources.size());
    for (size_t r = 0; r < resources.size(); ++r) {
        at = AlignUp(at, 8);
        data[r] = at;
        at += static_cast<uint32_t>(resources[r].data.size());
    }

    ResourceTree tree;
    tree.bytes.assign(AlignUp(at, 4), 0);
    tree.places.resize(resources.size());
    for (const auto& [text, offset] : names) {
        Put16(tree.bytes, offset, static_cast<uint32_t>(text.size()));
        for (size_t i = 0; i < text.size(); ++i) Put16(tree.bytes, offset + 2 + 2 * i, text[i]);
        tree.nameStrings.push_back(offset);
    }
    for (const PendingDirectory& d : directories) {
        uint32_t named = 0;
        for (const TestKey& key : d.keys) named += !key.text.empty();
        Put16(tree.bytes, d.offset + 12, named);
        Put16(tree.bytes, d.offset + 14, static_cast<uint32_t>(d.keys.size()) - named);
        for (size_t i = 0; i < d.keys.size(); ++i) {
            const uint32_t entry = d.offset + DIRECTORY_SIZE + ENTRY_SIZE * static_cast<uint32_t>(i);
            const TestKey& key = d.keys[i];
            Put32(tree.bytes, entry, key.text.empty() ? key.number : NAME_IS_TEXT | names[key.text]);
            const int child = d.children[i];
            Put32(tree.bytes, entry + 4,
                  d.leaves ? dataEntries[child] : IS_DIRECTORY | directories[child].offset);
        }
    }
    for (size_t r = 0; r < resources.size(); ++r) {
        Put32(tree.bytes, dataEntries[r], rva + data[r]);
        Put32(tree.bytes, dataEntries[r] + 4, static_cast<uint32_t>(resources[r].data.size()));
        std::copy(resources[r].data.begin(), resources[r].data.end(), tree.bytes.begin() + data[r]);
        // Where each level's entry of this resource landed.
        ResourcePlaces& places = tree.places[r];
        const TestKey language = Number(resources[r].language);
        const TestKey* keys[3] = {&resources[r].type, &resources[r].name, &language};
        uint32_t* entries[3] = {&places.typeEntry, &places.nameEntry, &places.languageEntry};
        for (int level = 0; level < 3; ++level) {
            const PendingDirectory& d = directories[path[r][level]];
            size_t i = 0;
            while (!SameKey(d.keys[i], *keys[level])) ++i;
            *entries[level] = d.offset + DIRECTORY_SIZE + ENTRY_SIZE * static_cast<uint32_t>(i);
        }
        places.nameDirectory = directories[path[r][1]].offset;
        places.languageDirectory = directories[path[r][2]].offset;
        places.dataEntry = dataEntries[r];
        places.data = data[r];
    }
    return tree;
}

TestImage BuildImage(const std::vector<TestResource>& resources, const ImageOptions& options)
{
    TestImage image{};
    image.tree = BuildResourceTree(resources, options.resourceAddress);
    image.resourceRva = options.resourceAddress;

    std::vector<TestSection> sections = options.sectionsBefore;
    const uint32_t treeSize = static_cast<uint32_t>(image.tree.bytes.size());
    sections.push_back({options.resourceAddress, treeSize, AlignUp(treeSize, FILE_ALIGNMENT), 0x400,
                        options.resourceCharacteristics});
    image.resourceSection = static_cast<uint32_t>(sections.size() - 1);

    const uint32_t optionalSize = (options.wide ? 112u : 96u) + 8u * options.directoryCount;
    image.nt = DOS_NT_OFFSET;
    image.optional = image.nt + 24;
    image.directories = image.optional + (options.wide ? 112 : 96);
    image.sectionTable = image.optional + optionalSize;
    uint32_t end = std::max(options.headerSize, image.sectionTable + SECTION_HEADER_SIZE *
                                                                         static_cast<uint32_t>(sections.size()));
    for (const TestSection& s : sections)
        end = std::max<uint32_t>(end, s.address + std::max(s.virtualSize, s.rawSize));
    Bytes& b = image.bytes;
    b.assign(end, 0);

    Put16(b, 0, 0x5A4D);
    Put32(b, 0x3C, image.nt);
    Put32(b, image.nt, 0x00004550);
    Put16(b, image.nt + 4, options.wide ? 0x8664 : 0x14C);
    Put16(b, image.nt + 6, static_cast<uint32_t>(sections.size()));
    Put16(b, image.nt + 20, optionalSize);
    Put16(b, image.nt + 22, 0x2102);  // a DLL
    Put16(b, image.optional, options.wide ? 0x20B : 0x10B);
    Put32(b, image.optional + 32, 0x1000);  // section alignment
    Put32(b, image.optional + 36, FILE_ALIGNMENT);
    Put32(b, image.optional + 56, AlignUp(end, 0x1000));
    Put32(b, image.optional + 60, options.headerSize);
    Put32(b, image.optional + (options.wide ? 108 : 92), options.directoryCount);
    if (options.directoryCount > 2) {
        Put32(b, image.directories + 16, options.resourceAddress);
        Put32(b, image.directories + 20, treeSize);
    }
    for (size_t i = 0; i < sections.size(); ++i) {
        const uint32_t at = image.SectionHeader(static_cast<uint32_t>(i));
        const TestSection& s = sections[i];
        const char* name = i == image.resourceSection ? ".rsrc" : ".other";
        for (size_t c = 0; name[c] && c < 8; ++c) b[at + c] = static_cast<uint8_t>(name[c]);
        Put32(b, at + 8, s.virtualSize);
        Put32(b, at + 12, s.address);
        Put32(b, at + 16, s.rawSize);
        Put32(b, at + 20, s.rawPointer);
        Put32(b, at + 36, s.characteristics);
    }
    std::copy(image.tree.bytes.begin(), image.tree.bytes.end(), b.begin() + options.resourceAddress);
    return image;
}

// ---- Resource forms ----------------------------------------------------------

uint64_t DibRowBytes(int32_t width, uint32_t bitCount)
{
    return (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
}

Bytes BuildDib(const DibFields& dib)
{
    Bytes b;
    if (dib.headerSize == 12) {
        Append32(b, 12);
        Append16(b, static_cast<uint32_t>(dib.width));
        Append16(b, static_cast<uint32_t>(dib.height));
        Append16(b, dib.planes);
        Append16(b, dib.bitCount);
    } else {
        Append32(b, dib.headerSize);
        Append32(b, static_cast<uint32_t>(dib.width));
        Append32(b, static_cast<uint32_t>(dib.height));
        Append16(b, dib.planes);
        Append16(b, dib.bitCount);
        Append32(b, dib.compression);
        Append32(b, dib.imageSize);
        Append32(b, 2835);
        Append32(b, 2835);
        Append32(b, dib.coloursUsed);
        Append32(b, 0);
        b.resize(dib.headerSize, 0);
    }
    const bool bitFields = dib.compression == 3;
    const uint32_t masks[3] = {dib.bitCount == 16 ? 0xF800u : 0xFF0000u, dib.bitCount == 16 ? 0x07E0u : 0xFF00u,
                               dib.bitCount == 16 ? 0x001Fu : 0xFFu};
    if (bitFields && dib.headerSize >= 52)
        for (int i = 0; i < 3; ++i) Put32(b, 40 + 4 * i, masks[i]);
    else if (bitFields)
        for (uint32_t mask : masks) Append32(b, mask);

    std::vector<uint32_t> colours = dib.colours;
    if (colours.empty()) {
        uint32_t count = dib.bitCount <= 8 ? 1u << dib.bitCount : 0;
        if (dib.coloursUsed) count = std::min<uint32_t>(dib.coloursUsed, 256);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t grey = i * 255 / count;  // never white: no table is black and white by chance
            colours.push_back(grey << 16 | grey << 8 | grey);
        }
    }
    for (uint32_t colour : colours) {
        b.push_back(colour & 0xFF);
        b.push_back((colour >> 8) & 0xFF);
        b.push_back((colour >> 16) & 0xFF);
        if (dib.headerSize != 12) b.push_back(0);
    }
    if (!dib.bits.empty()) {
        b.insert(b.end(), dib.bits.begin(), dib.bits.end());
    } else {
        // Pictures of no size (the damaged ones) get no bits.
        const int64_t height = dib.height < 0 ? -static_cast<int64_t>(dib.height) : dib.height;
        const int64_t rows = dib.iconMask ? height / 2 : height;
        if (dib.width > 0 && rows < 0x10000) {
            uint64_t size = DibRowBytes(dib.width, dib.bitCount) * static_cast<uint64_t>(rows);
            if (dib.iconMask) size += DibRowBytes(dib.width, 1) * static_cast<uint64_t>(rows);
            b.resize(b.size() + size, 0);
        }
    }
    return b;
}

Bytes BuildCursorImage(const Bytes& dib, uint16_t hotX, uint16_t hotY)
{
    Bytes b;
    Append16(b, hotX);
    Append16(b, hotY);
    b.insert(b.end(), dib.begin(), dib.end());
    return b;
}

Bytes BuildPng(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType)
{
    Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    auto big = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back((v >> shift) & 0xFF);
    };
    big(13);
    for (char c : {'I', 'H', 'D', 'R'}) b.push_back(static_cast<uint8_t>(c));
    big(width);
    big(height);
    b.push_back(depth);
    b.push_back(colourType);
    b.push_back(0);  // compression
    b.push_back(0);  // filter
    b.push_back(0);  // interlace
    big(0);          // CRC, not checked
    big(0);
    for (char c : {'I', 'E', 'N', 'D'}) b.push_back(static_cast<uint8_t>(c));
    big(0);
    return b;
}

Bytes BuildIconGroup(uint16_t type, uint16_t count)
{
    Bytes b;
    Append16(b, 0);
    Append16(b, type);
    Append16(b, count);
    for (uint16_t i = 0; i < count; ++i) {
        b.push_back(32);  // width
        b.push_back(32);  // height
        b.push_back(0);   // colours
        b.push_back(0);
        Append16(b, 1);  // planes or hot spot x
        Append16(b, 8);  // bits or hot spot y
        Append32(b, 0x428);
        Append16(b, i + 1u);
    }
    return b;
}

Bytes BuildStandardMenu(int items)
{
    Bytes b;
    Append16(b, 0);
    Append16(b, 0);
    for (int i = 0; i < items; ++i) {
        Append16(b, i + 1 == items ? MENU_END : 0);
        Append16(b, static_cast<uint32_t>(100 + i));
        AppendText(b, u"Item");
    }
    return b;
}

namespace {

void AppendExtendedItem(Bytes& b, uint32_t id, uint16_t flags, const std::u16string& text)
{
    Append32(b, 0);  // type
    Append32(b, 0);  // state
    Append32(b, id);
    Append16(b, flags);
    AppendText(b, text);
    while (b.size() % 4) b.push_back(0);
    if (flags & MENUEX_POPUP) Append32(b, 0);  // help id
}

}  // namespace

Bytes BuildExtendedMenu(int items)
{
    Bytes b;
    Append16(b, 1);
    Append16(b, 4);
    Append32(b, 0);
    for (int i = 0; i < items; ++i)
        AppendExtendedItem(b, static_cast<uint32_t>(100 + i), i + 1 == items ? MENU_END : 0, u"Item");
    return b;
}

Bytes BuildNestedStandardMenu(int depth)
{
    Bytes b;
    Append16(b, 0);
    Append16(b, 0);
    for (int i = 0; i < depth; ++i) {
        Append16(b, MENU_POPUP | MENU_END);
        AppendText(b, u"P");
    }
    Append16(b, MENU_END);
    Append16(b, 100);
    AppendText(b, u"I");
    return b;
}

Bytes BuildNestedExtendedMenu(int depth)
{
    Bytes b;
    Append16(b, 1);
    Append16(b, 4);
    Append32(b, 0);
    for (int i = 0; i < depth; ++i) AppendExtendedItem(b, 0, MENUEX_POPUP | MENU_END, u"P");
    AppendExtendedItem(b, 100, MENU_END, u"I");
    return b;
}

Bytes BuildStringBlock(const std::vector<std::u16string>& entries)
{
    Bytes b;
    for (const std::u16string& entry : entries) {
        Append16(b, static_cast<uint32_t>(entry.size()));
        for (char16_t c : entry) Append16(b, c);
    }
    return b;
}

}  // namespace host_checks
