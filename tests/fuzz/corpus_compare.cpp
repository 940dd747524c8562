#include "tests/fuzz/corpus_compare.h"

#include <stdint.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fuzz/route_calls.h"
#include "tests/support/format_facts.h"
#include "vantrel/resource_file.h"

namespace {

constexpr int MAX_MENU_DEPTH = 32;
constexpr int MENU_TEXT_MAXIMUM = 1024;

// A bitmap that is null or can't be queried stays at size zero with no pixels, so two such bitmaps
// compare as alike. The depth is the bitmap's own, although the pixels are converted to 32 bits.
struct BitmapBits {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    std::vector<DWORD> pixels;  // as 32-bit top-down
};

BitmapBits ReadBits(HBITMAP bitmap)
{
    BitmapBits bits;
    BITMAP info{};
    if (!bitmap || !GetObjectA(bitmap, sizeof(info), &info)) return bits;
    bits.width = info.bmWidth;
    bits.height = info.bmHeight;
    bits.bitsPerPixel = info.bmBitsPixel;
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = info.bmWidth;
    // A negative height asks for the top row first, so a pixel's index divides into row and
    // column: in a bitmap 16 wide, pixel 35 is row 2, column 3.
    header.bmiHeader.biHeight = -info.bmHeight;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    // Rows of 32-bit pixels need no padding, so width times height is exactly what GetDIBits
    // fills.
    bits.pixels.resize(static_cast<size_t>(info.bmWidth) * info.bmHeight);
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, info.bmHeight, bits.pixels.data(), &header, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return bits;
}

std::string CompareBits(const char* what, HBITMAP a, HBITMAP b)
{
    const BitmapBits plain = ReadBits(a);
    const BitmapBits library = ReadBits(b);
    char text[160];
    // Must come before the pixel loop, which indexes both vectors by the size of the plain one.
    // The depth counts too: the same colours at 8 and at 32 bits are a difference.
    if (plain.width != library.width || plain.height != library.height || plain.bitsPerPixel != library.bitsPerPixel) {
        std::snprintf(text, sizeof(text), "%s %dx%dx%d, library %dx%dx%d", what, plain.width, plain.height,
                      plain.bitsPerPixel, library.width, library.height, library.bitsPerPixel);
        return text;
    }
    for (size_t i = 0; i < plain.pixels.size(); ++i) {
        if (plain.pixels[i] != library.pixels[i]) {
            std::snprintf(text, sizeof(text), "%s pixel %u is %06lX, library %06lX", what, static_cast<unsigned>(i),
                          plain.pixels[i], library.pixels[i]);
            return text;
        }
    }
    return {};
}

// GetIconInfo hands out new bitmaps that the caller must delete. That is why each outcome is put
// in `difference` and the function has one exit, after the deletion; the structures start zeroed,
// so a failed query leaves nothing to delete.
std::string CompareIcons(HICON a, HICON b)
{
    ICONINFO plain{};
    ICONINFO library{};
    const bool gotPlain = GetIconInfo(a, &plain);
    const bool gotLibrary = GetIconInfo(b, &library);
    std::string difference;
    if (!gotPlain || !gotLibrary) {
        difference = "no icon information";
    } else if (plain.fIcon != library.fIcon || plain.xHotspot != library.xHotspot || plain.yHotspot != library.yHotspot) {
        char text[120];
        std::snprintf(text, sizeof(text), "hot spot %lu,%lu, library %lu,%lu", plain.xHotspot, plain.yHotspot,
                      library.xHotspot, library.yHotspot);
        difference = text;
    } else if ((plain.hbmColor != nullptr) != (library.hbmColor != nullptr)) {
        difference = "colour bitmap on one side only";
    } else {
        difference = CompareBits("mask", plain.hbmMask, library.hbmMask);
        // A black and white icon has no colour bitmap: its mask holds both halves of the picture,
        // and the comparison above has covered it.
        if (difference.empty() && plain.hbmColor) difference = CompareBits("colour", plain.hbmColor, library.hbmColor);
    }
    for (HBITMAP bitmap : {plain.hbmColor, plain.hbmMask, library.hbmColor, library.hbmMask})
        if (bitmap) DeleteObject(bitmap);
    return difference;
}

// Walks both menus in step, by position, and goes down into each popup; the first difference at
// any level ends the walk.
std::string CompareMenus(HMENU a, HMENU b, int depth)
{
    const int count = GetMenuItemCount(a);
    if (count != GetMenuItemCount(b))
        return "depth " + std::to_string(depth) + ": " + std::to_string(count) + " items, library " +
               std::to_string(GetMenuItemCount(b));
    // Bounds the recursion and so the stack. Items are compared at depths 0 to 32; at depth 33
    // only the item counts are, and the rest passes as alike.
    if (depth > MAX_MENU_DEPTH) return {};
    for (int i = 0; i < count; ++i) {
        char plainText[MENU_TEXT_MAXIMUM] = "";
        char libraryText[MENU_TEXT_MAXIMUM] = "";
        MENUITEMINFOA plain{};
        plain.cbSize = sizeof(plain);
        plain.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        // Copied before the text pointers are set, so that each side gets its own buffer.
        MENUITEMINFOA library = plain;
        plain.dwTypeData = plainText;
        plain.cch = MENU_TEXT_MAXIMUM;
        library.dwTypeData = libraryText;
        library.cch = MENU_TEXT_MAXIMUM;
        // TRUE selects the item by position; ids may repeat within a menu, and popups have none of
        // their own.
        GetMenuItemInfoA(a, i, TRUE, &plain);
        GetMenuItemInfoA(b, i, TRUE, &library);
        const std::string where = "depth " + std::to_string(depth) + " item " + std::to_string(i);
        // A popup's id is its submenu's handle, which is new on every load.
        if (plain.fType != library.fType || plain.fState != library.fState ||
            (!plain.hSubMenu && plain.wID != library.wID)) {
            char text[120];
            std::snprintf(text, sizeof(text), ": type %X state %X id %u, library %X %X %u", plain.fType, plain.fState,
                          plain.wID, library.fType, library.fState, library.wID);
            return where + text;
        }
        if (std::strcmp(plainText, libraryText) != 0) return where + ": text \"" + plainText + "\", library \"" + libraryText + "\"";
        if ((plain.hSubMenu != nullptr) != (library.hSubMenu != nullptr)) return where + ": popup on one side only";
        // Both sides have a popup here, since the check above has returned otherwise.
        if (plain.hSubMenu) {
            const std::string inner = CompareMenus(plain.hSubMenu, library.hSubMenu, depth + 1);
            if (!inner.empty()) return inner;
        }
    }
    return {};
}

std::string Compare(LoadedKind kind, const Loaded& plain, const Loaded& library)
{
    switch (kind) {
    case LoadedKind::Menu: return CompareMenus(static_cast<HMENU>(plain.handle), static_cast<HMENU>(library.handle), 0);
    case LoadedKind::Icon:
    case LoadedKind::Cursor: return CompareIcons(static_cast<HICON>(plain.handle), static_cast<HICON>(library.handle));
    case LoadedKind::Bitmap: return CompareBits("bitmap", static_cast<HBITMAP>(plain.handle), static_cast<HBITMAP>(library.handle));
    case LoadedKind::String:
        return plain.text == library.text ? std::string() : "text of " + std::to_string(plain.text.size()) +
                                                                 " characters, library " + std::to_string(library.text.size());
    }
    return {};
}

// What a refused resource looks like, read through the system from the
// valid file: the form a check may have turned down.
std::string ResourceForm(HMODULE module, const LoaderCall& call)
{
    LPCSTR name = call.number >= 0 ? MAKEINTRESOURCEA(call.number) : call.name;
    if (call.kind == LoadedKind::String) name = MAKEINTRESOURCEA(StringBlockOf(static_cast<uint32_t>(call.number)));
    HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(LoaderOf(call.kind).resourceType));
    if (!found) return "not found by the system";
    const DWORD size = SizeofResource(module, found);
    const uint8_t* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
    char text[160];
    if (!bytes) return "no bytes";
    auto u16 = [bytes](DWORD at) { return static_cast<unsigned>(bytes[at] | bytes[at + 1] << 8); };
    auto u32 = [&](DWORD at) { return static_cast<unsigned long>(u16(at) | static_cast<unsigned long>(u16(at + 2)) << 16); };
    if (call.kind == LoadedKind::Bitmap && size >= 40)
        std::snprintf(text, sizeof(text), "%lu bytes, header %lu, %ld x %ld, %u bits, compression %lu", size, u32(0),
                      static_cast<long>(u32(4)), static_cast<long>(u32(8)), u16(14), u32(16));
    else if (call.kind == LoadedKind::Menu && size >= 4)
        // An extended template is parsed at its address in the view: the
        // alignment the library's copy must keep.
        std::snprintf(text, sizeof(text), "%lu bytes, version %u, at %u modulo 4", size, u16(0),
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(bytes) & 3));
    else if ((call.kind == LoadedKind::Icon || call.kind == LoadedKind::Cursor) && size >= 6)
        std::snprintf(text, sizeof(text), "%lu bytes, %u members", size, u16(4));
    else
        std::snprintf(text, sizeof(text), "%lu bytes", size);
    return text;
}

