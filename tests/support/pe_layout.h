// Where the parts of a PE file lie, read from the file's bytes with every
// read bounded: headers, sections, data directories, imports and the
// resource tree. The one reader of the tests' and tools' files: the
// build-time fixture makers (on the build machine), the fuzz mutator and
// the size benchmark (in the Windows build) all take their layout here.
// Plain C++, no Windows headers.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tests/support/resource_types.h"

// Data directories by slot.
constexpr uint32_t DIRECTORY_IMPORT = 1;
constexpr uint32_t DIRECTORY_RESOURCE = 2;
constexpr uint32_t DIRECTORY_BASE_RELOCATION = 5;

// Section characteristics.
constexpr uint32_t SECTION_CODE = 0x00000020;
constexpr uint32_t SECTION_INITIALIZED_DATA = 0x00000040;
constexpr uint32_t SECTION_EXECUTE = 0x20000000;
constexpr uint32_t SECTION_READ = 0x40000000;
constexpr uint32_t SECTION_WRITE = 0x80000000;

constexpr uint32_t SECTION_HEADER_SIZE = 40;

// A type or resource name as the file holds it: a number, or a text when
// `text` is not empty; the tests' own, named apart from the product's.
struct ResourceId {
    uint32_t number = 0;
    std::string text;  // Windows-1252, as the A calls take it
    bool operator==(const ResourceId& other) const { return number == other.number && text == other.text; }
};

struct SectionInfo {
    uint32_t headerOffset;  // file offset of the IMAGE_SECTION_HEADER
    uint32_t virtualAddress;
    uint32_t virtualSize;
    uint32_t rawPointer;
    uint32_t rawSize;
    uint32_t characteristics;
};

struct DataDirectory {
    uint32_t rva;
    uint32_t size;
};

struct DirectoryInfo {
    uint32_t offset;  // file offset of the IMAGE_RESOURCE_DIRECTORY
    int level;        // 0 types, 1 names, 2 languages
};

struct EntryInfo {
    uint32_t offset;  // file offset of the IMAGE_RESOURCE_DIRECTORY_ENTRY
    int level;
    int leaf;         // index into leaves when it names a data entry, else -1
};

// One data entry: a resource in one language.
struct LeafInfo {
    ResourceId type;
    ResourceId name;
    uint32_t language;
    uint32_t entryOffset;  // file offset of the IMAGE_RESOURCE_DATA_ENTRY
    uint32_t dataRva;
    uint32_t dataOffset;   // file offset of the bytes, 0 when they lie in no section's raw data
    uint32_t dataSize;
};

struct PeLayout {
    bool valid = false;
    bool pe32Plus = false;
    uint32_t ntOffset = 0;            // "PE\0\0"
    uint32_t optionalOffset = 0;
    uint32_t sizeOfImageOffset = 0;
    uint32_t directoryCountOffset = 0;     // NumberOfRvaAndSizes
    uint32_t resourceDirectoryOffset = 0;  // file offset of data directory [2], 0 when there is none
    uint32_t resourceRva = 0;
    uint32_t resourceRoot = 0;             // file offset of the root directory
    int resourceSection = -1;
    uint16_t characteristics = 0;          // of the file header
    uint16_t dllCharacteristics = 0;
    uint32_t sectionAlignment = 0;
    uint32_t fileAlignment = 0;
    uint32_t sizeOfImage = 0;
    uint32_t sizeOfHeaders = 0;
    uint32_t sectionTable = 0;             // file offset of the first section header
    std::vector<DataDirectory> dataDirectories;
    std::vector<SectionInfo> sections;
    std::vector<DirectoryInfo> directories;
    std::vector<EntryInfo> entries;
    std::vector<LeafInfo> leaves;
};

// Reads headers, sections and the resource tree; walks at most a bounded
// number of entries and never the same directory twice.
PeLayout ReadPeLayout(const std::vector<uint8_t>& file);

// The file offset of [rva, rva + size) inside some section's raw data, or 0.
uint32_t RvaToOffset(const PeLayout& layout, uint32_t rva, uint32_t size);

// The names of the DLLs the import directory names, in file order.
std::vector<std::string> ImportedDlls(const PeLayout& layout, const std::vector<uint8_t>& file);

// A section that RelayoutFile puts before the resource section.
struct ExtraSection {
    uint32_t characteristics;
    uint32_t virtualSize;
    uint32_t gapAfter;  // address space left unmapped behind it
};

struct SectionPlan {
    std::vector<ExtraSection> extras;
    uint32_t fileAlignment = 0x200;
};

// The file laid out anew: its own headers, the extra sections (each with
// one file-alignment unit of zero bytes), then its resource section, whose
// data entries move with it. Every other section and data directory is
// dropped, and the entry point with them. Empty when the file has no
// resource section.
std::vector<uint8_t> RelayoutFile(const std::vector<uint8_t>& file, const SectionPlan& plan);

// Little-endian reads that give 0 outside the file.
uint16_t ReadU16(const std::vector<uint8_t>& file, uint32_t offset);
uint32_t ReadU32(const std::vector<uint8_t>& file, uint32_t offset);

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
