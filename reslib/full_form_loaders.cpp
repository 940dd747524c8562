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
void* FileMenu(HMODULE module, LPCSTR name, int32_t, int32_t) { return LoadFileMenu(module, name); }
void* FileIcon(HMODULE module, LPCSTR name, int32_t, int32_t) { return LoadFileIcon(module, name, 0, 0); }
void* FileBitmap(HMODULE module, LPCSTR name, int32_t, int32_t) { return LoadFileBitmap(module, name); }
void* FileCursor(HMODULE module, LPCSTR name, int32_t, int32_t) { return LoadFileCursor(module, name, 0, 0); }

constexpr FileReader MENU_FILE = {OpenLoaderFile, FileMenu};
constexpr FileReader ICON_FILE = {OpenLoaderFile, FileIcon};
constexpr FileReader BITMAP_FILE = {OpenLoaderFile, FileBitmap};
constexpr FileReader CURSOR_FILE = {OpenLoaderFile, FileCursor};

void* LoadFullForm(LoaderKindId kind, const FileReader& file, int32_t number, const char* name, int32_t reportFlag,
                   const char* fileName)
{
    return LoadResourceOfKind(kind, LoadRoute{nullptr, &file, 0, 0}, number, name, reportFlag, fileName);
}

}  // namespace

HMENU LoadMenuResource(int32_t number, const char* name, int32_t reportFlag, const char* fileName)
{
    return static_cast<HMENU>(LoadFullForm(MENU_RESOURCE, MENU_FILE, number, name, reportFlag, fileName));
}

HICON LoadIconResource(int32_t number, const char* name, int32_t reportFlag, const char* fileName)
{
    return static_cast<HICON>(LoadFullForm(ICON_RESOURCE, ICON_FILE, number, name, reportFlag, fileName));
}

HBITMAP LoadBitmapResource(int32_t number, const char* name, int32_t reportFlag, const char* fileName)
{
    return static_cast<HBITMAP>(LoadFullForm(BITMAP_RESOURCE, BITMAP_FILE, number, name, reportFlag, fileName));
}

HCURSOR LoadCursorResource(int32_t number, const char* name, int32_t reportFlag, const char* fileName)
{
    return static_cast<HCURSOR>(LoadFullForm(CURSOR_RESOURCE, CURSOR_FILE, number, name, reportFlag, fileName));
}

char* LoadStringResource(char* destination, int32_t number, int32_t maximumLength, int32_t reportFlag,
                         const char* fileName)
{
    return LoadStringEntry(destination, number, maximumLength, reportFlag, fileName, OpenLoaderFile, LoadFileString);
}

int32_t LoadStringToBuffer(int32_t number, char* buffer, int32_t bufferSize, int32_t reportFlag, const char* fileName)
{
    return LoadStringToBufferEntry(number, buffer, bufferSize, reportFlag, fileName, OpenLoaderFile, LoadFileString);
}

}  // namespace vantrel