void Note(ChannelBlock& block, const std::string& line)
{
    const size_t used = std::strlen(block.corpusNotes);
    // A line goes in whole or not at all; the 2 is for the newline and the terminator. With 15990
    // of 16000 bytes used, a line of 7 characters fits and one of 8 is dropped, while a later,
    // shorter one may still fit.
    if (used + line.size() + 2 >= sizeof(block.corpusNotes)) return;
    std::memcpy(block.corpusNotes + used, line.c_str(), line.size());
    block.corpusNotes[used + line.size()] = '\n';
    block.corpusNotes[used + line.size() + 1] = '\0';
}

// The same call through the file held open.
Loaded OpenFileLoad(const LoaderCall& call, HMODULE file)
{
    const char* name = call.number >= 0 ? nullptr : call.name;
    Loaded loaded;
    switch (call.kind) {
    case LoadedKind::Menu: loaded.handle = vantrel::LoadFileMenuResource(file, call.number, name, 0); break;
    case LoadedKind::Icon: loaded.handle = vantrel::LoadFileIconResource(file, call.number, name, 0); break;
    case LoadedKind::Bitmap: loaded.handle = vantrel::LoadFileBitmapResource(file, call.number, name, 0); break;
    case LoadedKind::Cursor: loaded.handle = vantrel::LoadFileCursorResource(file, call.number, name, 0); break;
    case LoadedKind::String: {
        std::string buffer(static_cast<size_t>(STRING_CALL_MAXIMUM) + 1, '\0');
        vantrel::LoadFileStringInto(file, call.number, &buffer[0], STRING_CALL_MAXIMUM + 1, 0);
        loaded.text = buffer.c_str();
        break;
    }
    }
    return loaded;
}

