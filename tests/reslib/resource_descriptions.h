// What a loaded resource shows, as one text, for comparing the library's
// result with the plain call's on the same file: an icon's kind, size, hot
// spot and pixels over black and over white, a bitmap's size, depth and
// pixels, a menu's items with their type, state, text and id (recursively),
// a string's text. Equal texts mean the same resource.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <string>

#include "tests/support/library_loaders.h"

std::string DescribeIcon(HICON icon);
std::string DescribeBitmap(HBITMAP bitmap);
std::string DescribeMenu(HMENU menu);
// "none" when nothing loaded.
std::string DescribeLoaded(LoadedKind kind, const Loaded& loaded);

// One resource a test asks for, by number (0 and up) or name.
struct Probe {
    LoadedKind kind;
    int32_t number;
    const char* name;
};
// "icon 1", "menu BAUM".
std::string DescribeProbe(const Probe& probe);
// What the damage seed (the first fixture file's resources) holds, by
// number and by name, through all five loaders.
extern const Probe SEED_PROBES[12];

// The resource through the library's full form, or through the plain call
// on the file mapped by hand as the library maps it; described, released.
constexpr int32_t DESCRIBED_STRING_MAXIMUM = 4000;
std::string LibraryDescription(const std::string& file, LoadedKind kind, int32_t number, const char* name);
std::string PlainDescription(const std::string& file, LoadedKind kind, int32_t number, const char* name);
