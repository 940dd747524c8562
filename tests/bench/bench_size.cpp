// Case 7: the size of the stripped program file, the DLLs it imports and
// the marks that keep address randomisation and no-execute data, read from
// the file itself.
#include <string>
#include <vector>

#include "tests/bench/bench.h"
#include "tests/support/fixture_paths.h"
#include "tests/support/pe_layout.h"

namespace {

constexpr long long SIZE_LIMIT = 36 * 1024;
const char STRIPPED_PROGRAM[] = "vantrel-stripped.exe";

// What the case reads from the headers of a PE32 image.
struct ImageFacts {
    bool valid = false;
    std::vector<std::string> dlls;   // imported DLLs, in file order
    uint16_t dllCharacteristics = 0;
    bool relocationsKept = false;    // a base relocation table, and the file not marked stripped of it
};

ImageFacts ReadImage(const std::vector<uint8_t>& bytes)
{
    ImageFacts facts;
    const PeLayout layout = ReadPeLayout(bytes);
    if (!layout.valid || layout.pe32Plus) return facts;
    facts.valid = true;
    facts.dllCharacteristics = layout.dllCharacteristics;
    const bool relocations = layout.dataDirectories.size() > DIRECTORY_BASE_RELOCATION &&
                             layout.dataDirectories[DIRECTORY_BASE_RELOCATION].rva &&
                             layout.dataDirectories[DIRECTORY_BASE_RELOCATION].size;
    facts.relocationsKept = relocations && !(layout.characteristics & IMAGE_FILE_RELOCS_STRIPPED);
    facts.dlls = ImportedDlls(layout, bytes);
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
    std::vector<uint8_t> bytes;
    ReadWholeFile(path, bytes);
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
