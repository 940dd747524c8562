// Where the structures of a PE file's resources lie, read from the file's
// bytes with every read bounded: the mutator aims at them, and the runner
// takes the list of resources a file holds from it.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// Resource types the loaders read.
constexpr uint32_t TYPE_CURSOR = 1;
constexpr uint32_t TYPE_BITMAP = 2;
constexpr uint32_t TYPE_ICON = 3;
constexpr uint32_t TYPE_MENU = 4;
constexpr uint32_t TYPE_STRING = 6;
constexpr uint32_t TYPE_GROUP_CURSOR = 12;
constexpr uint32_t TYPE_GROUP_ICON = 14;

// A type or resource name: a number, or a text when `text` is not empty.
struct ResourceKey {
    uint32_t number = 0;
    std::string text;  // Windows-1252, as the A calls take it
    bool operator==(const ResourceKey& other) const { return number == other.number && text == other.text; }
};

struct SectionInfo {
    uint32_t headerOffset;  // file offset of the IMAGE_SECTION_HEADER
    uint32_t virtualAddress;
    uint32_t virtualSize;
    uint32_t rawPointer;
    uint32_t rawSize;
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
    ResourceKey type;
    ResourceKey name;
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
    uint32_t resourceDirectoryOffset = 0;  // file offset of data directory [2]
    uint32_t resourceRva = 0;
    uint32_t resourceRoot = 0;             // file offset of the root directory
    int resourceSection = -1;
    std::vector<SectionInfo> sections;
    std::vector<DirectoryInfo> directories;
    std::vector<EntryInfo> entries;
    std::vector<LeafInfo> leaves;
};

// Reads headers, sections and the resource tree; walks at most a bounded
// number of entries and never the same directory twice.
PeLayout ReadPeLayout(const std::vector<uint8_t>& file);

// The file offset of an RVA inside some section's raw data, or 0.
uint32_t RvaToOffset(const PeLayout& layout, uint32_t rva, uint32_t size);

uint16_t ReadU16(const std::vector<uint8_t>& file, uint32_t offset);
uint32_t ReadU32(const std::vector<uint8_t>& file, uint32_t offset);

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
