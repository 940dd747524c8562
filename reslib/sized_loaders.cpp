// The icon and cursor loaders at a size the caller asks for. Each image
// they give is the caller's own, whatever it came from, so that one rule
// holds for it: DestroyIcon or DestroyCursor. A program that never asks
// for a size does not carry this unit.
#include "vantrel/reslib.h"

#include "reslib/file_resources.h"
#include "reslib/loader_module.h"

namespace vantrel {

namespace {

// Checked when the module is there, as numbers and names are; a size out
// of the range names no image.
bool SizeAllowed(int32_t width, int32_t height)
{
    if (width >= 0 && height >= 0 && width <= MAX_IMAGE_SIDE && height <= MAX_IMAGE_SIDE) return true;
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

// From the own module (a side of 0 is the system's size of that side), or
// with a null module from the system, whose images load only shared: the
// copy made from the image's resource at the size asked is the caller's.
void* ModuleImage(HMODULE module, LPCSTR name, UINT type, int32_t width, int32_t height)
{
    if (!SizeAllowed(width, height)) return nullptr;
    if (module) return LoadImageA(module, name, type, width, height, LR_DEFAULTSIZE);
    HANDLE shared = LoadImageA(nullptr, name, type, 0, 0, LR_SHARED | LR_DEFAULTSIZE);
    return shared ? CopyImage(shared, type, width, height, LR_COPYFROMRESOURCE | LR_DEFAULTSIZE) : nullptr;
}

void* OwnIcon(HMODULE module, LPCSTR name, int32_t width, int32_t height)
{
    return ModuleImage(module, name, IMAGE_ICON, width, height);
}

void* OwnCursor(HMODULE module, LPCSTR name, int32_t width, int32_t height)
{
    return ModuleImage(module, name, IMAGE_CURSOR, width, height);
}

// The reader of files takes both sides or neither: one side of 0 is the
// system's size of that side, as LoadImageA takes it.
bool FileSides(int32_t& width, int32_t& height, int widthMetric, int heightMetric)
{
    if (!SizeAllowed(width, height)) return false;
    if (width || height) {
        if (!width) width = GetSystemMetrics(widthMetric);
        if (!height) height = GetSystemMetrics(heightMetric);
    }
    return true;
}

void* FileIcon(HMODULE module, LPCSTR name, int32_t width, int32_t height)
{
    return FileSides(width, height, SM_CXICON, SM_CYICON) ? LoadFileIcon(module, name, width, height) : nullptr;
}

void* FileCursor(HMODULE module, LPCSTR name, int32_t width, int32_t height)
{
    return FileSides(width, height, SM_CXCURSOR, SM_CYCURSOR) ? LoadFileCursor(module, name, width, height) : nullptr;
}

constexpr FileReader ICON_FILE = {OpenLoaderFile, FileIcon};
constexpr FileReader CURSOR_FILE = {OpenLoaderFile, FileCursor};

}  // namespace

HICON LoadIconResource(int32_t number, const char* name, int32_t reportFlag, const char* fileName, int32_t width,
                       int32_t height)
{
    return static_cast<HICON>(LoadResourceOfKind(ICON_RESOURCE, LoadRoute{OwnIcon, &ICON_FILE, width, height}, number,
                                                 name, reportFlag, fileName));
}

HCURSOR LoadCursorResource(int32_t number, const char* name, int32_t reportFlag, const char* fileName, int32_t width,
                           int32_t height)
{
    return static_cast<HCURSOR>(LoadResourceOfKind(CURSOR_RESOURCE, LoadRoute{OwnCursor, &CURSOR_FILE, width, height},
                                                   number, name, reportFlag, fileName));
}

}  // namespace vantrel