// An icon or cursor that no group answers, only an animated resource:
// the loaders' fallback.
int AnimatedSlot(HMODULE module, const LoaderCall& call)
{
    if (call.kind != LoadedKind::Icon && call.kind != LoadedKind::Cursor) return -1;
    const bool icon = call.kind == LoadedKind::Icon;
    LPCSTR name = call.number >= 0 ? MAKEINTRESOURCEA(call.number) : call.name;
    if (FindResourceA(module, name, icon ? RT_GROUP_ICON : RT_GROUP_CURSOR)) return -1;
    return FindResourceA(module, name, icon ? RT_ANIICON : RT_ANICURSOR) ? (icon ? 0 : 1) : -1;
}

void Count(ChannelBlock& block, CorpusCounts& counts, const char* route, const LoaderCall& call, HMODULE module,
           const Loaded& plain, const Loaded& library)
{
    ++counts.tried;
    if (!library.Any()) {
        ++counts.refused;
        Note(block, std::string("refused ") + route + DescribeCall(call) + ": " + ResourceForm(module, call));
        return;
    }
    const std::string difference = Compare(call.kind, plain, library);
    if (difference.empty()) {
        ++counts.both;
        return;
    }
    ++counts.different;
    const std::string form = call.kind == LoadedKind::Menu ? " (" + ResourceForm(module, call) + ")" : "";
    Note(block, std::string("different ") + route + DescribeCall(call) + ": " + difference + form);
}

