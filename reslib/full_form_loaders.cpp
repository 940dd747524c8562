// The full forms of the loaders, which may name a file. They alone bring
// the reader of named files (file_resources.cpp), so that a program whose
// calls all load from itself, through the short forms, does not carry it.
#include "vantrel/reslib.h"

#include "reslib/file_resources.h"
#include "reslib/loader_module.h"

namespace vantrel {

namespace {

// For a file the caller named: only checked bytes of the file reach the
// system, and icons and cursors are the caller's alone.
void* FileMenu(HMODULE module, LPCSTR name) { return LoadFileMenu(module, name); }
void* FileIcon(HMODULE module, LPCSTR name) { return LoadFileIcon(module, name); }
void* FileBitmap(HMODULE module, LPCSTR name) { return LoadFileBitmap(module, name); }
void* FileCursor(HMODULE module, LPCSTR name) { return LoadFileCursor(module, name); }

}  // namespace

HMENU LoadMenuResource(int32_t number, const char* name, int32_t reportFlag, const char* fileName)
{
    return static_cast<HMENU>(LoadResourceOfKind(MENU_RESOURCE, FileMenu, number, name, reportFlag, fileName));
}

HICON LoadIconResource(int32_t number, const char* name, int32_t reportFlag, const char* fileName)
{
    return static_cast<HICON>(LoadResourceOfKind(ICON_RESOURCE, FileIcon, number, name, reportFlag, fileName));
}

HBITMAP LoadBitmapResource(int32_t number, const char* name, int32_t reportFlag, const char* fileName)
{
    return static_cast<HBITMAP>(LoadResourceOfKind(BITMAP_RESOURCE, FileBitmap, number, name, reportFlag, fileName));
}

HCURSOR LoadCursorResource(int32_t number, const char* name, int32_t reportFlag, const char* fileName)
{
    return static_cast<HCURSOR>(LoadResourceOfKind(CURSOR_RESOURCE, FileCursor, number, name, reportFlag, fileName));
}

char* LoadStringResource(char* destination, int32_t number, int32_t maximumLength, int32_t reportFlag,
                         const char* fileName)
{
    return LoadStringEntry(destination, number, maximumLength, reportFlag, fileName, LoadFileString);
}

}  // namespace vantrel
