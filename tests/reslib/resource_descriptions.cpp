/*
 * Turns loaded resources into texts that can be compared and printed. DescribeLoaded picks the
 * describer by kind: pictures are rendered and shortened by Summary, menus are walked item by item
 * and into their submenus. LibraryDescription and PlainDescription put the same steps around two
 * ways of loading. Both describe before they release, because the describers read from the live
 * handle.
 */
#include "tests/reslib/resource_descriptions.h"

#include <sstream>
#include <vector>

#include "tests/reslib/reslib_test.h"
#include "tests/support/pixels.h"

namespace {

// Count, the first few and a hash of all: enough to tell two pictures
// apart, short enough to print.
std::string Summary(const std::vector<DWORD>& pixels)
{
    uint64_t hash = 1469598103934665603ull;
    // Multiplying after each XOR makes the result depend on the order of the pixels, not just on
    // their values; the unsigned product wraps at 64 bits.
    for (DWORD pixel : pixels) hash = (hash ^ pixel) * 1099511628211ull;
    std::ostringstream out;
    // The count goes out before the first std::hex, which stays set on the stream and would turn
    // it hexadecimal.
    out << pixels.size() << " pixels";
    for (size_t i = 0; i < pixels.size() && i < 4; ++i) out << " " << std::hex << pixels[i];
    out << " hash " << std::hex << hash;
    return out.str();
}

}  // namespace

// Size, hot spot, kind and the picture drawn at its own size over black
// and over white (so that mask and alpha show).
std::string DescribeIcon(HICON icon)
{
    if (!icon) return "none";
    ICONINFO info{};
    // GetIconInfo makes new bitmaps for the mask and the colours, which belong to the caller and
    // are deleted below once the size is read.
    if (!GetIconInfo(icon, &info)) return "no icon info";
    BITMAP mask{};
    GetObjectA(info.hbmMask, sizeof(mask), &mask);
    const int width = mask.bmWidth;
    // An icon without a colour bitmap keeps two masks one above the other, so a mask of 32 x 64
    // means a picture of 32 x 32.
    const int height = info.hbmColor ? mask.bmHeight : mask.bmHeight / 2;
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    auto draw = [&](DWORD background) {
        return RenderPixels(width, height, [&](HDC dc) {
                   PatBlt(dc, 0, 0, width, height, background);
                   return DrawIconEx(dc, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL) != 0;
               })
            .data;
    };
    std::ostringstream out;
    out << (info.fIcon ? "icon " : "cursor ") << width << "x" << height << " hot spot " << info.xHotspot << ","
        << info.yHotspot << " on black " << Summary(draw(BLACKNESS)) << " on white " << Summary(draw(WHITENESS));
    return out.str();
}

std::string DescribeBitmap(HBITMAP bitmap)
{
    if (!bitmap) return "none";
    BITMAP info{};
    GetObjectA(bitmap, sizeof(info), &info);
    std::ostringstream out;
    out << info.bmWidth << "x" << info.bmHeight << " " << info.bmBitsPixel << " bits " << info.bmPlanes << " planes "
        << Summary(BitmapPixels(bitmap));
    return out.str();
}

std::string DescribeMenu(HMENU menu)
{
    if (!menu) return "none";
    std::ostringstream out;
    // A handle that is no menu gives -1: the loop does not run and the text is "[-1:]".
    const int count = GetMenuItemCount(menu);
    out << "[" << count << ":";
    for (int i = 0; i < count; ++i) {
        char text[256] = "";
        MENUITEMINFOA item{};
        item.cbSize = sizeof(item);
        item.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
        item.dwTypeData = text;
        // GetMenuItemInfoA overwrites cch with the length of the text, so the structure is filled
        // afresh for each item.
        item.cch = sizeof(text);
        GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &item);
        // Type and state are hexadecimal; the stream stays so until the id below switches it back.
        out << " {" << std::hex << item.fType << " " << item.fState << " \"" << PrintableBytes(text) << "\"";
        // A popup's id is its menu handle, also where the system attached
        // no submenu (Wine attaches none deeper than 30 levels): new on
        // every load.
        HMENU idAsMenu = reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.wID));
        if (item.hSubMenu) out << " " << DescribeMenu(item.hSubMenu);
        else if (item.wID > 0xFFFF && IsMenu(idAsMenu)) out << " (a menu's handle)";
        else out << " " << std::dec << item.wID;
        out << "}";
    }
    out << "]";
    return out.str();
}

std::string DescribeLoaded(LoadedKind kind, const Loaded& loaded)
{
    switch (kind) {
    case LoadedKind::Menu: return DescribeMenu(static_cast<HMENU>(loaded.handle));
    case LoadedKind::Icon:
    case LoadedKind::Cursor: return DescribeIcon(static_cast<HICON>(loaded.handle));
    case LoadedKind::Bitmap: return DescribeBitmap(static_cast<HBITMAP>(loaded.handle));
    // A string that is empty and one that did not load both read "none".
    case LoadedKind::String: return loaded.text.empty() ? "none" : "\"" + PrintableBytes(loaded.text) + "\"";
    }
    return "?";
}

std::string DescribeProbe(const Probe& p)
{
    // A number of 0 or more decides alone; the name is read only when the number is negative.
    return std::string(LoaderOf(p.kind).name) + " " + (p.number >= 0 ? std::to_string(p.number) : p.name);
}

// Rows with -1 go by name. Strings have numbers only, so their name is null, which DescribeProbe
// never reaches because their numbers are positive.
const Probe SEED_PROBES[12] = {
    {LoadedKind::Menu, 1, ""},       {LoadedKind::Menu, -1, "BAUM"},     {LoadedKind::Icon, 1, ""},
    {LoadedKind::Icon, -1, "PICTURE"}, {LoadedKind::Cursor, 1, ""},      {LoadedKind::Cursor, -1, "POINTER"},
    {LoadedKind::Bitmap, 1, ""},     {LoadedKind::Bitmap, -1, "IMAGE"},  {LoadedKind::String, 1, nullptr},
    {LoadedKind::String, 2, nullptr}, {LoadedKind::String, 100, nullptr}, {LoadedKind::String, 200, nullptr},
};

std::string LibraryDescription(const std::string& file, LoadedKind kind, int32_t number, const char* name)
{
    Loaded loaded = LibraryLoad(kind, number, name, 0, file.c_str(), DESCRIBED_STRING_MAXIMUM);
    const std::string description = DescribeLoaded(kind, loaded);
    ReleaseLoaded(kind, loaded);
    return description;
}

std::string PlainDescription(const std::string& file, LoadedKind kind, int32_t number, const char* name)
{
    HMODULE module = MapResourceFile(file.c_str());
    if (!module) return "the file does not map";
    Loaded loaded = PlainLoad(kind, module, number, name, DESCRIBED_STRING_MAXIMUM);
    const std::string description = DescribeLoaded(kind, loaded);
    ReleaseLoaded(kind, loaded);
    // The mapping goes last, after the resource loaded from it was described and released.
    FreeLibrary(module);
    return description;
}
