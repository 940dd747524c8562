// The checks of named files over hand-built images and resources, on the
// host under the sanitizers: bytes the harness's rule calls unreadable are
// poisoned, and every private copy is a block of exactly its size, so a
// read past a bound fails a case even where it would not fault.
// One table of damaged images and one of valid but unusual ones, then one
// table per kind of resource.
#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reslib/resource_checks.h"
#include "tests/fuzz/host/poisoned_image.h"
#include "tests/fuzz/host/promises.h"
#include "tests/fuzz/host/test_images.h"

namespace {

using host_checks::Bytes;
using host_checks::BuildImage;
using host_checks::DibFields;
using host_checks::ImageOptions;
using host_checks::Name;
using host_checks::Number;
using host_checks::PoisonedImage;
using host_checks::PrivateCopy;
using host_checks::Put16;
using host_checks::Put32;
using host_checks::Range;
using host_checks::TestImage;
using host_checks::TestResource;
using host_checks::TestSection;

constexpr uint16_t ENGLISH = 0x0409;
// German's id is below English's, and a resource directory keeps its ids in ascending order, so
// the German menu comes first in the language directory of menu 1. That is why the cases that fall
// back to the first data entry expect MENU_GERMAN although BaseResources lists English first.
constexpr uint16_t GERMAN = 0x0407;
// The high bit of an entry's second dword says that the entry leads to a subdirectory. Clear, the
// low bits are the offset of a data entry. The cases set or clear this bit to send the lookup to
// the wrong kind of node.
constexpr uint32_t IS_DIRECTORY = 0x80000000;
constexpr uint32_t SCN_READ_DATA = host_checks::SCN_READ_DATA;
// Marked as initialized data with no read, write or execute flag beside it. A section that has
// write or execute alone counts as readable, which cases further down pin, so those flags would
// not do here.
constexpr uint32_t SCN_NO_ACCESS_DATA = host_checks::SCN_INITIALIZED_DATA;

// A broken promise fails the case that broke it and the run goes on.
const bool PROMISES_FAIL_CASES = [] {
    // The assignment runs while the program's globals are initialized, before main starts the
    // first case. ADD_FAILURE does not throw or return, so the broken promise ends just the
    // function that used PROMISE, and the table goes on with its next row.
    host_checks::PromiseBroken = [](const char* message) { ADD_FAILURE() << "broken promise: " << message; };
    return true;
}();

std::string Hex(uint64_t value)
{
    // The longest text is "0x", 16 digits and the NUL, 19 bytes, so a full 64-bit value fits.
    char text[24];
    snprintf(text, sizeof(text), "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// ---- Lookups in whole images ---------------------------------------------------

// What a lookup asks for: type, name (a number, or a name when `text` is
// given, already upper-cased as the caller passes it) and languages.
struct Query {
    uint16_t type = TYPE_MENU;
    uint16_t number = 1;
    // Empty means that the number is asked for, so a name of no characters can't be expressed
    // here.
    std::u16string text;
    // The order is the order of preference. No base resource has language 0, so a default query
    // passes over it and finds the English menu, while the resources of the many-entries test are
    // stored under 0 and are met at the first try.
    std::vector<uint16_t> languages = {0, ENGLISH};
};

Query NamedMenu(const std::u16string& text)
{
    Query query;
    // LookUp ignores the number as long as the text is not empty. An empty text would turn this
    // into a query for number 0.
    query.number = 0;
    query.text = text;
    return query;
}

// The outcome of a lookup as one text: "no image", "type missing", "name
// missing", "language missing", "malformed", or "found RVA+SIZE".
std::string LookUp(const PoisonedImage& image, const Query& query)
{
    vantrel::ImageHeaders headers{};
    if (!vantrel::OpenImage(image.View(), headers)) return "no image";
    const std::u16string& text = query.text;
    // char16_t and uint16_t are distinct types, so the characters are copied and not reached
    // through a cast pointer. The vector lives to the end of the function, so a key that refers to
    // it stays valid through the search below.
    std::vector<uint16_t> characters(text.begin(), text.end());
    const vantrel::DirectoryKey name = text.empty()
                                           ? vantrel::NumberKey(query.number)
                                           : vantrel::TextKey(characters.data(), static_cast<uint32_t>(text.size()));
    vantrel::ResourceLocation location{};
    // The languages go in as pointer and count, and an empty vector gives a count of 0, the form
    // the cases with no language asked for use. The type is always given by number, while the name
    // can be either.
    switch (vantrel::FindResourceData(headers, vantrel::NumberKey(query.type), name, query.languages.data(),
                                      static_cast<uint32_t>(query.languages.size()), location)) {
    case vantrel::ResourceLookup::Found: return "found " + Hex(location.rva) + "+" + Hex(location.size);
    case vantrel::ResourceLookup::TypeMissing: return "type missing";
    case vantrel::ResourceLookup::NameMissing: return "name missing";
    case vantrel::ResourceLookup::LanguageMissing: return "language missing";
    case vantrel::ResourceLookup::Malformed: return "malformed";
    }
    // Reached just for a value outside the enumeration. No case expects this text, so such a value
    // fails the comparison.
    return "?";
}

std::string FoundText(const TestImage& image, size_t resource)
{
    // Places are offsets from the start of the resource tree, and At turns them into offsets in
    // the image. The size is read from the image as it is now, at the second dword of the data
    // entry, so a change to it shows in the expected text. The address comes from the recorded
    // place, so a change that moves the data has to update that place too.
    const host_checks::ResourcePlaces& places = image.tree.places[resource];
    return "found " + Hex(image.At(places.data)) + "+" + Hex(host_checks::Get32(image.bytes, image.At(places.dataEntry) + 4));
}

// The resources every image of the tables holds: menu 1 (English and
// German), menu "MENU_1", a string block, a bitmap, an icon and its group.
enum BaseResource { MENU_ENGLISH, MENU_GERMAN, MENU_NAMED, STRINGS, BITMAP, ICON, ICON_GROUP };

// The order must match the enumeration above, since its values are used as indexes into the places
// of the built tree. A resource added in the middle here and not there would make the cases damage
// or expect the wrong one.
std::vector<TestResource> BaseResources()
{
    DibFields icon;
    icon.width = 16;
    // Twice the width, because an icon's height counts the rows of the picture and those of its
    // mask: 16 and 16.
    icon.height = 32;
    icon.iconMask = true;
    return {
        {Number(TYPE_MENU), Number(1), ENGLISH, host_checks::BuildStandardMenu(3)},
        {Number(TYPE_MENU), Number(1), GERMAN, host_checks::BuildStandardMenu(2)},
        {Number(TYPE_MENU), Name(u"MENU_1"), ENGLISH, host_checks::BuildExtendedMenu(2)},
        {Number(TYPE_STRING), Number(1), ENGLISH, host_checks::BuildStringBlock({u"a", u"bc"})},
        {Number(TYPE_BITMAP), Number(1), ENGLISH, host_checks::BuildDib({})},
        {Number(TYPE_ICON), Number(1), ENGLISH, host_checks::BuildDib(icon)},
        {Number(TYPE_GROUP_ICON), Number(1), ENGLISH, host_checks::BuildIconGroup(1, 1)},
    };
}

// `count` small readable sections with gaps between them, each 0x1000
// apart from `first` on, every third one without read access.
std::vector<TestSection> ManySections(uint32_t first, uint32_t count)
{
    std::vector<TestSection> sections;
    // The fields are address, virtual size, raw size, file offset and characteristics. From 0x1000
    // on, section 0 covers 0x1000 to 0x1100 and leaves a gap up to 0x2000, and section 2, at
    // 0x3000, is the first without access. The cases that put data at 0x1100 and at 0x3000 depend
    // on these numbers. With 200 sections the last starts at 0xC8000, below the resources at
    // 0x200000.
    for (uint32_t i = 0; i < count; ++i)
        sections.push_back({first + 0x1000 * i, 0x100, 0x200, 0x400 + 0x200 * i,
                            i % 3 == 2 ? SCN_NO_ACCESS_DATA : SCN_READ_DATA});
    return sections;
}

// One row of the two image tables: how the image is built, what is then done to it, what is looked
// up and what must come out. The options change the layout while building, so the offsets the
// image records stay right; the change writes over the finished bytes.
struct ImageCase {
    const char* name;
    ImageOptions options;
    // Damages the built image; may add holes the harness's rule keeps.
    std::function<void(TestImage&, std::vector<Range>&)> change;
    Query query;
    // The outcome; empty means "found", at the resource `found`.
    std::string expected;
    // An index into the base resources, read when the expected text is empty. The default suits
    // the default query, so the rows that look up another resource name it.
    size_t found = MENU_ENGLISH;
};

// Runs each row on an image of its own, so no damage carries over to the next. The order matters:
// the change comes before the poisoning, which takes the final bytes and holes, and before
// FoundText, which reads the changed size. The result is compared by EXPECT_EQ, so a failed row
// does not keep the later ones from running.
void RunImageCases(const std::vector<ImageCase>& cases)
{
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage image = BuildImage(BaseResources(), c.options);
        std::vector<Range> holes;
        // Rows that pass nullptr use the image as built, and calling an empty std::function would
        // throw.
        if (c.change) c.change(image, holes);
        const PoisonedImage poisoned(image.bytes, holes);
        const std::string expected = c.expected.empty() ? FoundText(image, c.found) : c.expected;
        EXPECT_EQ(LookUp(poisoned, c.query), expected);
        // Whatever the outcome, the promises of every resource it holds.
        host_checks::ImagePromises(poisoned);
    }
}

// The resource section is placed at the given address, which has to lie behind the sections
// listed, as sections of an image are ordered by address.
ImageOptions WithSectionsBefore(std::vector<TestSection> sections, uint32_t resourceAddress)
{
    ImageOptions options;
    options.sectionsBefore = std::move(sections);
    options.resourceAddress = resourceAddress;
    return options;
}

ImageOptions NoAccessSectionBefore()
{
    // The section without access covers 0x1000 to 0x2000 and meets the resources at 0x2000 without
    // a gap. Bytes between the headers and the resources are therefore covered by a section header
    // and still may not be read.
    return WithSectionsBefore({{0x1000, 0x1000, 0x1000, 0x400, SCN_NO_ACCESS_DATA}}, 0x2000);
}

// The resource section's file-backed part ends in the middle of the menu's
// data, and one more section, with these characteristics, follows `gap`
// bytes behind that end.
void EndResourcePartInsideTheMenu(TestImage& i, uint32_t gap, uint32_t characteristics)
{
    // Eight bytes into the menu. Three items of 14 bytes behind a header of 4 make 46 bytes, so 38
    // of them lie behind the shortened section and are covered, if at all, by the header written
    // below.
    const uint32_t end = i.At(i.tree.places[MENU_ENGLISH].data) + 8;
    // Offset 8 of a section header is the virtual size, which now ends the resource section at
    // that byte.
    Put32(i.bytes, i.SectionHeader(i.resourceSection) + 8, end - i.resourceRva);
    // The new header goes into the slot behind the resource section's, which must therefore be the
    // last section of the built image. The slot counts once the number of sections, the word at
    // offset 6 from the NT signature, is raised: an index of 0 gives a count of 2.
    const uint32_t next = i.SectionHeader(i.resourceSection + 1);
    Put16(i.bytes, i.nt + 6, i.resourceSection + 2);
    Put32(i.bytes, next + 8, 0x1000);
    // With a gap of 0 the two sections meet and the data runs on without a break. With a gap of 2
    // two bytes of the menu belong to no section, and the lookup has to refuse the data even
    // though both its ends are covered.
    Put32(i.bytes, next + 12, end + gap);
    Put32(i.bytes, next + 16, 0x1000);
    // A file offset other than 0 is needed here. With 0 the section would count as having nothing
    // from the file, and the row with a readable neighbour would fail for that reason.
    Put32(i.bytes, next + 20, 0x2000);
    Put32(i.bytes, next + 36, characteristics);
}

// "no image" means that OpenImage refused the headers or the place of the resource directory,
// "malformed" that the lookup met the damage on its way to the data. Telling them apart shows
// which step caught it. The rows leave the default query in place unless the damage concerns a
// name or the choice of a language.
TEST(ResourceChecksImages, DamagedImagesGiveNothing)
{
    // Gives the recorded offsets of menu 1 in English by value. They are relative to the tree, so
    // they go through At before they are used to write into the image.
    const auto menu = [](const TestImage& image) { return image.tree.places[MENU_ENGLISH]; };
    const std::vector<ImageCase> cases = {
        {"no DOS signature", {}, [](TestImage& i, auto&) { Put16(i.bytes, 0, 0); }, {}, "no image"},
        {"NT headers past the image", {}, [](TestImage& i, auto&) { Put32(i.bytes, 0x3C, 0x7FFFFFF0); }, {},
         "no image"},
        {"NT headers at an offset that wraps", {}, [](TestImage& i, auto&) { Put32(i.bytes, 0x3C, 0xFFFFFFF8); },
         {}, "no image"},
        {"no NT signature", {}, [](TestImage& i, auto&) { Put32(i.bytes, i.nt, 0x4551); }, {}, "no image"},
        {"optional header of one byte", {}, [](TestImage& i, auto&) { Put16(i.bytes, i.nt + 20, 1); }, {},
         "no image"},
        {"optional header past the image", {}, [](TestImage& i, auto&) { Put16(i.bytes, i.nt + 20, 0xFFFF); }, {},
         "no image"},
        {"unknown optional header magic", {}, [](TestImage& i, auto&) { Put16(i.bytes, i.optional, 0x107); }, {},
         "no image"},
        {"optional header ending inside the resource slot", {},
         [](TestImage& i, auto&) { Put16(i.bytes, i.nt + 20, 96 + 16 + 4); }, {}, "no image"},
        // Its size would be read from the section table's first bytes.
        {"optional header ending inside the resource slot, the section table right behind it", {},
         [](TestImage& i, auto&) {
             // 96 bytes precede the data directories of a 32-bit optional header, two directories
             // of 8 bytes follow, and 4 more bytes hold the resource directory's address but not
             // its size. The header ends at 116, in the middle of that slot.
             constexpr uint32_t SIZE = 96 + 16 + 4;
             const uint32_t table = host_checks::Get16(i.bytes, i.nt + 6) * host_checks::SECTION_HEADER_SIZE;
             // The table moves towards the front of the image, so the copy is right even where the
             // two ranges overlap: std::copy goes forward and has read each byte before it is
             // written over. Copying in the other direction would need copy_backward.
             std::copy(i.bytes.begin() + i.sectionTable, i.bytes.begin() + i.sectionTable + table,
                       i.bytes.begin() + i.optional + SIZE);
             // Written after the copy, over the name of the first section, which now lies where
             // the slot's size would be. The value read there is large and not 0, so a reader that
             // ignores the header's end would take it for a real directory size.
             Put32(i.bytes, i.optional + SIZE, 0x7273722E);  // ".rsr"
             Put16(i.bytes, i.nt + 20, SIZE);
         },
         {}, "no image"},
        {"two data directories (export, import), the slot still filled", {},
         [](TestImage& i, auto&) { Put32(i.bytes, i.optional + 92, 2); }, {}, "no image"},
        {"two data directories, the optional header as short as they are", [] {
             // The resource directory is the third, index 2, so a count of 2 leaves it out. Here
             // the optional header is also built without the slot, while the row above keeps the
             // slot's bytes and lowers just the count.
             ImageOptions o;
             o.directoryCount = 2;
             return o;
         }(), nullptr, {}, "no image"},
        {"resource directory at RVA 0", {}, [](TestImage& i, auto&) { Put32(i.bytes, i.directories + 16, 0); }, {},
         "no image"},
        {"section table past the image", {}, [](TestImage& i, auto&) { Put16(i.bytes, i.nt + 6, 0xFFFF); }, {},
         "no image"},
        {"resource section without read access", [] {
             ImageOptions o;
             o.resourceCharacteristics = SCN_NO_ACCESS_DATA;
             return o;
         }(), nullptr, {}, "no image"},
        {"resource section with nothing from the file",
         {}, [](TestImage& i, auto&) { Put32(i.bytes, i.SectionHeader(i.resourceSection) + 20, 0); }, {},
         "no image"},
        {"resource section's raw size shorter than a directory",
         {}, [](TestImage& i, auto&) { Put32(i.bytes, i.SectionHeader(i.resourceSection) + 16, 8); }, {},
         "no image"},
        {"resource directory declared shorter than a directory",
         {}, [](TestImage& i, auto&) { Put32(i.bytes, i.directories + 20, 15); }, {}, "no image"},
        {"the view refuses the section table", {},
         [](TestImage& i, auto& holes) { holes.push_back({i.sectionTable, i.sectionTable + 8}); }, {}, "no image"},
        {"the view refuses the end of the directory", {},
         [](TestImage& i, auto& holes) {
             // The hole covers the last 8 bytes of the tree, far from the root directory at its
             // start. The expected "no image" pins that the extent is asked about as a whole when
             // the image is opened, and not piece by piece as the lookup goes.
             const uint64_t end = i.resourceRva + i.tree.bytes.size();
             holes.push_back({end - 8, end});
         },
         {}, "no image"},
        {"resource section's raw size ends before the data", {},
         [&](TestImage& i, auto&) { Put32(i.bytes, i.SectionHeader(i.resourceSection) + 16, menu(i).data); }, {},
         "malformed"},
        {"resource section's virtual size ends inside the data", {},
         [&](TestImage& i, auto&) { Put32(i.bytes, i.SectionHeader(i.resourceSection) + 8, menu(i).data + 2); }, {},
         "malformed"},
        {"root directory claims 65535 entries", {},
         [](TestImage& i, auto&) { Put16(i.bytes, i.At(14), 0xFFFF); }, {}, "malformed"},
        {"type entry leads to data", {},
         [&](TestImage& i, auto&) {
             // The new value has no directory bit, so the type entry claims to lead straight to
             // data. The tree has three fixed levels (type, name, language), and a data entry
             // before the third is refused.
             Put32(i.bytes, i.At(menu(i).typeEntry) + 4, menu(i).dataEntry);
         },
         {}, "malformed"},
        {"name entry leads to data", {},
         [&](TestImage& i, auto&) {
             Put32(i.bytes, i.At(menu(i).nameEntry) + 4, menu(i).dataEntry);
         },
         {}, "malformed"},
        {"no language asked for, and the only ones lead to directories", {},
         [&](TestImage& i, auto&) {
             // A directory's header takes 16 bytes and each entry 8, with the offset in the
             // entry's second dword. The offsets of the German and English entries are thus at 4
             // and 12 from here. With both marked as directories the fallback finds no data entry,
             // which is a missing language and not a malformed tree.
             const uint32_t entries = i.At(menu(i).languageDirectory) + 16;
             Put32(i.bytes, entries + 4, IS_DIRECTORY);
             Put32(i.bytes, entries + 12, IS_DIRECTORY);
         },
         [] {
             Query q;
             q.languages = {};
             return q;
         }(),
         "language missing"},
        {"named entry whose length runs past the directory", {},
         [](TestImage& i, auto&) {
             // The first dword of a named entry has its high bit set, and the other 31 bits are
             // the offset of the name: a length word, then that many characters. The bit is masked
             // off to get at the length word.
             const uint32_t nameAt = host_checks::Get32(i.bytes, i.At(i.tree.places[MENU_NAMED].nameEntry)) & 0x7FFFFFFF;
             // 0x7FFF characters are 65534 bytes, which reach past the end of the directory. The
             // length must be checked before the text is compared.
             Put16(i.bytes, i.At(nameAt), 0x7FFF);
         },
         NamedMenu(u"MENU_1"), "malformed"},
        {"named entry whose text lies past the directory", {},
         [](TestImage& i, auto&) {
             Put32(i.bytes, i.At(i.tree.places[MENU_NAMED].nameEntry), 0x80000000 | 0x7FFF0000);
         },
         NamedMenu(u"MENU_1"), "malformed"},
        {"type directory past the directory", {},
         [&](TestImage& i, auto&) { Put32(i.bytes, i.At(menu(i).typeEntry) + 4, IS_DIRECTORY | 0x7FFFFF00); }, {},
         "malformed"},
        {"data entry past the directory", {},
         [&](TestImage& i, auto&) {
             // A data entry takes 16 bytes, and just 8 are left from this offset to the end of the
             // tree. Its start lies inside, so a check of the start alone would not refuse it.
             Put32(i.bytes, i.At(menu(i).languageEntry) + 4, static_cast<uint32_t>(i.tree.bytes.size()) - 8);
         },
         {}, "malformed"},
        {"data past the image", {},
         [&](TestImage& i, auto&) { Put32(i.bytes, i.At(menu(i).dataEntry), 0x10000000); }, {}, "malformed"},
        {"data in the headers running past them", {},
         [&](TestImage& i, auto&) {
             // The headers may be read up to 0x400, and 0x3F0 + 0x20 is 0x410, so the data starts
             // inside them and ends 0x10 bytes behind.
             Put32(i.bytes, i.At(menu(i).dataEntry), 0x3F0);
             Put32(i.bytes, i.At(menu(i).dataEntry) + 4, 0x20);
         },
         {}, "malformed"},
        {"data size that wraps", {},
         [&](TestImage& i, auto&) { Put32(i.bytes, i.At(menu(i).dataEntry) + 4, 0xFFFFFFF0); }, {}, "malformed"},
        // A short range once wrapped: the view's test is never asked.
        {"data running past 2^32 in a section that ends past it", {},
         [&](TestImage& i, auto&) {
             // The added section starts at 0xFFFFF000 and with 0x2000 bytes ends at 0x100001000.
             // The data, 0xFFFFF800 + 0x1000, ends at 0x100000800: inside the section when counted
             // in 64 bits, but 0x800 in 32 bits. The sum must be formed without losing the carry,
             // and a range past 2^32 refused even though a section seems to cover it.
             const uint32_t next = i.SectionHeader(i.resourceSection + 1);
             Put16(i.bytes, i.nt + 6, i.resourceSection + 2);
             Put32(i.bytes, next + 8, 0x2000);
             Put32(i.bytes, next + 12, 0xFFFFF000);
             Put32(i.bytes, next + 16, 0x2000);
             Put32(i.bytes, next + 20, 0x2000);
             Put32(i.bytes, next + 36, SCN_READ_DATA);
             Put32(i.bytes, i.At(menu(i).dataEntry), 0xFFFFF800);
             Put32(i.bytes, i.At(menu(i).dataEntry) + 4, 0x1000);
         },
         {}, "malformed"},
        {"data of size 0", {}, [&](TestImage& i, auto&) { Put32(i.bytes, i.At(menu(i).dataEntry) + 4, 0); }, {},
         "malformed"},
        {"the view refuses one byte of the data, which lies in the headers", {},
         [&](TestImage& i, auto& holes) {
             // The headers cover 0x300 up to 0x400, so by them the 46 bytes of the menu may be
             // read here. The view refuses byte 0x308 alone, in the middle, which a test of the
             // first and last byte would not notice.
             Put32(i.bytes, i.At(menu(i).dataEntry), 0x300);
             holes.push_back({0x308, 0x309});
         },
         {}, "malformed"},
        // The resource area's size wrapped to about 4 GB once the view's
        // extent ended below it: a root entry far away must not be read.
        {"declared directory size that wraps, a root entry far away", {},
         [&](TestImage& i, auto&) {
             // The declared size reaches far past the image, so it can't be the bound for offsets
             // inside the tree. The type entry then points 0x7FFF0000 bytes away, and the lookup
             // has to refuse it before reading there. The same declared size with an undamaged
             // tree is accepted in the next test.
             Put32(i.bytes, i.directories + 20, 0xFFFFFFFF);
             Put32(i.bytes, i.At(menu(i).typeEntry) + 4, IS_DIRECTORY | 0x7FFF0000);
         },
         {}, "malformed"},
        {"no-access section before the resources, a root entry far away", NoAccessSectionBefore(),
         [&](TestImage& i, auto&) { Put32(i.bytes, i.At(menu(i).typeEntry) + 4, IS_DIRECTORY | 0x10000); }, {},
         "malformed"},
        {"no-access section before the resources, the data inside it", NoAccessSectionBefore(),
         [&](TestImage& i, auto&) { Put32(i.bytes, i.At(menu(i).dataEntry), 0x1800); }, {}, "malformed"},
        {"200 sections with gaps, the data in a gap", WithSectionsBefore(ManySections(0x1000, 200), 0x200000),
         [&](TestImage& i, auto&) { Put32(i.bytes, i.At(menu(i).dataEntry), 0x1000 + 0x100); }, {}, "malformed"},
        {"200 sections with gaps, the data in a no-access one",
         WithSectionsBefore(ManySections(0x1000, 200), 0x200000),
         [&](TestImage& i, auto&) { Put32(i.bytes, i.At(menu(i).dataEntry), 0x3000); }, {}, "malformed"},
        {"data running on into a following no-access section", {},
         [](TestImage& i, auto&) { EndResourcePartInsideTheMenu(i, 0, SCN_NO_ACCESS_DATA); },
         {}, "malformed"},
        {"data running on into a readable section that does not meet it", {},
         [](TestImage& i, auto&) { EndResourcePartInsideTheMenu(i, 2, SCN_READ_DATA); },
         {}, "malformed"},
    };
    RunImageCases(cases);
}

// The counterpart of the table above: layouts that are rare but that the system's loader accepts
// must not be refused. Rows with an empty expectation compare address and size with the places
// recorded while building.
TEST(ResourceChecksImages, ValidButUnusualImagesFindTheirResources)
{
    const auto menu = [](const TestImage& image) { return image.tree.places[MENU_ENGLISH]; };
    const std::vector<ImageCase> cases = {
        {"plain", {}, nullptr, {}, ""},
        {"by name", {}, nullptr, NamedMenu(u"MENU_1"), "", MENU_NAMED},
        {"the German one when German comes first", {}, nullptr,
         [] {
             // German is asked for first and both are present, so the caller's order decides and
             // not the order in the directory.
             Query q;
             q.languages = {GERMAN, ENGLISH};
             return q;
         }(),
         "", MENU_GERMAN},
        {"no language asked for: the first data entry", {}, nullptr,
         [] {
             Query q;
             q.languages = {};
             return q;
         }(),
         "", MENU_GERMAN},
        {"no language asked for, the first entry a directory: the first data entry", {},
         [](TestImage& i, auto&) {
             // Marks the German entry, the first one, as a directory and leaves the English one
             // alone. The fallback has to go on to the next entry instead of giving up at the
             // first.
             const uint32_t entries = i.At(i.tree.places[MENU_ENGLISH].languageDirectory) + 16;
             Put32(i.bytes, entries + 4, IS_DIRECTORY);
         },
         [] {
             Query q;
             q.languages = {};
             return q;
         }(),
         "", MENU_ENGLISH},
        {"languages the directory lacks: the first data entry", {}, nullptr,
         [] {
             Query q;
             // Neither id is in the directory, and the result is the same as with no languages at
             // all.
             q.languages = {0x0411, 0x040C};
             return q;
         }(),
         "", MENU_GERMAN},
        {"the language asked for leads to a directory: passed over, the first data entry", {},
         [&](TestImage& i, auto&) {
             // The English entry now leads back to the language directory it is in. It must be
             // passed over and not followed: the lookup neither descends a fourth level nor runs
             // in a circle, and falls back to the German entry.
             Put32(i.bytes, i.At(menu(i).languageEntry) + 4, IS_DIRECTORY | menu(i).languageDirectory);
         },
         {}, "", MENU_GERMAN},
        {"a 64-bit optional header", [] {
             ImageOptions o;
             o.wide = true;
             return o;
         }(), nullptr, {}, ""},
        {"more data directories than the slot needs, fewer than 16", [] {
             ImageOptions o;
             // Three is the smallest count that includes the resource directory, which is the
             // third.
             o.directoryCount = 3;
             return o;
         }(), nullptr, {}, ""},
        {"a no-access section before the resources", NoAccessSectionBefore(), nullptr, {}, ""},
        {"200 sections with gaps before the resources", WithSectionsBefore(ManySections(0x1000, 200), 0x200000),
         nullptr, {}, ""},
        {"declared directory size that wraps", {},
         [](TestImage& i, auto&) { Put32(i.bytes, i.directories + 20, 0xFFFFFFFF); }, {}, ""},
        {"section with a virtual size of 0 (its raw size counts)", {},
         [](TestImage& i, auto&) { Put32(i.bytes, i.SectionHeader(i.resourceSection) + 8, 0); }, {}, ""},
        {"section readable but not marked as data", [] {
             ImageOptions o;
             o.resourceCharacteristics = host_checks::SCN_MEM_READ;
             return o;
         }(), nullptr, {}, ""},
        {"resource section write-only (mapped copy-on-write, readable)", [] {
             ImageOptions o;
             // The write flag and the data flag without the read flag. Readability can't be taken
             // from the read flag alone.
             o.resourceCharacteristics = 0x80000000 | host_checks::SCN_INITIALIZED_DATA;
             return o;
         }(), nullptr, {}, ""},
        {"resource section execute-only (mapped readable too)", [] {
             ImageOptions o;
             // The execute flag and the code flag, again without the read flag.
             o.resourceCharacteristics = 0x20000000 | 0x00000020;
             return o;
         }(), nullptr, {}, ""},
        {"the view refuses bytes the lookup never reads", {},
         [](TestImage&, auto& holes) { holes.push_back({0x200, 0x300}); }, {}, ""},
        {"data in the header bytes", {},
         [&](TestImage& i, auto&) {
             // The menu's bytes are copied to 0x300, inside the headers, before the data entry is
             // pointed there. Its size stays as it is, so nothing but the address changes.
             const uint32_t size = host_checks::Get32(i.bytes, i.At(menu(i).dataEntry) + 4);
             std::copy(i.bytes.begin() + i.At(menu(i).data), i.bytes.begin() + i.At(menu(i).data) + size,
                       i.bytes.begin() + 0x300);
             Put32(i.bytes, i.At(menu(i).dataEntry), 0x300);
             // FoundText takes the address from this record. Since the record is relative to the
             // resource section, resourceRva is subtracted here and added again by At, which gives
             // 0x300.
             i.tree.places[MENU_ENGLISH].data = 0x300 - i.resourceRva;
         },
         {}, ""},
        {"data running on into a following readable section", {},
         [](TestImage& i, auto&) { EndResourcePartInsideTheMenu(i, 0, SCN_READ_DATA); },
         {}, ""},
    };
    RunImageCases(cases);
}

TEST(ResourceChecksImages, ReasonsForWhatIsMissing)
{
    const TestImage image = BuildImage(BaseResources());
    const PoisonedImage poisoned(image.bytes);
    Query type;
    // None of the base resources is of type 5, so the search ends at the root directory. The other
    // queries find the menu type and fail one level below.
    type.type = 5;
    Query name;
    name.number = 2;
    Query lowerCase = NamedMenu(u"menu_1");
    // One character more and, below, one fewer than the stored "MENU_1". A comparison that stops
    // at the shorter of two lengths would take either for a match.
    Query longer = NamedMenu(u"MENU_10");
    Query shorter = NamedMenu(u"MENU_");
    EXPECT_EQ(LookUp(poisoned, type), "type missing");
    EXPECT_EQ(LookUp(poisoned, name), "name missing");
    EXPECT_EQ(LookUp(poisoned, lowerCase), "name missing") << "the caller upper-cases, the directory is compared as is";
    EXPECT_EQ(LookUp(poisoned, longer), "name missing");
    EXPECT_EQ(LookUp(poisoned, shorter), "name missing");

    TestImage empty = BuildImage(BaseResources());
    // Offset 14 of a directory is its count of numbered entries. With no entries left the fallback
    // has nothing to choose from, so the language is missing and the tree is still well formed.
    Put16(empty.bytes, empty.At(empty.tree.places[MENU_ENGLISH].languageDirectory) + 14, 0);
    EXPECT_EQ(LookUp(PoisonedImage(empty.bytes), Query{}), "language missing");
}

// Binary searches over many entries, as the system searches: every name
// and number is found, and nothing between them.
TEST(ResourceChecksImages, ManyEntriesAreSearchedAsTheSystemSearches)
{
    std::vector<TestResource> resources;
    std::vector<std::u16string> names;
    // Gives "MA0" to "MA9", then "MB0" and on to "MD9", in ascending order. The names share their
    // first letter and often the second, so the search has to compare up to the last character.
    for (int i = 0; i < 40; ++i) {
        std::u16string text = u"M";
        text += static_cast<char16_t>(u'A' + i / 10);
        text += static_cast<char16_t>(u'0' + i % 10);
        names.push_back(text);
        resources.push_back({Number(TYPE_MENU), Name(text), 0, host_checks::BuildStandardMenu(1)});
    }
    // Stored numbers are 1, 4, 7 up to 898. The gaps let the test ask for a number next to each
    // stored one.
    for (int i = 0; i < 300; ++i)
        resources.push_back({Number(TYPE_MENU), Number(static_cast<uint16_t>(3 * i + 1)), 0,
                             host_checks::BuildStandardMenu(1)});
    const TestImage image = BuildImage(resources);
    const PoisonedImage poisoned(image.bytes);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(LookUp(poisoned, NamedMenu(names[i])), FoundText(image, i)) << "name index " << i;
        // The longer name, such as "MA00", and the shorter one below, such as "MA", begin like a
        // stored name but are not in the directory, so the search has to count length as part of
        // the order.
        EXPECT_EQ(LookUp(poisoned, NamedMenu(names[i] + u"0")), "name missing") << "name index " << i;
        EXPECT_EQ(LookUp(poisoned, NamedMenu(names[i].substr(0, 2))), "name missing") << "name index " << i;
    }
    for (int i = 0; i < 300; ++i) {
        Query query;
        query.number = static_cast<uint16_t>(3 * i + 1);
        // The numbered resources were added behind the 40 names, so number 3 * i + 1 is resource
        // 40 + i.
        EXPECT_EQ(LookUp(poisoned, query), FoundText(image, names.size() + static_cast<size_t>(i))) << "number "
                                                                                                   << query.number;
        // 2, 5 and so on up to 899, which lies past the last entry. These leave a remainder of 2
        // when divided by 3 and the stored ones a remainder of 1, so none of them exists.
        query.number = static_cast<uint16_t>(3 * i + 2);
        EXPECT_EQ(LookUp(poisoned, query), "name missing") << "number " << query.number;
    }
}

TEST(ResourceChecksImages, RangesAreReadableOnlyWhereHeadersAndViewAgree)
{
    // The first two sections meet at 0x1800 and the second meets the third at 0x2000. The third is
    // 0x400 bytes long but has 0x200 from the file, so it may be read up to 0x2200: 0x1700 + 0xB00
    // ends exactly there, and one byte more is refused. The fourth has a file offset of 0 and
    // counts as holding nothing.
    TestImage image = BuildImage(BaseResources(), WithSectionsBefore(
        {{0x1000, 0x800, 0x800, 0x400, SCN_READ_DATA}, {0x1800, 0x800, 0x800, 0xC00, SCN_READ_DATA},
         {0x2000, 0x400, 0x200, 0x1400, SCN_READ_DATA}, {0x3000, 0x1000, 0x1000, 0, SCN_READ_DATA}},
        0x4000));
    // The hole lies inside the first section, where the headers allow reading. A range in it is
    // refused because of the view alone, and one that starts at 0x1108, right behind it, passes.
    const PoisonedImage poisoned(image.bytes, {{0x1100, 0x1108}});
    vantrel::ImageHeaders headers{};
    // The rows below mean nothing without opened headers, so a failure here ends the test.
    ASSERT_TRUE(vantrel::OpenImage(poisoned.View(), headers));
    struct RangeCase {
        const char* name;
        uint32_t rva;
        // An empty range is refused even inside a readable section, so callers can't use size 0 to
        // ask whether an address is valid.
        uint32_t size;
        bool readable;
    };
    const RangeCase cases[] = {
        {"header bytes", 0, 0x400, true},
        {"past the header bytes", 0x3F0, 0x20, false},
        {"inside one section", 0x1200, 0x100, true},
        {"across two sections that meet", 0x1700, 0x200, true},
        {"across three that meet, into a raw part that ends early", 0x1700, 0xB00, true},
        {"past the raw part of the third", 0x1700, 0xB01, false},
        {"a section with nothing from the file", 0x3000, 4, false},
        {"where the view refuses", 0x1104, 2, false},
        {"beside where the view refuses", 0x1108, 8, true},
        {"a range that wraps", 0x1200, 0xFFFFFFFF, false},
        {"nowhere", 0x9000000, 4, false},
        {"an empty range in a section", 0x1200, 0, false},
        {"an empty range nowhere", 0x9000000, 0, false},
    };
    for (const RangeCase& c : cases)
        EXPECT_EQ(vantrel::ImageRangeReadable(headers, c.rva, c.size), c.readable)
            << c.name << ": [" << Hex(c.rva) << ", +" << Hex(c.size) << ")";
}

// ---- Names given as "#number" ----------------------------------------------------

TEST(ResourceChecksNames, NumbersAreReadAsTheSystemReadsThem)
{
    using vantrel::NumberRule;
    struct NumberCase {
        const char* text;
        bool valid;
        uint16_t number;
        // The two rules differ in what they take for leading blanks. Byte 0xA0 before "5" is
        // skipped under Ansi and gives 5, while under Unicode it ends the number before a digit is
        // read and gives 0.
        NumberRule rule = NumberRule::Unicode;
    };
    // The digits are gathered in 32 bits that wrap, and the result must then fit in 16. So
    // 4294967296, which is 2^32, becomes 0 and passes, 4294967297 becomes 1, while 4294967295 and
    // "-1" are both 0xFFFFFFFF and are refused. A text without digits is a valid 0, and so is "-
    // 1", where the blank after the sign ends the number.
    const NumberCase cases[] = {
        {"123", true, 123},      {"  7", true, 7},         {"+5", true, 5},
        {"12abc", true, 12},     {"abc", true, 0},         {"", true, 0},
        {"65535", true, 65535},  {"65536", false, 0},      {"-1", false, 0},
        {"-0", true, 0},         {"4294967296", true, 0},  {"4294967297", true, 1},
        {"4294967295", false, 0}, {"\t\n 42", true, 42},   {"- 1", true, 0},
        // FindResourceA's parse compares signed bytes: 0x80 and up are blanks.
        {"\xA0" "5", true, 5, NumberRule::Ansi}, {"\x81\xFF 7", true, 7, NumberRule::Ansi},
        {"\xA0" "5", true, 0},   {"12\xA0" "5", true, 12, NumberRule::Ansi}, {"\x01" "9", true, 9, NumberRule::Ansi},
    };
    for (const NumberCase& c : cases) {
        // A value no row expects, so a parse that reports success without writing its result is
        // noticed.
        uint16_t number = 0xBEEF;
        const bool valid = vantrel::ParseResourceNumber(c.text, c.rule, number);
        EXPECT_EQ(valid, c.valid) << "\"#" << c.text << "\"";
        // The number is compared where the parse succeeded and was meant to. After a refusal its
        // value is not pinned.
        if (valid && c.valid) EXPECT_EQ(number, c.number) << "\"#" << c.text << "\"";
    }
}

// ---- Resources of each kind ---------------------------------------------------------

Bytes Cut(Bytes bytes, size_t count)
{
    // The count must not exceed the size, or the unsigned difference wraps to a huge length. The
    // bytes are taken by value here and in the two helpers below, so the resource a case starts
    // from stays whole for the others.
    bytes.resize(bytes.size() - count);
    return bytes;
}

Bytes With16(Bytes bytes, size_t at, uint32_t value)
{
    Put16(bytes, at, value);
    return bytes;
}

Bytes With32(Bytes bytes, size_t at, uint32_t value)
{
    Put32(bytes, at, value);
    return bytes;
}

DibFields Icon(int32_t side, uint16_t bitCount, uint32_t headerSize = 40)
{
    DibFields fields;
    fields.headerSize = headerSize;
    fields.width = side;
    // The height covers the picture and its mask, so the side given is the number of rows drawn. A
    // side of 32 is stored as 64.
    fields.height = 2 * side;
    fields.bitCount = bitCount;
    fields.iconMask = true;
    return fields;
}

struct IconCase {
    const char* name;
    Bytes bytes;
    // A cursor's bytes begin with a hot spot of two words before the bitmap header or PNG, so the
    // same bytes mean something else depending on this flag.
    bool cursor;
    bool passes;
};

TEST(ResourceChecksKinds, IconAndCursorImages)
{
    // The cuts below follow from the layout: 40 bytes of header, 256 colours of 4 bytes, 32 rows
    // of 32 bytes, then the mask of 32 rows of 4 bytes, 128 in all. Cutting up to 128 bytes costs
    // the mask alone, and the 129th is the last colour byte.
    const Bytes icon = host_checks::BuildDib(Icon(32, 8));
    const Bytes cursor = host_checks::BuildCursorImage(host_checks::BuildDib(Icon(32, 1)), 3, 4);
    // PNG stores its numbers with the high byte first, while the patches in the table write the
    // low byte first. So 0x01040000 is stored as 00 00 04 01, which PNG reads as 1025, and
    // 0x0C000000 as a chunk length of 12. The width is at offset 16, the height at 20, and
    // compression and filter share the word at 26.
    const Bytes png = host_checks::BuildPng(256, 256, 8, 6);
    DibFields rle = Icon(16, 8);
    rle.compression = 1;
    DibFields fields16 = Icon(16, 16);
    fields16.compression = 3;
    DibFields fields8 = Icon(16, 8);
    fields8.compression = 3;
    // A width of 1 keeps the image small while the rows reach the bound: 2048 is halved to 1024
    // and passes, and 2050 below gives 1025 and is refused.
    DibFields tall = Icon(1, 1);
    tall.height = 2 * 1024;
    DibFields tooTall = Icon(1, 1);
    tooTall.height = 2 * 1025;
    DibFields odd = Icon(16, 8);
    // Halved without a remainder this gives 15 rows, and the image passes. The case of height 1
    // gives 0 rows and is refused.
    odd.height = 31;
    DibFields upsideDown = Icon(16, 8);
    upsideDown.height = -32;
    const std::vector<IconCase> cases = {
        {"8 bits", icon, false, true},
        {"1 bit", host_checks::BuildDib(Icon(32, 1)), false, true},
        {"4 bits", host_checks::BuildDib(Icon(32, 4)), false, true},
        {"24 bits", host_checks::BuildDib(Icon(32, 24)), false, true},
        {"32 bits", host_checks::BuildDib(Icon(32, 32)), false, true},
        {"BITMAPCOREHEADER, 4 bits", host_checks::BuildDib(Icon(32, 4, 12)), false, true},
        {"BITMAPCOREHEADER, 24 bits", host_checks::BuildDib(Icon(16, 24, 12)), false, true},
        {"BITMAPV4HEADER", host_checks::BuildDib(Icon(32, 8, 108)), false, true},
        {"BITMAPV5HEADER", host_checks::BuildDib(Icon(32, 32, 124)), false, true},
        {"bit fields at 16 bits", host_checks::BuildDib(fields16), false, true},
        {"1024 rows, the bound", host_checks::BuildDib(tall), false, true},
        {"a PNG image", png, false, true},
        {"a cursor", cursor, true, true},
        {"a PNG cursor", host_checks::BuildCursorImage(png, 1, 1), true, true},
        // A mask cut short is none: the system draws the picture without.
        {"a cursor cut by 1 byte of its mask", Cut(cursor, 1), true, true},
        {"a cursor cut by 4 bytes of its mask", Cut(cursor, 4), true, true},
        {"a cursor without its mask", Cut(cursor, 128), true, true},
        {"a cursor cut by its mask and 1 byte (its hot spot's count)", Cut(cursor, 129), true, false},
        {"a cursor whose hot spot reads RIFF", With32(cursor, 0, 0x46464952), true, true},
        {"a cursor of 3 bytes", Bytes{0, 0, 0}, true, false},
        {"an icon cut by 1 byte (its mask: drawn without)", Cut(icon, 1), false, true},
        {"a 32-bit icon without its mask", Cut(host_checks::BuildDib(Icon(32, 32)), 128), false, true},
        {"an icon cut into its colour bits", Cut(icon, 129), false, false},
        {"an icon cut into its colour table", Bytes(icon.begin(), icon.begin() + 40 + 100), false, false},
        {"an icon cut inside its header", Bytes(icon.begin(), icon.begin() + 39), false, false},
        {"width 0", With32(icon, 4, 0), false, false},
        {"width below 0", With32(icon, 4, 0xFFFFFFE0), false, false},
        {"width 1025, past the bound", With32(host_checks::BuildDib(Icon(1025, 1)), 8, 2), false, false},
        {"1025 rows, past the bound", host_checks::BuildDib(tooTall), false, false},
        {"an odd height (halved as the system halves it)", host_checks::BuildDib(odd), false, true},
        {"height 1 (no rows)", With32(icon, 8, 1), false, false},
        {"a height below 0", host_checks::BuildDib(upsideDown), false, false},
        {"height 0", With32(icon, 8, 0), false, false},
        {"2 planes", With16(icon, 12, 2), false, false},
        {"3 bits a pixel", With16(icon, 14, 3), false, false},
        {"header size 41", With32(icon, 0, 41), false, false},
        {"run-length encoded", host_checks::BuildDib(rle), false, false},
        {"bit fields at 8 bits", host_checks::BuildDib(fields8), false, false},
        {"PNG cut before its header chunk ends", Bytes(png.begin(), png.begin() + 32), false, false},
        {"PNG header chunk of 12 bytes", With32(png, 8, 0x0C000000), false, false},
        {"PNG header chunk not IHDR", With32(png, 12, 0x54414449), false, false},
        {"PNG width 0", With32(png, 16, 0), false, false},
        {"PNG width 1025", With32(png, 16, 0x01040000), false, false},
        {"PNG height 1025", With32(png, 20, 0x01040000), false, false},
        {"PNG depth 3", host_checks::BuildPng(16, 16, 3, 6), false, false},
        {"PNG colour type 5", host_checks::BuildPng(16, 16, 8, 5), false, false},
        {"PNG compression 1", With16(png, 26, 0x0001), false, false},
        {"PNG filter 1", With16(png, 26, 0x0100), false, false},
        {"PNG interlace 2", With16(png, 28, 0x0002), false, false},
    };
    for (const IconCase& c : cases) {
        // The block is exactly as long as the resource, so the sanitizer reports a read of even
        // one byte behind it.
        const PrivateCopy copy(c.bytes);
        EXPECT_EQ(vantrel::CheckIconImage(copy.Data(), copy.Size(), c.cursor), c.passes)
            << c.name << " (" << c.bytes.size() << " bytes)";
        // Runs whether or not the check passed, because the promises also concern resources the
        // check refuses and the system could read.
        host_checks::IconImagePromises(copy.Data(), copy.Size(), c.cursor);
    }
}

TEST(ResourceChecksKinds, IconGroups)
{
    // A group has a header of 6 bytes and entries of 14. Cut by one byte, three entries still
    // leave two whole ones and pass, whereas a single entry cut the same way leaves none and is
    // refused.
    const Bytes group = host_checks::BuildIconGroup(1, 3);
    const struct {
        const char* name;
        Bytes bytes;
        bool passes;
    } cases[] = {
        {"icons", group, true},
        {"cursors", host_checks::BuildIconGroup(2, 1), true},
        // The system's loader reads neither word, and takes the counted
        // entries its size holds.
        {"reserved word set", With16(group, 0, 1), true},
        {"type 3", With16(group, 2, 3), true},
        {"type 0", With16(group, 2, 0), true},
        {"the last entry cut by 1 byte", Cut(group, 1), true},
        {"a count past the entries", With16(group, 4, 200), true},
        {"no entries", host_checks::BuildIconGroup(1, 0), false},
        {"one entry cut by 1 byte", Cut(host_checks::BuildIconGroup(1, 1), 1), false},
        {"a header of 5 bytes", Bytes(group.begin(), group.begin() + 5), false},
    };
    for (const auto& c : cases) {
        const PrivateCopy copy(c.bytes);
        EXPECT_EQ(vantrel::CheckIconGroup(copy.Data(), copy.Size()), c.passes) << c.name;
        host_checks::IconGroupPromises(copy.Data(), copy.Size());
    }
}

// What reaches the icon maker: a cursor whose hot spot reads "RIFF" would
// be parsed as an animated cursor, so the hot spot is taken out and kept.
TEST(ResourceChecksKinds, NoImageReachesTheIconMakerAsAnimated)
{
    // The two words are stored with the low byte first, as 52 49 46 46, which reads "RIFF". As
    // numbers they are 18770 and 17990, the hot spot expected back below.
    const Bytes cursor = host_checks::BuildCursorImage(host_checks::BuildDib(Icon(32, 8)), 0x4952, 0x4646);
    // PrepareIconImage may write into the bytes it is given, so it works on a copy.
    Bytes copy = cursor;
    int16_t hotSpot[2] = {};
    bool moved = false;
    // Confirms the starting point. If the cursor did not begin like an animated one, the
    // expectations below would show nothing.
    ASSERT_TRUE(vantrel::StartsAsAnimated(copy.data(), static_cast<uint32_t>(copy.size())));
    ASSERT_TRUE(vantrel::PrepareIconImage(copy.data(), static_cast<uint32_t>(copy.size()), true, hotSpot, moved));
    EXPECT_TRUE(moved);
    EXPECT_FALSE(vantrel::StartsAsAnimated(copy.data(), static_cast<uint32_t>(copy.size())));
    EXPECT_EQ(hotSpot[0], 18770);
    EXPECT_EQ(hotSpot[1], 17990);

    const Bytes plain = host_checks::BuildCursorImage(host_checks::BuildDib(Icon(32, 8)), 3, 4);
    Bytes plainCopy = plain;
    ASSERT_TRUE(vantrel::PrepareIconImage(plainCopy.data(), static_cast<uint32_t>(plainCopy.size()), true, hotSpot, moved));
    // The variable still holds true from the first call, so this also pins that the call clears
    // it. The hot spot is reported in both cases, moved or not.
    EXPECT_FALSE(moved);
    EXPECT_EQ(hotSpot[0], 3);
    EXPECT_EQ(hotSpot[1], 4);
    EXPECT_EQ(plainCopy, plain) << "a plain image was changed";
}

// An animated cursor: "RIFF" size "ACON", the header chunk, the frame
// list; each frame an icon file of one image.
struct Animation {
    uint32_t frames = 2;
    uint32_t steps = 2;
    // Steps are the positions shown one after the other, and a sequence maps each to a frame. With
    // a sequence present the system reads as many entries as there are steps, whatever the
    // sequence chunk's own size says.
    uint32_t flags = 1;
    // 0 leaves the size to the frames. A case with 1024 passes and one with 1025 does not.
    uint32_t width = 0;
    // How many frames are written into the list, apart from the number the header gives.
    int listedFrames = 2;
    uint32_t frameSizeField = 0;  // 0: the frame's own size
    bool sequence = false;
    uint32_t sequenceEntries = 2;
};

// Appends to the end, low byte first. The function of the same name that takes an offset as well
// writes over existing bytes, and the number of arguments decides which one is called.
void Put16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

Bytes BuildAnimation(const Animation& a)
{
    const Bytes dib = host_checks::BuildDib(Icon(32, 8));
    Bytes frame;
    // An icon file's header: a reserved 0, type 1, one image. The entry behind it gives width,
    // height, colours, a reserved byte, planes, bits, size and offset.
    Put16(frame, 0);
    Put16(frame, 1);
    Put16(frame, 1);
    frame.push_back(32);
    frame.push_back(32);
    frame.push_back(0);
    frame.push_back(0);
    Put16(frame, 1);
    Put16(frame, 8);
    Put32(frame, static_cast<uint32_t>(dib.size()));
    // The image starts behind the header of 6 bytes and its one entry of 16.
    Put32(frame, 22);
    frame.insert(frame.end(), dib.begin(), dib.end());
    // RIFF chunks begin at even offsets. The padding is added before the chunk size is taken, so
    // it counts as part of the frame.
    if (frame.size() % 2) frame.push_back(0);
    Bytes list;
    Put32(list, 0x6D617266);  // "fram"
    for (int i = 0; i < a.listedFrames; ++i) {
        Put32(list, 0x6E6F6369);  // "icon"
        Put32(list, a.frameSizeField ? a.frameSizeField : static_cast<uint32_t>(frame.size()));
        list.insert(list.end(), frame.begin(), frame.end());
    }
    Bytes body;
    Put32(body, 0x4E4F4341);  // "ACON"
    Put32(body, 0x68696E61);  // "anih"
    Put32(body, 36);
    // The nine dwords of the header chunk, 36 bytes as announced above, and the first repeats that
    // size. The 10 is the display rate, and the flags come last.
    for (uint32_t v : {36u, a.frames, a.steps, a.width, 0u, 0u, 0u, 10u, a.flags}) Put32(body, v);
    if (a.sequence) {
        Put32(body, 0x20716573);  // "seq "
        Put32(body, 4 * a.sequenceEntries);
        // Entries are frame indexes and alternate between 0 and 1, both of which exist when two
        // frames are listed.
        for (uint32_t i = 0; i < a.sequenceEntries; ++i) Put32(body, i % 2);
    }
    Put32(body, 0x5453494C);  // "LIST"
    // Like the outer size below, this covers the four-letter type that opens the content, "fram"
    // here and "ACON" there, but not the 8 bytes of chunk name and size.
    Put32(body, static_cast<uint32_t>(list.size()));
    body.insert(body.end(), list.begin(), list.end());
    Bytes out;
    Put32(out, 0x46464952);
    Put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

TEST(ResourceChecksKinds, AnimatedCursors)
{
    const Bytes valid = BuildAnimation({});
    Animation sequenced;
    sequenced.flags = 3;
    sequenced.sequence = true;
    Animation shortSequence = sequenced;
    // Two entries are written and three are read. The third is taken from the 4 bytes that follow,
    // the name "LIST", which still lie inside the resource, so the cursor passes.
    shortSequence.steps = 3;
    Animation longSequence = sequenced;
    // 4096 entries would take 16384 bytes, more than the whole cursor holds, so the same reading
    // would leave the resource.
    longSequence.steps = 4096;
    Animation missingFrame;
    missingFrame.listedFrames = 1;
    Animation noFrames;
    noFrames.frames = 0;
    noFrames.listedFrames = 0;
    Animation raw;
    raw.flags = 0;
    Animation standing;  // a frame size whose step is 0 in 32 bits
    // The step to the next chunk is the size plus 8 for its name and size: 0xFFFFFFF8 + 8 is 2^32,
    // which is 0 in 32 bits. A reader that steps this way would stay at the same frame.
    standing.frameSizeField = 0xFFFFFFF8;
    Animation manyFrames;
    // At 4 bytes a frame this count makes 2^32 bytes, which is 0 in 32 bits, so a size worked out
    // from it could look small.
    manyFrames.frames = 0x40000000;
    Animation wide;
    wide.width = 1025;
    Animation manySteps;
    manySteps.steps = 4097;
    const struct {
        const char* name;
        Bytes bytes;
        bool passes;
    } cases[] = {
        {"two frames", valid, true},
        {"a sequence of the steps", BuildAnimation(sequenced), true},
        {"a frame of the system's largest side", BuildAnimation([] { Animation a; a.width = 1024; return a; }()), true},
        // The system reads as many entries as steps, on into what follows.
        {"a sequence shorter than the steps, read on inside", BuildAnimation(shortSequence), true},
        {"a sequence of 2 entries for 4096 steps", BuildAnimation(longSequence), false},
        {"a frame counted but not listed", BuildAnimation(missingFrame), false},
        {"no frames", BuildAnimation(noFrames), false},
        {"raw frames", BuildAnimation(raw), false},
        {"a frame that steps by 0", BuildAnimation(standing), false},
        {"2^30 frames", BuildAnimation(manyFrames), false},
        {"frames stretched past the largest side", BuildAnimation(wide), false},
        {"4097 steps", BuildAnimation(manySteps), false},
        {"cut in its last frame", Cut(valid, 200), false},
        {"cut in its header", Bytes(valid.begin(), valid.begin() + 40), false},
        {"no RIFF", With32(valid, 0, 0x46464950), false},
        {"form not ACON", With32(valid, 8, 0x45564157), false},
        {"a header past the end", With32(valid, 16, 0x7FFFFFF0), false},
        {"12 bytes", Bytes(valid.begin(), valid.begin() + 12), false},
    };
    for (const auto& c : cases) {
        const PrivateCopy copy(c.bytes);
        EXPECT_EQ(vantrel::CheckAnimated(copy.Data(), copy.Size()), c.passes) << c.name << " (" << c.bytes.size() << " bytes)";
        host_checks::AnimatedPromises(copy.Data(), copy.Size());
    }
}

// Like Icon but with no mask, so the height is stored as given. A negative one means that the rows
// run from the top down.
DibFields Picture(int32_t width, int32_t height, uint16_t bitCount, uint32_t headerSize = 40)
{
    DibFields fields;
    fields.headerSize = headerSize;
    fields.width = width;
    fields.height = height;
    fields.bitCount = bitCount;
    return fields;
}

DibFields RunLengths(int32_t width, int32_t height, uint16_t bitCount, Bytes stream)
{
    DibFields fields = Picture(width, height, bitCount);
    // Compression 1 is the run-length form for 8 bits a pixel and 2 the one for 4 bits.
    fields.compression = bitCount == 8 ? 1 : 2;
    // Must be taken before the stream is moved away in the next line, after which its size can't
    // be relied on.
    fields.imageSize = static_cast<uint32_t>(stream.size());
    fields.bits = std::move(stream);
    return fields;
}

DibFields WithColours(DibFields fields, std::vector<uint32_t> colours)
{
    fields.colours = std::move(colours);
    return fields;
}

DibFields WithCompression(DibFields fields, uint32_t compression)
{
    // Changes the number and leaves the bits as they are, so a case can announce a form that the
    // picture is not stored in.
    fields.compression = compression;
    return fields;
}

DibFields WithImageSize(DibFields fields, uint32_t imageSize)
{
    // The declared size is set apart from the stream, so 9 can be claimed for a stream of 8 bytes,
    // or 5 to end it inside a run.
    fields.imageSize = imageSize;
    return fields;
}

// A dword written over the built bitmap.
struct Patch {
    // Counted in bytes from the start of the built bitmap. 40 and 44 are the first two entries of
    // the colour table behind a 40-byte header, and the first masks in the larger ones.
    size_t at;
    uint32_t value;
};

struct BitmapCase {
    const char* name;
    DibFields fields;
    bool passes;
    // Compared just for bitmaps that pass, since a refused one has no layout to compare.
    bool monochrome = false;
    std::vector<Patch> patches = {};
};

Bytes BuildBitmap(const BitmapCase& c)
{
    Bytes bytes = host_checks::BuildDib(c.fields);
    for (const Patch& patch : c.patches) Put32(bytes, patch.at, patch.value);
    return bytes;
}

TEST(ResourceChecksKinds, Bitmaps)
{
    // Run-length streams of a picture 3 wide (rows padded to 4 pixels at 8
    // bits) or 5 wide (8 pixels at 4 bits), 2 rows.
    const Bytes rle8 = {4, 5, 0, 0, 2, 6, 0, 1};
    // Eight pixels alternating 1 and 2 fill the padded first row, and 0, 0 ends it. Then 0, 3
    // announces three pixels given one by one, 1, 2 and 3, which take 1.5 bytes and are filled up
    // to 2. The closing 0, 1 ends the picture.
    const Bytes rle4 = {8, 0x12, 0, 0, 0, 3, 0x12, 0x30, 0, 1};
    DibFields fewColours = Picture(5, 3, 8);
    fewColours.coloursUsed = 2;
    DibFields manyColours = Picture(5, 3, 8);
    // 8 bits can index 256 colours, so a larger count must not push the start of the bits further
    // back.
    manyColours.coloursUsed = 300;
    // In the run-length rows 0, 2 moves the position right and up by the next two bytes. In a
    // picture of 3 x 2, moving by 3 and 1 lands on the right edge of the top row and passes, while
    // 4 to the right or 2 up is refused. The size bound is on the product: 4096 x 4096 passes with
    // two bytes of stream and 4097 x 4096 does not.
    const std::vector<BitmapCase> cases = {
        {"1 bit, grey steps", Picture(13, 5, 1), true},
        {"4 bits", Picture(13, 5, 4), true},
        {"8 bits", Picture(13, 5, 8), true},
        {"16 bits", Picture(13, 5, 16), true},
        {"24 bits", Picture(13, 5, 24), true},
        {"32 bits", Picture(13, 5, 32), true},
        {"top-down", Picture(13, -5, 24), true},
        {"bit fields at 16 bits", WithCompression(Picture(13, 5, 16), 3), true},
        {"bit fields at 32 bits", WithCompression(Picture(13, 5, 32), 3), true},
        {"bit fields in a BITMAPV5HEADER", WithCompression(Picture(13, 5, 32, 124), 3), true},
        {"BITMAPV4HEADER", Picture(13, 5, 8, 108), true},
        {"BITMAPV5HEADER", Picture(13, 5, 4, 124), true},
        {"BITMAPCOREHEADER, 1 bit", Picture(13, 5, 1, 12), true},
        {"BITMAPCOREHEADER, 4 bits", Picture(13, 5, 4, 12), true},
        {"BITMAPCOREHEADER, 8 bits", Picture(13, 5, 8, 12), true},
        {"BITMAPCOREHEADER, 24 bits", Picture(13, 5, 24, 12), true},
        {"20000 x 2 at 1 bit", Picture(20000, 2, 1), true},
        {"20000 x 2 at 24 bits", Picture(20000, 2, 24), true},
        {"2 of 256 colours used", fewColours, true},
        {"300 colours used: 256 read", manyColours, true},
        {"RLE8", RunLengths(3, 2, 8, rle8), true},
        {"RLE8 ending with the last row's end", RunLengths(3, 2, 8, {4, 5, 0, 0, 4, 6, 0, 0}), true},
        {"RLE8 delta to the right edge and the top row", RunLengths(3, 2, 8, {0, 2, 3, 1, 0, 1}), true},
        {"RLE8 absolute run to the padding", RunLengths(3, 2, 8, {0, 4, 1, 2, 3, 4, 0, 1}), true},
        {"RLE4", RunLengths(5, 2, 4, rle4), true},
        {"RLE8 of 4096 x 4096, the pixel bound", RunLengths(4096, 4096, 8, {0, 1}), true},
        {"black and white", WithColours(Picture(13, 5, 1), {0x000000, 0xFFFFFF}), true, true},
        {"black and white, BITMAPCOREHEADER", WithColours(Picture(13, 5, 1, 12), {0x000000, 0xFFFFFF}), true, true},
        // The system's loader reads the two colours 40 bytes in, whatever
        // the header's size: a V4 or V5 header's masks.
        {"a black and white table behind a BITMAPV5HEADER, its masks 0",
         WithColours(Picture(13, 5, 1, 124), {0x000000, 0xFFFFFF}), true, false},
        {"a BITMAPV4HEADER whose masks read as black and white", Picture(13, 5, 1, 108), true, true,
         {{40, 0}, {44, 0x00FFFFFF}}},
        {"black and white, the reserved bytes 0xFF", WithColours(Picture(13, 5, 1), {0x000000, 0xFFFFFF}), true,
         false, {{40, 0xFF000000}, {44, 0xFFFFFFFF}}},
        {"one colour used, black, the bits behind it reading as white", [] {
             DibFields s = WithColours(Picture(13, 5, 1), {0x000000});
             // The table then ends at offset 44, and the patch there writes to the bits. They read
             // as white, but they are no colour, so the bitmap must not be called black and white.
             s.coloursUsed = 1;
             return s;
         }(), true, false, {{44, 0x00FFFFFF}}},
        {"65535 x 1", Picture(65535, 1, 1), true},
        {"black and red", WithColours(Picture(13, 5, 1), {0x000000, 0xFF0000}), true, false},
        {"black and nearly white", WithColours(Picture(13, 5, 1), {0x000000, 0xFFFFFE}), true, false},
        {"white and black", WithColours(Picture(13, 5, 1), {0xFFFFFF, 0x000000}), true, false},
        {"black and white at 4 bits", WithColours(Picture(13, 5, 4), std::vector<uint32_t>(16, 0)), true, false},
        {"RLE8 of 16384 x 16384 in two bytes", RunLengths(16384, 16384, 8, {0, 1}), false},
        {"RLE8 of 4097 x 4096", RunLengths(4097, 4096, 8, {0, 1}), false},
        {"RLE8 size past the resource", WithImageSize(RunLengths(3, 2, 8, rle8), 9), false},
        {"RLE8 size 0", WithImageSize(RunLengths(3, 2, 8, rle8), 0), false},
        {"RLE8 size ends in an absolute run", WithImageSize(RunLengths(3, 2, 8, {0, 4, 1, 2, 3, 4, 0, 1}), 5),
         false},
        {"RLE8 run past the row's padding", RunLengths(3, 2, 8, {5, 5, 0, 1}), false},
        {"RLE8 absolute run past the row's padding", RunLengths(3, 2, 8, {0, 5, 1, 2, 3, 4, 5, 0, 0, 1}), false},
        {"RLE8 delta past the right edge", RunLengths(3, 2, 8, {0, 2, 4, 0, 0, 1}), false},
        {"RLE8 delta above the top row", RunLengths(3, 2, 8, {0, 2, 0, 2, 0, 1}), false},
        {"RLE8 delta cut", RunLengths(3, 2, 8, {0, 2, 0}), false},
        {"RLE8 without an end", RunLengths(3, 2, 8, {4, 5, 0, 0, 2, 6}), false},
        {"RLE8 top-down", RunLengths(3, -2, 8, rle8), false},
        {"RLE4 run past the row's padding", RunLengths(5, 2, 4, {9, 0x12, 0, 1}), false},
        {"RLE8 at 4 bits", WithCompression(RunLengths(5, 2, 4, rle4), 1), false},
        {"bit fields at 8 bits", WithCompression(Picture(13, 5, 8), 3), false},
        {"bit fields at 24 bits", WithCompression(Picture(13, 5, 24), 3), false},
        {"compression 4", WithCompression(Picture(13, 5, 24), 4), false},
        {"width 0", Picture(0, 5, 8), false},
        {"width below 0", Picture(-13, 5, 8), false},
        {"height 0", Picture(13, 0, 8), false},
        {"height -2^31", Picture(13, INT32_MIN, 8), false},
        {"2 planes", [] {
             DibFields s = Picture(13, 5, 8);
             s.planes = 2;
             return s;
         }(), false},
        {"2 bits a pixel", Picture(13, 5, 2), false},
        {"70000 x 1", Picture(70000, 1, 1), false},
        {"1 x 70000", Picture(1, 70000, 1), false},
        {"header size 41", Picture(13, 5, 8, 41), false},
    };
    for (const BitmapCase& c : cases) {
        const Bytes bytes = BuildBitmap(c);
        const PrivateCopy copy(bytes);
        vantrel::BitmapLayout layout{};
        const bool passes = vantrel::CheckBitmap(copy.Data(), copy.Size(), layout);
        EXPECT_EQ(passes, c.passes) << c.name << " (" << bytes.size() << " bytes)";
        // A result that differs from the expected one has been reported above, and its layout
        // would just add noise. The condition also keeps the height of -2^31 away from the
        // negation below, which would overflow, because that row expects a refusal.
        if (passes && c.passes) {
            EXPECT_EQ(layout.monochrome, c.monochrome) << c.name;
            const int32_t rows = c.fields.height < 0 ? -c.fields.height : c.fields.height;
            EXPECT_EQ(layout.width, c.fields.width) << c.name;
            EXPECT_EQ(layout.rows, rows) << c.name;
            EXPECT_EQ(layout.bitCount, c.fields.bitCount) << c.name;
            EXPECT_EQ(layout.headerSize, c.fields.headerSize) << c.name;
            // The bits are the picture's last bytes in every built case.
            EXPECT_EQ(layout.bits + layout.bitsSize, bytes.size()) << c.name << ": bits at " << layout.bits;
        }
        host_checks::BitmapPromises(copy.Data(), copy.Size());
    }
    // Cut by one byte, each valid one is refused.
    for (const BitmapCase& c : cases) {
        if (!c.passes) continue;
        // Cut after building, so the header still describes the full picture. As the bits come
        // last, the missing byte is always one of theirs.
        const Bytes bytes = Cut(BuildBitmap(c), 1);
        const PrivateCopy copy(bytes);
        vantrel::BitmapLayout layout{};
        EXPECT_FALSE(vantrel::CheckBitmap(copy.Data(), copy.Size(), layout)) << c.name << ", cut by one byte";
    }
}

// A standard template whose item flags at `item` (0-based) are replaced.
Bytes WithItemFlags(Bytes menu, size_t itemAt, uint32_t flags)
{
    // The position is the byte offset of the item's flags word. For the third item of a standard
    // menu it is 4 + 2 * 14 = 32, behind the header and two whole items.
    Put16(menu, itemAt, flags);
    return menu;
}

// One template with the outcome expected when it lies at one given alignment. The alignment is
// part of the case because an extended template aligns its items by address, and the same bytes
// can be valid at one address and not at another.
struct MenuCase {
    const char* name;
    Bytes bytes;
    bool passes;
    uint32_t offset = 0;  // of the copy's address, modulo 8
};

// An extended template of two items laid out for an address of 2 modulo
// 4, as a linker leaves it at such an RVA: the second item follows the
// first one's text at once, which is a 4-aligned address only there.
Bytes ExtendedMenuAtTwoModuloFour()
{
    // Version 1, then the offset 4 to the items, counted from offset 4, then a help id of 4 bytes.
    // The items begin at 8.
    Bytes menu = {1, 0, 4, 0, 0, 0, 0, 0};
    for (const char16_t* text : {u"A", u"B"}) {
        host_checks::Append32(menu, 0);
        host_checks::Append32(menu, 0);
        host_checks::Append32(menu, text[0] == u'A' ? 0x66 : 0x67);
        // 0x80 marks the last item of a level. The first item takes 14 bytes of head and 4 of
        // text, so it ends at 8 + 18 = 26. At an address of 2 modulo 4 that is a multiple of 4 and
        // the second item follows at once. At a 4-aligned address the parse would skip to 28 and
        // read the item from its middle.
        host_checks::Append16(menu, text[0] == u'A' ? 0 : 0x80);
        host_checks::AppendText(menu, text);
    }
    return menu;
}

TEST(ResourceChecksKinds, MenuTemplates)
{
    // The text has four characters and a NUL of 2 bytes each. The cases use this size to reach the
    // flags of one particular item.
    constexpr size_t STANDARD_ITEM = 2 + 2 + 10;  // flags, id, "Item"
    const Bytes standard = host_checks::BuildStandardMenu(3);
    const Bytes large = host_checks::BuildStandardMenu(5000);
    const Bytes extended = host_checks::BuildExtendedMenu(3);
    const int depth = static_cast<int>(host_checks::MENU_DEPTH_ALLOWED);
    // The second word says that the items begin 4 bytes behind the header, at offset 8. The filler
    // bytes in between would not parse as an item if the offset were ignored.
    Bytes offsetItems = {0, 0, 4, 0, 0xEE, 0xEE, 0xEE, 0xEE};
    offsetItems.insert(offsetItems.end(), standard.begin() + 4, standard.end());
    // A popup that does not end its level, its own level of one item, then
    // a last item of the outer level.
    Bytes popupThenItem = {0, 0, 0, 0};
    // 0x10 marks a popup, which has no id: its text follows the flags and then the items of its
    // own level. Without 0x80 the outer level goes on after them.
    host_checks::Append16(popupThenItem, 0x10);
    host_checks::AppendText(popupThenItem, u"P");
    host_checks::Append16(popupThenItem, 0x80);
    host_checks::Append16(popupThenItem, 7);
    host_checks::AppendText(popupThenItem, u"I");
    // The last 8 bytes of the template are this item: flags, id, one character and a NUL. The case
    // that cuts 8 bytes therefore removes it whole and leaves the outer level without an end.
    host_checks::Append16(popupThenItem, 0x80);
    host_checks::Append16(popupThenItem, 8);
    host_checks::AppendText(popupThenItem, u"J");
    // An offset of 5, counted from offset 4, puts the first item at 9, and one filler byte fills
    // the place behind the header.
    Bytes extendedOddItems = {1, 0, 5, 0, 0, 0, 0, 0, 0};  // items at offset 9
    const Bytes oneExtended = host_checks::BuildExtendedMenu(1);
    extendedOddItems.insert(extendedOddItems.end(), oneExtended.begin() + 8, oneExtended.end());
    // The text of the odd item: 14 bytes of head from 9, aligned to 24.
    extendedOddItems.insert(extendedOddItems.begin() + 23, 0);
    const std::vector<MenuCase> cases = {
        {"standard", standard, true},
        {"extended", extended, true},
        {"standard of 5000 items", large, true},
        {"extended of 5000 items", host_checks::BuildExtendedMenu(5000), true},
        {"standard nested 33 deep", host_checks::BuildNestedStandardMenu(33), true},
        {"extended nested 33 deep", host_checks::BuildNestedExtendedMenu(33), true},
        {"standard nested to the bound", host_checks::BuildNestedStandardMenu(depth), true},
        {"extended nested to the bound", host_checks::BuildNestedExtendedMenu(depth), true},
        {"standard with items behind an offset", offsetItems, true},
        {"a popup, then an item of the outer level", popupThenItem, true},
        {"extended with its items at an odd offset", extendedOddItems, true},
        {"standard nested past the bound", host_checks::BuildNestedStandardMenu(depth + 1), false},
        {"extended nested past the bound", host_checks::BuildNestedExtendedMenu(depth + 1), false},
        {"never ends", WithItemFlags(standard, 4 + 2 * STANDARD_ITEM, 0), false},
        {"5000 items that never end", WithItemFlags(large, 4 + 4999 * STANDARD_ITEM, 0), false},
        {"5000 items, the last text cut", Cut(large, 2), false},
        {"the outer level never ends after a popup", Cut(popupThenItem, 8), false},
        {"extended never ends", With16(extended, extended.size() - 24 + 12, 0), false},
        {"extended, the last item's head cut", Cut(extended, 8), false},
        {"extended popup's help id cut", Cut(host_checks::BuildNestedExtendedMenu(1), 24), false},
        {"extended nested, the innermost item lost", Cut(host_checks::BuildNestedExtendedMenu(3), 20), false},
        {"standard read as extended", With16(host_checks::BuildStandardMenu(1), 0, 1), false},
        {"version 2", With16(standard, 0, 2), false},
        {"items offset past the template", With16(standard, 2, 0xFFFF), false},
        {"a header of 3 bytes", Bytes{0, 0, 0}, false},
        {"a text without its NUL", Cut(host_checks::BuildStandardMenu(1), 2), false},
        {"an item without its id", Bytes{0, 0, 0, 0, 0x80, 0}, false},
        {"extended laid out for 2 modulo 4, there", ExtendedMenuAtTwoModuloFour(), true, 2},
        {"extended laid out for 2 modulo 4, there modulo 8 too", ExtendedMenuAtTwoModuloFour(), true, 6},
        {"extended laid out for 2 modulo 4, at a 4-aligned address", ExtendedMenuAtTwoModuloFour(), false, 0},
        {"extended laid out for 2 modulo 4, at an odd address", ExtendedMenuAtTwoModuloFour(), false, 3},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.offset);
        // The offset sets the address modulo 8 at which the copy starts, which the check reads
        // from the pointer itself. A copy at a fixed alignment could not tell the last four rows
        // of the table apart.
        const PrivateCopy copy(c.bytes.data(), c.bytes.size(), c.offset);
        EXPECT_EQ(vantrel::CheckMenuTemplate(copy.Data(), copy.Size()), c.passes)
            << c.name << " (" << c.bytes.size() << " bytes)";
        host_checks::MenuPromises(copy.Data(), copy.Size());
    }
    // Every template of the table at every alignment: the check reads it
    // as the system's parse at that address does.
    for (const MenuCase& c : cases)
        for (uint32_t offset = 0; offset < 8; ++offset) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(offset) + " modulo 8");
            const PrivateCopy copy(c.bytes.data(), c.bytes.size(), offset);
            // No outcome is listed for these alignments. The promises compare the check with the
            // harness's own parse of the same bytes at the same address.
            host_checks::MenuPromises(copy.Data(), copy.Size());
        }
}