// ---- Listings --------------------------------------------------------------

// One entry of a level as text: "7", "NAME", or a language with its size.
using Level = std::vector<std::string>;

std::string NumberOrName(ULONG_PTR id)
{
    if (IS_INTRESOURCE(id)) return std::to_string(static_cast<unsigned>(id));
    return std::string("\"") + reinterpret_cast<const char*>(id) + "\"";
}

BOOL CALLBACK SystemType(HMODULE, LPSTR type, LONG_PTR context)
{
    reinterpret_cast<Level*>(context)->push_back(NumberOrName(reinterpret_cast<ULONG_PTR>(type)));
    return TRUE;
}

BOOL CALLBACK SystemName(HMODULE, LPCSTR, LPSTR name, LONG_PTR context)
{
    reinterpret_cast<Level*>(context)->push_back(NumberOrName(reinterpret_cast<ULONG_PTR>(name)));
    return TRUE;
}

struct SystemLanguages {
    Level level;
    LPCSTR type;
    LPCSTR name;
};

BOOL CALLBACK SystemLanguage(HMODULE module, LPCSTR, LPCSTR, WORD language, LONG_PTR context)
{
    SystemLanguages& languages = *reinterpret_cast<SystemLanguages*>(context);
    HRSRC found = FindResourceExA(module, languages.type, languages.name, language);
    languages.level.push_back(std::to_string(language) + " of " +
                              std::to_string(found ? SizeofResource(module, found) : 0) + " bytes");
    return TRUE;
}

bool LibraryEntry(void* context, const vantrel::ResourceEntry& entry)
{
    Level& level = *static_cast<Level*>(context);
    if (entry.name) level.push_back(std::string("\"") + entry.name + "\"");
    else level.push_back(std::to_string(entry.number));
    return true;
}

bool LibraryLanguage(void* context, const vantrel::ResourceEntry& entry)
{
    static_cast<Level*>(context)->push_back(std::to_string(entry.language) + " of " + std::to_string(entry.size) +
                                             " bytes");
    return true;
}

// The library's level against the system's, entry by entry: what the
// system lists and the library not is refused, an entry in its place that
// reads otherwise (or one more) is different.
void CompareLevel(ChannelBlock& block, const std::string& where, const Level& system, const Level& library)
{
    CorpusCounts& counts = block.listing;
    bool noted = false;
    for (size_t i = 0; i < system.size() || i < library.size(); ++i) {
        if (i < system.size()) ++counts.tried;
        std::string difference;
        if (i >= library.size()) {
            ++counts.refused;
            difference = "entry " + std::to_string(i) + " " + system[i] + " missing";
        } else if (i >= system.size()) {
            ++counts.different;
            difference = "entry " + std::to_string(i) + " " + library[i] + " the system does not list";
        } else if (system[i] != library[i]) {
            ++counts.different;
            difference = "entry " + std::to_string(i) + " " + system[i] + ", library " + library[i];
        } else {
            ++counts.both;
        }
        if (!difference.empty() && !noted) {
            Note(block, "listing " + where + ": " + difference + " (" + std::to_string(system.size()) +
                            " entries, library " + std::to_string(library.size()) + ")");
            noted = true;
        }
    }
}

