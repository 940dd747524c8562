// The resource access library: menus, icons, bitmaps, cursors and
// string-table entries from the program's own module or from an executable
// file the caller names, by number or by name, with German failure reports.
//
// Set-up before the first call and the end after the last, in the order
// the demo program uses (lifecycle/runtime_lifecycle.h, library
// vantrel_lifecycle):
//     ProgramInstance = GetModuleHandleA(nullptr);
//     RuntimeStartup();
//     ...
//     RuntimeShutdown();
//     HeapDestroy(MainHeap);
//
// Numbers of 0 and up select a resource by number (system numbers come
// from the system), negative numbers select it by name. An empty or null
// file name means the program's own module. With a non-zero report flag a
// failure is shown in a message box. Handles belong to the caller.
//
// Text results come back through the work area:
//     StringVariable text = nullptr;
//     StringAssignFromWork(&text, LoadStringResource(WorkCursor, 1, 100, 0));
//     ...
//     StringFree(text);
#pragma once

#include <windows.h>
#include <stdint.h>

#include "lifecycle/runtime_lifecycle.h"
#include "runtime/heaps.h"
#include "runtime/message_box_modal.h"
#include "runtime/module_table.h"
#include "runtime/work_area.h"

// Every loader call that names a file opens it into this slot and closes
// the slot again before it returns.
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

int32_t LibraryStartup();
int32_t LibraryShutdown();
char* LibraryVersionShort(char* destination);
char* LibraryVersionLong(char* destination);
int32_t ShowLibraryInfo();
