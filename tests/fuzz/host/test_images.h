// Hand-built PE images laid out at their RVAs, as a data-file image mapping
// lays them out, with a resource directory made from a list of resources,
// and the resource forms the checks take (pictures, menus, string blocks).
// Each builder records where it put each structure, so that a test can
// damage exactly one field.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tests/support/resource_types.h"

namespace host_checks {

constexpr uint32_t SCN_MEM_READ = 0x40000000;
constexpr uint32_t SCN_INITIALIZED_DATA = 0x00000040;
constexpr uint32_t SCN_READ_DATA = SCN_MEM_READ | SCN_INITIALIZED_DATA;
constexpr uint32_t SECTION_HEADER_SIZE = 40;

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& bytes, size_t at, uint32_t value);
void Put32(Bytes& bytes, size_t at, uint32_t value);
uint32_t Get16(const Bytes& bytes, size_t at);
uint32_t Get32(const Bytes& bytes, size_t at);
void Append16(Bytes& bytes, uint32_t value);
void Append32(Bytes& bytes, uint32_t value);
void AppendText(Bytes& bytes, const std::u16string& text);  // with its NUL

// A type, name or language of the directory: a number, or a name when
// `text` is not empty.
struct TestKey {
    uint16_t number = 0;
    std::u16string text;
};
TestKey Number(uint16_t number);
TestKey Name(const std::u16string& text);

struct TestResource {
    TestKey type;
    TestKey name;
    uint16_t language = 0;
    Bytes data;
};

// Where the directory builder put the structures of one resource, as
// offsets from the start of the directory.
struct ResourcePlaces {
    uint32_t typeEntry;
    uint32_t nameDirectory;
    uint32_t nameEntry;
    uint32_t languageDirectory;
    uint32_t languageEntry;
    uint32_t dataEntry;
    uint32_t data;
};

struct ResourceTree {
    Bytes bytes;  // the directory, names, data entries and data
    std::vector<ResourcePlaces> places;  // in the order of the resources given
    std::vector<uint32_t> nameStrings;   // every name string's offset
};

// The directory of `resources` as a linker lays it out: directories
// (entries sorted as the system searches them), name strings, data
// entries, data; data RVAs count from `rva`.
ResourceTree BuildResourceTree(const std::vector<TestResource>& resources, uint32_t rva);

struct TestSection {
    uint32_t address;
    uint32_t virtualSize;
    uint32_t rawSize;
    uint32_t rawPointer;
    uint32_t characteristics;
};

struct ImageOptions {
    bool wide = false;  // a 64-bit optional header
    uint32_t headerSize = 0x400;
    uint32_t directoryCount = 16;
    std::vector<TestSection> sectionsBefore;  // ahead of the resource section
    uint32_t resourceAddress = 0x1000;
    uint32_t resourceCharacteristics = SCN_READ_DATA;
};

struct TestImage {
    Bytes bytes;
    uint32_t nt;            // offset of the NT signature
    uint32_t optional;      // offset of the optional header
    uint32_t directories;   // offset of the data directories
    uint32_t sectionTable;  // offset of the first section header
    uint32_t resourceSection;  // index of the resource section
    uint32_t resourceRva;
    ResourceTree tree;

    uint32_t SectionHeader(uint32_t index) const { return sectionTable + index * SECTION_HEADER_SIZE; }
    // Offset in the image of a place of the directory.
    uint32_t At(uint32_t directoryOffset) const { return resourceRva + directoryOffset; }
};

TestImage BuildImage(const std::vector<TestResource>& resources, const ImageOptions& options = {});

// ---- Resource forms ----------------------------------------------------------

struct DibFields {
    uint32_t headerSize = 40;  // 12, 40, 108 or 124
    int32_t width = 4;
    int32_t height = 4;  // an icon's counts colour and mask rows
    uint16_t planes = 1;
    uint16_t bitCount = 8;
    uint32_t compression = 0;
    uint32_t imageSize = 0;
    uint32_t coloursUsed = 0;
    bool iconMask = false;  // an icon's mask rows behind the colour rows
    std::vector<uint32_t> colours;  // the table (0x00RRGGBB); default grey steps
    Bytes bits;  // colour bits (run-length stream); default zero rows of the picture
};

// A device-independent bitmap: header, masks of a plain header with bit
// fields, colour table, colour bits (and mask bits).
Bytes BuildDib(const DibFields& fields);
uint64_t DibRowBytes(int32_t width, uint32_t bitCount);

Bytes BuildCursorImage(const Bytes& dib, uint16_t hotX, uint16_t hotY);
Bytes BuildPng(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType);

// A group directory of `count` entries naming members 1, 2, ...
Bytes BuildIconGroup(uint16_t type, uint16_t count);

// Menu templates: one level of `items` plain items.
Bytes BuildStandardMenu(int items);
Bytes BuildExtendedMenu(int items);
// A popup in a popup ... `depth` levels deep, the innermost with one item.
Bytes BuildNestedStandardMenu(int depth);
Bytes BuildNestedExtendedMenu(int depth);

// A string block of the given entries (fewer than 16 leaves the block
// ending after the last one given).
Bytes BuildStringBlock(const std::vector<std::u16string>& entries);

}  // namespace host_checks