TEST(ResourceChecksKinds, StringBlocks)
{
    std::vector<std::u16string> sixteen;
    // Lengths go 0, 1, 2, 3 and round again, so empty entries stand between filled ones. The last
    // has 3 characters, which puts its text 6 bytes before the end of the block.
    for (int i = 0; i < 16; ++i) sixteen.push_back(std::u16string(static_cast<size_t>(i % 4), u'a' + i));
    const Bytes full = host_checks::BuildStringBlock(sixteen);
    // The first entry is a length word and 3 characters, 8 bytes, so the text of the second starts
    // at 10. Cut by one byte, the block no longer holds that text, and with 100 as the first
    // length the walk leaves the block before it gets there.
    const Bytes two = host_checks::BuildStringBlock({u"one", u"two"});
    struct StringCase {
        const char* name;
        Bytes bytes;
        uint32_t index;
        bool passes;
        // Where the text begins, in bytes from the start of the block and behind its length word,
        // whereas the length below is counted in characters.
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    const std::vector<StringCase> cases = {
        {"the first of 16", full, 0, true, 2, 0},
        {"the last of 16", full, 15, true, static_cast<uint32_t>(full.size()) - 6, 3},
        {"the first of a block that ends after 2", two, 0, true, 2, 3},
        {"the second of a block that ends after it", two, 1, true, 10, 3},
        {"the third of a block that ends after 2", two, 2, false},
        {"the wanted one past the block", Cut(two, 1), 1, false},
        {"one before it past the block", With16(two, 0, 100), 1, false},
        {"index 16", full, 16, false},
        {"an empty block", Bytes{}, 0, false},
        {"a length cut in half", Bytes{3}, 0, false},
        {"an empty entry", Bytes{0, 0}, 0, true, 2, 0},
    };
    for (const StringCase& c : cases) {
        const PrivateCopy copy(c.bytes);
        uint32_t offset = 0;
        uint32_t length = 0;
        const bool passes = vantrel::FindStringEntry(copy.Data(), copy.Size(), c.index, offset, length);
        EXPECT_EQ(passes, c.passes) << c.name;
        // Offset and length are compared after a success alone. An empty entry also succeeds, with
        // a length of 0, and so differs from an index the block does not reach.
        if (passes && c.passes) {
            EXPECT_EQ(offset, c.offset) << c.name;
            EXPECT_EQ(length, c.length) << c.name;
        }
        host_checks::StringBlockPromises(copy.Data(), copy.Size());
    }
}

// ---- The harness's own parses, pinned against hand-built resources ----------------

TEST(ResourceChecksHarness, TheSystemsParsesReadWhatTheFormatsSay)
{
    // The promises are only as good as the parses behind them, so these are tried on resources
    // whose answer is known: 40 nested popups have to be counted as 40, and losing the last 4
    // bytes has to be noticed.
    const Bytes deep = host_checks::BuildNestedExtendedMenu(40);
    const host_checks::MenuParse parse = host_checks::ParseMenuAsSystem(deep.data(), static_cast<uint32_t>(deep.size()));
    EXPECT_TRUE(parse.inside);
    EXPECT_EQ(parse.depth, 40u);
    const Bytes cut = Cut(deep, 4);
    EXPECT_FALSE(host_checks::ParseMenuAsSystem(cut.data(), static_cast<uint32_t>(cut.size())).inside);
    const Bytes stream = {4, 5, 0, 0, 2, 6, 0, 1};
    EXPECT_TRUE(host_checks::RunLengthsEndInside(stream.data(), 8, 3, 2, 8));
    // The same stream without its last two bytes, the mark that ends the picture. The pixels still
    // fit, so the missing end is the one thing to find.
    EXPECT_FALSE(host_checks::RunLengthsEndInside(stream.data(), 6, 3, 2, 8));
}

}  // namespace
