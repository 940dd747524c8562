#include "tests/fuzz/corpus_compare.h"

#include <stdint.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fuzz/route_calls.h"
#include "tests/support/format_facts.h"

namespace {

constexpr int MAX_MENU_DEPTH = 32;
constexpr int MENU_TEXT_MAXIMUM = 1024;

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
    header.bmiHeader.biHeight = -info.bmHeight;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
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
        if (difference.empty() && plain.hbmColor) difference = CompareBits("colour", plain.hbmColor, library.hbmColor);
    }
    for (HBITMAP bitmap : {plain.hbmColor, plain.hbmMask, library.hbmColor, library.hbmMask})
        if (bitmap) DeleteObject(bitmap);
    return difference;
}

std::string CompareMenus(HMENU a, HMENU b, int depth)
{
    const int count = GetMenuItemCount(a);
    if (count != GetMenuItemCount(b))
        return "depth " + std::to_string(depth) + ": " + std::to_string(count) + " items, library " +
               std::to_string(GetMenuItemCount(b));
    if (depth > MAX_MENU_DEPTH) return {};
    for (int i = 0; i < count; ++i) {
        char plainText[MENU_TEXT_MAXIMUM] = "";
        char libraryText[MENU_TEXT_MAXIMUM] = "";
        MENUITEMINFOA plain{};
        plain.cbSize = sizeof(plain);
        plain.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        MENUITEMINFOA library = plain;
        plain.dwTypeData = plainText;
        plain.cch = MENU_TEXT_MAXIMUM;
        library.dwTypeData = libraryText;
        library.cch = MENU_TEXT_MAXIMUM;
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
        std::snprintf(text, sizeof(text), "%lu bytes, version %u", size, u16(0));
    else if ((call.kind == LoadedKind::Icon || call.kind == LoadedKind::Cursor) && size >= 6)
        std::snprintf(text, sizeof(text), "%lu bytes, %u members", size, u16(4));
    else
        std::snprintf(text, sizeof(text), "%lu bytes", size);
    return text;
}

void Note(ChannelBlock& block, const std::string& line)
{
    const size_t used = std::strlen(block.corpusNotes);
    if (used + line.size() + 2 >= sizeof(block.corpusNotes)) return;
    std::memcpy(block.corpusNotes + used, line.c_str(), line.size());
    block.corpusNotes[used + line.size()] = '\n';
    block.corpusNotes[used + line.size() + 1] = '\0';
}

}  // namespace

void CompareCorpusFile(ChannelBlock& block)
{
    std::memset(block.corpus, 0, sizeof(block.corpus));
    block.corpusNotes[0] = '\0';
    block.callsStarted = 1;
    HMODULE module = MapResourceFile(block.path);
    if (!module) {
        Note(block, "the file does not map");
        return;
    }
    for (int32_t i = 0; i < block.callCount; ++i) {
        block.callsStarted = i + 1;
        const LoaderCall& call = block.calls[i];
        CorpusCounts& counts = block.corpus[static_cast<int>(call.kind)];
        if (IsSystemNumber(call)) {
            ++counts.system;
            continue;
        }
        Loaded plain = PlainLoad(call, module);
        if (!plain.Any()) continue;
        ++counts.tried;
        ++block.loaded;
        Loaded library = LibraryLoad(call, block.path);
        if (!library.Any()) {
            ++counts.refused;
            Note(block, "refused " + DescribeCall(call) + ": " + ResourceForm(module, call));
        } else {
            const std::string difference = Compare(call.kind, plain, library);
            if (difference.empty()) {
                ++counts.both;
            } else {
                ++counts.different;
                Note(block, "different " + DescribeCall(call) + ": " + difference);
            }
        }
        ReleaseLoaded(call.kind, plain);
        ReleaseLoaded(call.kind, library);
    }
    FreeLibrary(module);
}
