// The resource access library: menus, icons, bitmaps, cursors and
// string-table entries from the program's own module or from an executable
// file the caller names, by number or by name, with German failure reports.
//
// A program that only loads resources sets everything up with one pair:
//     vantrel::ReslibStartup();
//     ... library calls ...
//     vantrel::ReslibShutdown();
// (A program with windows and controls uses vantrel::RuntimeStartup and
// vantrel::RuntimeShutdown of <vantrel/vantrel.h> instead.)
//
// Threads: the library and the runtime belong to the thread that set them
// up. A loader called from any other thread loads nothing, shows no box and
// gives 0 or the empty text, with the last error ERROR_INVALID_THREAD_ID.
//
// Numbers of 0 and up select a resource by number (system numbers come
// from the system), negative numbers select it by name. An empty or null
// file name means the program's own module. With a non-zero report flag a
// failure is shown in a message box. Handles belong to the caller. Every
// loader sets the thread's last error: 0 when it loaded, else the reason.
//
// Names and file names are the caller's texts, in the active code page
// (UTF-8 in a program whose manifest asks for it). The library's own texts,
// German, reach the system in that code page once LibraryStartup has run.
//
// Text results come back through the work area:
//     vantrel::StringVariable text = nullptr;
//     vantrel::StringAssignFromWork(&text, vantrel::LoadStringResource(vantrel::WorkCursor, 1, 100, 0));
//     ...
//     vantrel::StringFree(text);
#pragma once

#include <windows.h>
#include <stdint.h>

#include "vantrel/core.h"

namespace vantrel {

// Every loader call that names a file opens it into this slot of the module
// table and closes the slot again before it returns.
constexpr ObjectId LOADER_MODULE_SLOT = 1;

HMENU LoadMenuResource(int32_t number, const char* name, int32_t reportFlag, const char* fileName);
HMENU LoadMenuResource(int32_t number, const char* name, int32_t reportFlag);
HICON LoadIconResource(int32_t number, const char* name, int32_t reportFlag, const char* fileName);
HICON LoadIconResource(int32_t number, const char* name, int32_t reportFlag);
HBITMAP LoadBitmapResource(int32_t number, const char* name, int32_t reportFlag, const char* fileName);
HBITMAP LoadBitmapResource(int32_t number, const char* name, int32_t reportFlag);
HCURSOR LoadCursorResource(int32_t number, const char* name, int32_t reportFlag, const char* fileName);
HCURSOR LoadCursorResource(int32_t number, const char* name, int32_t reportFlag);

// Text-returning: the destination is the caller's current work cursor.
// A maximum length of 0 stands for 255.
char* LoadStringResource(char* destination, int32_t number, int32_t maximumLength,
                         int32_t reportFlag, const char* fileName);
char* LoadStringResource(char* destination, int32_t number, int32_t maximumLength,
                         int32_t reportFlag);

// The library's own pair: ProgramInstance (when the caller has not set
// it), both heaps, the module table, the library and the work area; and
// the end of all of them, so that the caller destroys nothing by hand.
void ReslibStartup();
void ReslibShutdown();

// The library's part of a start-up and a shutdown (the pairs call them).
int32_t LibraryStartup();
int32_t LibraryShutdown();
char* LibraryVersionShort(char* destination);
char* LibraryVersionLong(char* destination);
int32_t ShowLibraryInfo();

}  // namespace vantrel
