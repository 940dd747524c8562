// The four loaders that give handles: menus, icons, bitmaps and cursors.
// They differ only in the Windows call, the numbers that name predefined
// system resources, and the wording of their report. The short forms live
// here; the full forms, which may name a file, in full_form_loaders.cpp,
// so that a program that loads from itself alone links no file reader.
#include "vantrel/reslib.h"

#include "reslib/loader_module.h"
#include "reslib/loader_reports.h"
#include "reslib/system_numbers.h"

namespace vantrel {

namespace {

struct LoaderKind {
    ResourceLoad load;
    const NumberRange* systemRanges;  // loaded with a null instance
    int32_t systemRangeCount;
    const char* reportPrefix;
};

void* WindowsLoadMenu(HINSTANCE instance, LPCSTR name) { return LoadMenuA(instance, name); }
void* WindowsLoadIcon(HINSTANCE instance, LPCSTR name) { return LoadIconA(instance, name); }
void* WindowsLoadBitmap(HINSTANCE instance, LPCSTR name) { return LoadBitmapA(instance, name); }
void* WindowsLoadCursor(HINSTANCE instance, LPCSTR name) { return LoadCursorA(instance, name); }

template <size_t Count>
constexpr int32_t RangeCount(const NumberRange (&)[Count])
{
    return static_cast<int32_t>(Count);
}

constexpr LoaderKind MENU_LOADER = {WindowsLoadMenu, nullptr, 0, "Das angegeben Menu >>"};
constexpr LoaderKind ICON_LOADER = {WindowsLoadIcon, ICON_SYSTEM_RANGES, RangeCount(ICON_SYSTEM_RANGES),
                                    "Das angegeben Icon >>"};
constexpr LoaderKind BITMAP_LOADER = {WindowsLoadBitmap, BITMAP_SYSTEM_RANGES,
                                      RangeCount(BITMAP_SYSTEM_RANGES), "Das angegeben Bitmap >>"};
constexpr LoaderKind CURSOR_LOADER = {WindowsLoadCursor, CURSOR_SYSTEM_RANGES,
                                      RangeCount(CURSOR_SYSTEM_RANGES), "Der angegebe Cursor >>"};

bool InSystemRange(const LoaderKind& kind, int32_t number)
{
    for (int32_t i = 0; i < kind.systemRangeCount; ++i) {
        if (number >= kind.systemRanges[i].first && number <= kind.systemRanges[i].last) return true;
    }
    return false;
}

constexpr const LoaderKind* LOADER_KINDS[] = {&MENU_LOADER, &ICON_LOADER, &BITMAP_LOADER, &CURSOR_LOADER};
static_assert(sizeof(LOADER_KINDS) / sizeof(LOADER_KINDS[0]) == LOADER_KIND_COUNT, "one row per kind");

}  // namespace

void* LoadResourceOfKind(LoaderKindId kindId, ResourceLoad loadFromFile, int32_t number, const char* name,
                         int32_t reportFlag, const char* fileName)
{
    const LoaderKind& kind = *LOADER_KINDS[kindId];
    // Own copies: the caller's texts may lie in the work area, where a
    // report is built.
    StringVariable nameCopy = nullptr;
    StringVariable fileCopy = nullptr;
    StringNewCopy(&nameCopy, name);
    StringNewCopy(&fileCopy, fileName);

    void* handle = nullptr;
    const bool namesFile = NamesFile(fileName);
    // System numbers are only taken once a module was found, own or external.
    if (HMODULE module = ChooseLoaderModule(namesFile, fileCopy, reportFlag)) {
        // A null name reads as the empty text; null itself would mean number 0.
        const char* byName = nameCopy ? nameCopy : EMPTY_TEXT;
        const ResourceLoad load = namesFile ? loadFromFile : kind.load;
        if (!load || number > MAX_RESOURCE_NUMBER) {
            // Not an integer identifier; as a pointer it would be a wild name.
            // (No reader at all cannot happen: only the short forms pass
            // none, and they name no file.)
        } else if (number >= 0 && InSystemRange(kind, number)) {
            handle = kind.load(nullptr, MAKEINTRESOURCEA(number));
        } else if (number >= 0) {
            handle = load(module, MAKEINTRESOURCEA(number));
        } else if (TextLength(byName) <= MAX_RESOURCE_NAME_LENGTH) {
            handle = load(module, byName);
        }
        if (!handle && reportFlag)
            ReportMissingResource(kind.reportPrefix, number >= 0 ? nullptr : byName, number,
                                  MISSING_RESOURCE_SUFFIX);
    }
    // After any report box: the box is shown while the file is still mapped.
    ReleaseLoaderModule(namesFile);

    StringFree(fileCopy);
    StringFree(nameCopy);
    return handle;
}

namespace {

void* LoadOwnResourceOfKind(LoaderKindId kind, int32_t number, const char* name, int32_t reportFlag)
{
    StringVariable nameCopy = nullptr;
    StringNewCopy(&nameCopy, name);
    void* handle = LoadResourceOfKind(kind, nullptr, number, nameCopy, reportFlag, EMPTY_TEXT);
    StringFree(nameCopy);
    return handle;
}

}  // namespace

HMENU LoadMenuResource(int32_t number, const char* name, int32_t reportFlag)
{
    return static_cast<HMENU>(LoadOwnResourceOfKind(MENU_RESOURCE, number, name, reportFlag));
}

HICON LoadIconResource(int32_t number, const char* name, int32_t reportFlag)
{
    return static_cast<HICON>(LoadOwnResourceOfKind(ICON_RESOURCE, number, name, reportFlag));
}

HBITMAP LoadBitmapResource(int32_t number, const char* name, int32_t reportFlag)
{
    return static_cast<HBITMAP>(LoadOwnResourceOfKind(BITMAP_RESOURCE, number, name, reportFlag));
}

HCURSOR LoadCursorResource(int32_t number, const char* name, int32_t reportFlag)
{
    return static_cast<HCURSOR>(LoadOwnResourceOfKind(CURSOR_RESOURCE, number, name, reportFlag));
}

}  // namespace vantrel
