// Resources of a file the caller named, found and checked by the library
// itself before any of their bytes reach the system. A caller names files
// it did not make, and the system's loaders trust what they read: a menu
// to end, a string to fit its block, an icon's height, a bitmap's size.
// The checks (resource_checks.h) decide from the file's headers and from a
// test of exactly the bytes they read in the mapped view; each resource's
// bytes are then copied once into a block of the main heap, checked there,
// and only that copy is handed to the system, so that a file changed under
// the view between the check and the use changes nothing. (A held file's
// string blocks are read where its shadow holds them, a private copy that
// stays as it was filled.) A resource that fails a check is one the file
// does not have. Internal to the library.
//
// The module is a file mapped by ModuleOpen or OpenResourceFile (data
// file, image layout).
// The name is an integer identifier (MAKEINTRESOURCE) or a text, looked
// up as FindResourceA looks it up: in upper case, "#123" as number 123.
//
// Every read here gives its result and its reason together; a reason is
// one of:
//   ERROR_RESOURCE_DATA_NOT_FOUND   the file has no resource directory that can be read
//   ERROR_RESOURCE_TYPE_NOT_FOUND   no resource of the kind
//   ERROR_RESOURCE_NAME_NOT_FOUND   none of the number or name (a "#" text that is no
//                                   16-bit number, a string number above 65535, an
//                                   empty or missing string entry)
//   ERROR_RESOURCE_LANG_NOT_FOUND   the name, but in no language
//   ERROR_INVALID_DATA              a directory, header or resource that fails the checks,
//                                   bytes the system refused after them, or a file cut
//                                   short from outside while it was read
//   ERROR_NOT_ENOUGH_MEMORY         no block for the copy (or for a long name), no DC of
//                                   the screen to make a bitmap with; this and the system's
//                                   other shortages (ERROR_OUTOFMEMORY, ERROR_NOT_ENOUGH_QUOTA
//                                   ...) as the system gave them
//   (a refused string conversion: the system's reason)
//   ERROR_INVALID_PARAMETER         a negative size or maximum length
// The thread's last error is the system calls' scratch on the way; the
// loaders set it once, from the reason a read gives.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "reslib/loader_module.h"

namespace vantrel {

// The test of the view that the checks ask for, over exactly
// [rva, rva + size) of the image mapped at `context`: every region of it
// committed, of the view's own mapping, readable and not guarded.
bool ViewRangeReadable(const void* context, uint32_t rva, uint32_t size);

// A walk of the headers and directory of a file mapped by ModuleOpen, read
// as the loaders read them: in the shadow of the view, so that a page the
// file no longer backs reads as zeros instead of faulting. False, with the
// reason, when the image does not open, or when a page the walk read was
// cut off (ERROR_INVALID_DATA): what the walk found is then not to be
// used. One walk or load at a time: `walk` must not load from a file.
struct ImageHeaders;
typedef void (*FileImageWalk)(void* context, const ImageHeaders& headers);
bool WalkFileImage(HMODULE module, FileImageWalk walk, void* context);

// A file held open keeps its image from the opening: the headers, the
// section table and the directory as checked then (a private copy), and
// the readable ranges of its view. Without that (a file the table of held
// files has no room for, an opening the system was short for), each read
// opens the image again. KeepFileImage runs on the library's thread;
// ForgetFileImage on any thread, as a holder may end on any.
void KeepFileImage(HMODULE module);
void ForgetFileImage(HMODULE module);

// One resource of the file mapped at `module` (data file, image layout;
// held or not). The name is an integer identifier (MAKEINTRESOURCE) or a
// text, looked up as the kind's system loader looks it up. Menus and
// bitmaps as LoadMenuA and LoadBitmapA give them; icons and cursors
// unshared, the caller's to destroy. Width and height 0 and 0 give the
// image as LoadImageA with LR_DEFAULTSIZE gives it (the member of the
// system's icon or cursor size). Any other pair gives the member that
// LookupIconIdFromDirectoryEx picks for it, made by CreateIconFromResourceEx
// at that size: for two sides above 0 what LoadImageA with them and no
// flags gives. (With one side 0, LoadImageA may pick another member.)
// Where no group has the name, an animated cursor or icon of it (types 21
// and 22) is loaded, as LoadImageA loads it, once its own check passed.
LoadResult ReadFileResource(HMODULE module, ResourceKind kind, LPCSTR name, int32_t width, int32_t height);

// Entry `number` (0 to 65535) of the file's string table, converted as
// LoadStringA converts it and cut as it cuts (whole characters, at most
// maximumLength bytes), written to destination with its NUL
// (maximumLength + 1 bytes at most). `length` is the entry's whole length
// in characters, also when it was cut (to none at all, with a maximum
// length of 0), and `written` the bytes written before that NUL. Length 0,
// with the empty text, for an entry that is empty or missing alike (a
// string table holds no empty entry apart from a missing one), for one
// that fails a check and for a conversion the system refused; the reason
// tells them apart.
struct StringRead {
    int32_t length;
    int32_t written;
    DWORD reason;
};
StringRead ReadFileString(HMODULE module, uint32_t number, char* destination, int32_t maximumLength);

}  // namespace vantrel
