// Case 7: the size of the stripped program file, the DLLs it imports and
// the marks that keep address randomisation and no-execute data, read from
// the file itself.
#include <cstdio>
#include <cstddef>
#include <string>
#include <vector>

#include "tests/bench/bench.h"
#include "tests/support/fixture_paths.h"

namespace {

constexpr long long SIZE_LIMIT = 36 * 1024;
const char STRIPPED_PROGRAM[] = "vantrel-stripped.exe";

std::vector<unsigned char> ReadFile(const std::string& path)
{
    std::vector<unsigned char> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    unsigned char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes;
}

template <typename T>
const T* At(const std::vector<unsigned char>& bytes, size_t offset)
{
    return offset + sizeof(T) <= bytes.size() ? reinterpret_cast<const T*>(bytes.data() + offset) : nullptr;
}

// The file offset of a relative virtual address, or 0 when no section holds it.
size_t FileOffset(const std::vector<unsigned char>& bytes, const IMAGE_NT_HEADERS32& nt, size_t sections, DWORD rva)
{
    for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
        const auto* section = At<IMAGE_SECTION_HEADER>(bytes, sections + i * sizeof(IMAGE_SECTION_HEADER));
        if (!section) return 0;
        const DWORD start = section->VirtualAddress;
        const DWORD size = section->SizeOfRawData > section->Misc.VirtualSize ? section->SizeOfRawData
                                                                              : section->Misc.VirtualSize;
        if (rva >= start && rva < start + size) return rva - start + section->PointerToRawData;
    }
    return 0;
}

// What the case reads from the headers of a PE32 image.
struct ImageFacts {
    bool valid = false;
    std::vector<std::string> dlls;   // imported DLLs, in file order
    WORD dllCharacteristics = 0;
    bool relocationsKept = false;    // a base relocation table, and the file not marked stripped of it
};

ImageFacts ReadImage(const std::vector<unsigned char>& bytes)
{
    ImageFacts facts;
    const auto* dos = At<IMAGE_DOS_HEADER>(bytes, 0);
    if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE) return facts;
    const auto* nt = At<IMAGE_NT_HEADERS32>(bytes, dos->e_lfanew);
    if (!nt || nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC)
        return facts;
    facts.valid = true;
    facts.dllCharacteristics = nt->OptionalHeader.DllCharacteristics;
    const IMAGE_DATA_DIRECTORY& relocations = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC];
    facts.relocationsKept = relocations.VirtualAddress && relocations.Size &&
                            !(nt->FileHeader.Characteristics & IMAGE_FILE_RELOCS_STRIPPED);
    const size_t sections = dos->e_lfanew + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                            nt->FileHeader.SizeOfOptionalHeader;
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    size_t offset = FileOffset(bytes, *nt, sections, directory.VirtualAddress);
    if (!offset) return facts;
    for (;; offset += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const auto* import = At<IMAGE_IMPORT_DESCRIPTOR>(bytes, offset);
        if (!import || !import->Name) break;
        const size_t nameAt = FileOffset(bytes, *nt, sections, import->Name);
        std::string name;
        for (size_t i = nameAt; nameAt && i < bytes.size() && bytes[i]; ++i) name += static_cast<char>(bytes[i]);
        facts.dlls.push_back(name);
    }
    return facts;
}

bool InSystemDirectory(const std::string& dll)
{
    char directory[MAX_PATH] = "";
    GetSystemDirectoryA(directory, MAX_PATH);
    char found[MAX_PATH];
    return SearchPathA(directory, dll.c_str(), nullptr, MAX_PATH, found, nullptr) != 0;
}

}  // namespace

void RunProgramSizeCase()
{
    const std::string path = PathBesideProgram(STRIPPED_PROGRAM);
    const std::vector<unsigned char> bytes = ReadFile(path);
    const ImageFacts image = ReadImage(bytes);
    if (!image.valid || image.dlls.empty()) {
        NotMeasured("case 7: " + path + " is missing or no PE32 image");
        return;
    }
    Row size;
    size.id = "7";
    size.what = "program size, stripped Release (vantrel.exe)";
    size.ours = FormatCount(static_cast<long long>(bytes.size())) + " bytes";
    size.baseline = FormatCount(SIZE_LIMIT) + " bytes";
    size.ratio = FormatRatio(static_cast<double>(bytes.size()) / SIZE_LIMIT);
    size.target = "<= 1.000 (36 KiB)";
    size.verdict = static_cast<long long>(bytes.size()) <= SIZE_LIMIT ? "met" : "missed";
    size.note = "the baseline column is the limit";
    AddRow(size);

    Row dlls;
    dlls.id = "7";
    dlls.what = "imported DLLs";
    bool allSystem = true;
    for (const std::string& dll : image.dlls) {
        if (!dlls.ours.empty()) dlls.ours += ", ";
        dlls.ours += dll;
        if (!InSystemDirectory(dll)) {
            allSystem = false;
            dlls.ours += " (not a system DLL)";
        }
    }
    dlls.target = "Windows system DLLs only";
    dlls.verdict = allSystem ? "met" : "missed";
    dlls.note = "each one found in the system directory";
    AddRow(dlls);

    // The size must not be bought with the loader's defences: the file
    // stays relocatable at a random base and its data not executable.
    Row flags;
    flags.id = "7";
    flags.what = "address randomisation and no-execute data";
    const struct {
        const char* name;
        bool present;
    } marks[] = {
        {".reloc", image.relocationsKept},
        {"DYNAMIC_BASE", (image.dllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE) != 0},
        {"NX_COMPAT", (image.dllCharacteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT) != 0},
    };
    bool allPresent = true;
    for (const auto& mark : marks) {
        if (!flags.ours.empty()) flags.ours += ", ";
        flags.ours += mark.name;
        if (!mark.present) {
            flags.ours += " missing";
            allPresent = false;
        }
    }
    flags.target = "relocations, DYNAMIC_BASE and NX_COMPAT kept";
    flags.verdict = allPresent ? "met" : "missed";
    flags.note = "read from the stripped file's headers";
    AddRow(flags);
}
