// Facts of the formats the tests build and read, each written once. They
// come from the formats themselves, not from the product's headers: the
// tests do not trust the reader they test. Plain numbers, so that the host
// fuzz harness (tests/fuzz/host, built for Linux) takes them too.
#pragma once

#include <stdint.h>

// Menu templates: the item flags that shape the tree.
constexpr uint16_t MENU_POPUP = 0x10;    // MF_POPUP: the item opens a submenu
constexpr uint16_t MENU_END = 0x80;      // MF_END: the last item of its menu
constexpr uint16_t MENUEX_POPUP = 0x01;  // an extended item's "opens a submenu" bit

// String tables: string n lies in block n / 16 + 1, at entry n % 16.
constexpr uint32_t STRINGS_PER_BLOCK = 16;
constexpr uint32_t StringBlockOf(uint32_t number)
{
    return number / STRINGS_PER_BLOCK + 1;
}

// A file mapped for resources only (LOAD_LIBRARY_AS_DATAFILE |
// LOAD_LIBRARY_AS_IMAGE_RESOURCE, as the library maps a named file) gives a
// handle whose low two bits are flags; the rest is the image's base.
constexpr uint32_t DATA_FILE_MAPPING = 0x00000002 | 0x00000020;
constexpr uintptr_t DATA_FILE_HANDLE_BITS = 3;
// The bit of such a handle that says the image lies at its RVAs.
constexpr uintptr_t DATA_FILE_HANDLE_IMAGE = 2;

// Resource directories: the high bit of an entry's name word says the name
// is a text (the rest its offset), that of its offset word that it leads
// to a directory.
constexpr uint32_t RESOURCE_ENTRY_NAMED = 0x80000000;
constexpr uint32_t RESOURCE_ENTRY_DIRECTORY = 0x80000000;
