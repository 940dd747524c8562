// The numbers of the resource types the loaders read, as the tests' own
// readers and builders of PE files name them. Plain C++, no Windows
// headers, so that the build machine's tools can take them too.
#pragma once

#include <stdint.h>

constexpr uint32_t TYPE_CURSOR = 1;
constexpr uint32_t TYPE_BITMAP = 2;
constexpr uint32_t TYPE_ICON = 3;
constexpr uint32_t TYPE_MENU = 4;
constexpr uint32_t TYPE_STRING = 6;
constexpr uint32_t TYPE_GROUP_CURSOR = 12;
constexpr uint32_t TYPE_GROUP_ICON = 14;
