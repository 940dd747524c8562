// The import slots of the system functions that tests hook (see
// import_hook.h), each declared here once. A slot exists only in a program
// whose code calls the function; declaring it costs nothing elsewhere.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "tests/support/import_hook.h"

// KERNEL32
IMPORT_SLOT(ExitProcess, 4);
IMPORT_SLOT(FreeLibrary, 4);
IMPORT_SLOT(GetModuleHandleA, 4);
IMPORT_SLOT(HeapAlloc, 12);
IMPORT_SLOT(HeapCreate, 12);
IMPORT_SLOT(HeapDestroy, 4);
IMPORT_SLOT(HeapFree, 12);
IMPORT_SLOT(HeapReAlloc, 16);
IMPORT_SLOT(LoadLibraryExA, 12);
IMPORT_SLOT(SetErrorMode, 4);
IMPORT_SLOT(VirtualQuery, 12);
IMPORT_SLOT(MultiByteToWideChar, 24);
IMPORT_SLOT(WideCharToMultiByte, 32);

// USER32
IMPORT_SLOT(CreateAcceleratorTableA, 8);
IMPORT_SLOT(CreateIconFromResourceEx, 28);
IMPORT_SLOT(CreateWindowExA, 48);
IMPORT_SLOT(DestroyCursor, 4);
IMPORT_SLOT(DestroyIcon, 4);
IMPORT_SLOT(DestroyMenu, 4);
IMPORT_SLOT(DestroyWindow, 4);
IMPORT_SLOT(DispatchMessageA, 4);
IMPORT_SLOT(GetCursorPos, 4);
IMPORT_SLOT(GetDC, 4);
IMPORT_SLOT(GetMessageA, 16);
IMPORT_SLOT(LoadBitmapA, 8);
IMPORT_SLOT(LoadCursorA, 8);
IMPORT_SLOT(LoadIconA, 8);
IMPORT_SLOT(LoadImageA, 24);
IMPORT_SLOT(LoadMenuA, 8);
IMPORT_SLOT(LoadMenuIndirectA, 4);
IMPORT_SLOT(LoadStringA, 16);
IMPORT_SLOT(LookupIconIdFromDirectoryEx, 20);
IMPORT_SLOT(MessageBoxA, 16);
IMPORT_SLOT(MoveWindow, 24);
IMPORT_SLOT(RegisterClassA, 4);
IMPORT_SLOT(SetCursor, 4);
IMPORT_SLOT(SetCursorPos, 8);
IMPORT_SLOT(BeginPaint, 8);
IMPORT_SLOT(CopyImage, 20);
IMPORT_SLOT(EnumChildWindows, 12);
IMPORT_SLOT(EnumWindows, 8);
IMPORT_SLOT(GetIconInfo, 8);
IMPORT_SLOT(LoadStringW, 16);
IMPORT_SLOT(SetMenu, 8);
IMPORT_SLOT(SetWindowLongA, 12);
IMPORT_SLOT(SetWindowTextA, 8);
IMPORT_SLOT(SystemParametersInfoA, 16);

// GDI32
IMPORT_SLOT(CreateBitmap, 20);
IMPORT_SLOT(CreateDIBitmap, 24);
IMPORT_SLOT(DeleteObject, 4);
IMPORT_SLOT(GetObjectA, 12);
IMPORT_SLOT(SetDIBits, 28);

// COMCTL32
IMPORT_SLOT(InitCommonControls, 0);