// A level's key for both sides: the system's pointer-or-name, the
// library's number or name.
struct LevelKey {
    std::string text;
    int32_t number;
    LPCSTR System() const { return number >= 0 ? MAKEINTRESOURCEA(number) : text.c_str(); }
    const char* Library() const { return number >= 0 ? nullptr : text.c_str(); }
};

LevelKey KeyOfEntry(const std::string& listed)
{
    if (!listed.empty() && listed[0] == '"') return {listed.substr(1, listed.size() - 2), -1};
    return {{}, std::stoi(listed)};
}

void CompareListings(ChannelBlock& block, HMODULE module, HMODULE file)
{
    Level systemTypes;
    Level libraryTypes;
    EnumResourceTypesA(module, SystemType, reinterpret_cast<LONG_PTR>(&systemTypes));
    vantrel::ListResourceTypes(file, LibraryEntry, &libraryTypes);
    CompareLevel(block, "types", systemTypes, libraryTypes);
    for (const std::string& typeEntry : systemTypes) {
        const LevelKey type = KeyOfEntry(typeEntry);
        Level systemNames;
        Level libraryNames;
        EnumResourceNamesA(module, type.System(), SystemName, reinterpret_cast<LONG_PTR>(&systemNames));
        vantrel::ListResourceNames(file, type.number, type.Library(), LibraryEntry, &libraryNames);
        CompareLevel(block, "names of type " + typeEntry, systemNames, libraryNames);
        for (const std::string& nameEntry : systemNames) {
            const LevelKey name = KeyOfEntry(nameEntry);
            SystemLanguages system{{}, type.System(), name.System()};
            Level libraryLanguages;
            EnumResourceLanguagesA(module, type.System(), name.System(), SystemLanguage,
                                   reinterpret_cast<LONG_PTR>(&system));
            vantrel::ListResourceLanguages(file, type.number, type.Library(), name.number, name.Library(),
                                           LibraryLanguage, &libraryLanguages);
            CompareLevel(block, "languages of " + typeEntry + "/" + nameEntry, system.level, libraryLanguages);
        }
    }
}

}  // namespace

void CompareCorpusFile(ChannelBlock& block)
{
    std::memset(block.corpus, 0, sizeof(block.corpus));
    std::memset(block.openFile, 0, sizeof(block.openFile));
    std::memset(block.animated, 0, sizeof(block.animated));
    std::memset(&block.listing, 0, sizeof(block.listing));
    block.corpusNotes[0] = '\0';
    block.callsStarted = 1;
    HMODULE module = MapResourceFile(block.path);
    if (!module) {
        Note(block, "the file does not map");
        return;
    }
    // The file held open: every call again through it, and its listings.
    HMODULE file = vantrel::OpenResourceFile(block.path, 0);
    if (!file) Note(block, "the file does not open: error " + std::to_string(GetLastError()));
    for (int32_t i = 0; i < block.callCount; ++i) {
        block.callsStarted = i + 1;
        const LoaderCall& call = block.calls[i];
        const int animated = AnimatedSlot(module, call);
        CorpusCounts& counts = animated >= 0 ? block.animated[animated] : block.corpus[static_cast<int>(call.kind)];
        if (IsSystemNumber(call)) {
            ++counts.system;
            continue;
        }
        Loaded plain = PlainLoad(call, module);
        if (!plain.Any()) continue;
        ++block.loaded;
        Loaded library = LibraryLoad(call, block.path);
        Count(block, counts, "", call, module, plain, library);
        ReleaseLoaded(call.kind, library);
        Loaded held = file ? OpenFileLoad(call, file) : Loaded{};
        Count(block, block.openFile[static_cast<int>(call.kind)], "through the open file ", call, module, plain,
              held);
        ReleaseLoaded(call.kind, held);
        ReleaseLoaded(call.kind, plain);
    }
    if (file) {
        CompareListings(block, module, file);
        vantrel::CloseResourceFile(file);
    }
    FreeLibrary(module);
}
