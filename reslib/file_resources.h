// Resources of a file the caller named, found and checked by the library
// itself before any of their bytes reach the system. A caller names files
// it did not make, and the system's loaders trust what they read: a menu
// to end, a string to fit its block, an icon's height, a bitmap's size.
// Here every structure a load reads is checked first, within the mapped
// view and within what was really read from the file, and only checked
// bytes are handed on. A resource that fails a check is one the file does
// not have. Internal to the library.
//
// The module is a file mapped by ModuleOpen (data file, image layout).
// The name is an integer identifier (MAKEINTRESOURCE) or a text, looked
// up as FindResourceA looks it up.
#pragma once

#include <windows.h>
#include <stdint.h>

namespace vantrel {

// Unshared images, the caller's to destroy, as LoadImageA would give them
// at that size, with LR_DEFAULTSIZE (a side of 0 is the system's size).
HICON LoadFileIcon(HMODULE module, LPCSTR name, int32_t width, int32_t height);
HCURSOR LoadFileCursor(HMODULE module, LPCSTR name, int32_t width, int32_t height);
// A bitmap compatible with the screen, as LoadBitmapA would give it.
HBITMAP LoadFileBitmap(HMODULE module, LPCSTR name);
HMENU LoadFileMenu(HMODULE module, LPCSTR name);
// Entry `number` (0 to 65535) of the file's string table, converted as
// LoadStringA converts it and cut to at most maximumLength characters,
// written to destination with its NUL (maximumLength + 1 bytes at most).
// Gives the entry's whole length in characters: 0 when it is missing or
// empty, or fails a check.
int32_t LoadFileString(HMODULE module, uint32_t number, char* destination, int32_t maximumLength);

}  // namespace vantrel
