// The four loaders that give handles: menus, icons, bitmaps and cursors.
// They differ only in the Windows call, the numbers that name predefined
// system resources, and the wording of their report. The short forms live
// here; the full forms, which may name a file, in full_form_loaders.cpp,
// so that a program that loads from itself alone links no file reader.
#include "vantrel/reslib.h"

#include "reslib/library_texts.h"
#include "reslib/loader_module.h"
#include "reslib/system_numbers.h"
#include "runtime/runtime_thread.h"

namespace vantrel {

namespace {

struct LoaderKind {
    uint16_t resourceType;  // of the resource the plain call looks for (RT_...)
    const NumberRange* systemRanges;  // loaded with a null instance
    int32_t systemRangeCount;
    LibraryTextId reportPrefix;
};

// The plain call of each kind, at the system's size.
void* WindowsLoad(LoaderKindId kind, HINSTANCE instance, LPCSTR name)
{
    switch (kind) {
    case MENU_RESOURCE: return LoadMenuA(instance, name);
    case ICON_RESOURCE: return LoadIconA(instance, name);
    case BITMAP_RESOURCE: return LoadBitmapA(instance, name);
    case CURSOR_RESOURCE:
    case LOADER_KIND_COUNT: break;
    }
    return LoadCursorA(instance, name);
}

// The resource types as numbers, which RT_MENU and the like are not.
constexpr uint16_t MENU_TYPE = 4;           // RT_MENU
constexpr uint16_t GROUP_ICON_TYPE = 14;    // RT_GROUP_ICON
constexpr uint16_t BITMAP_TYPE = 2;         // RT_BITMAP
constexpr uint16_t GROUP_CURSOR_TYPE = 12;  // RT_GROUP_CURSOR

constexpr LoaderKind MENU_LOADER = {MENU_TYPE, nullptr, 0, MENU_REPORT_PREFIX};
constexpr LoaderKind ICON_LOADER = {GROUP_ICON_TYPE, ICON_SYSTEM_RANGES, RangeCount(ICON_SYSTEM_RANGES),
                                    ICON_REPORT_PREFIX};
constexpr LoaderKind BITMAP_LOADER = {BITMAP_TYPE, BITMAP_SYSTEM_RANGES,
                                      RangeCount(BITMAP_SYSTEM_RANGES), BITMAP_REPORT_PREFIX};
constexpr LoaderKind CURSOR_LOADER = {GROUP_CURSOR_TYPE, CURSOR_SYSTEM_RANGES,
                                      RangeCount(CURSOR_SYSTEM_RANGES), CURSOR_REPORT_PREFIX};

constexpr const LoaderKind* LOADER_KINDS[] = {&MENU_LOADER, &ICON_LOADER, &BITMAP_LOADER, &CURSOR_LOADER};
static_assert(sizeof(LOADER_KINDS) / sizeof(LOADER_KINDS[0]) == LOADER_KIND_COUNT, "one row per kind");

// One resource of the module a call found; `reason` stays as it is when
// it loaded. The reader of a file and the system say why a load failed;
// for the own module, what is missing is looked up (for one that is there,
// the system's reason, else that it did not hold together).
[[gnu::noinline]] void* LoadFromModule(LoaderKindId kindId, const LoadRoute& route, const FileReader* file,
                                       HMODULE module, int32_t number, const char* name, const char* nameCopy,
                                       DWORD& reason)
{
    const LoaderKind& kind = *LOADER_KINDS[kindId];
    if (number > MAX_RESOURCE_NUMBER || (number < 0 && TextLength(nameCopy) > MAX_RESOURCE_NAME_LENGTH)) {
        // Not an integer identifier (as a pointer it would be a wild name),
        // or a name Windows may take for none at all.
        reason = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    if (number < 0 && name && !nameCopy) {
        reason = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    // A null name reads as the empty text; null itself would mean number 0.
    const LPCSTR id = number >= 0 ? MAKEINTRESOURCEA(number) : nameCopy ? nameCopy : EMPTY_TEXT;
    ResourceLoad load = route.own;
    HMODULE from = module;
    if (number >= 0 && InRanges(kind.systemRanges, kind.systemRangeCount, number)) {
        from = nullptr;
    } else if (file) {
        load = file->load;
    }
    SetLastError(ERROR_SUCCESS);
    void* handle = load ? load(from, id, route.width, route.height) : WindowsLoad(kindId, from, id);
    if (!handle) {
        reason = LoadFailureReason(ERROR_INVALID_DATA);
        if (from && !file) reason = MissingResourceReason(from, MAKEINTRESOURCEA(kind.resourceType), id, reason);
    }
    return handle;
}

}  // namespace

void* LoadResourceOfKind(LoaderKindId kindId, const LoadRoute& route, int32_t number, const char* name,
                         int32_t reportFlag, const char* fileName)
{
    // The work area, the module table and the heaps are the set-up
    // thread's: a call of another thread touches none of them.
    if (!OnRuntimeThread()) return nullptr;
    // Own copies: the caller's texts may lie in the work area, where a
    // report is built.
    StringVariable nameCopy = nullptr;
    StringVariable fileCopy = nullptr;
    StringNewCopy(&nameCopy, name);
    StringNewCopy(&fileCopy, fileName);

    void* handle = nullptr;
    DWORD reason = ERROR_SUCCESS;
    const FileReader* file = route.file && NamesFile(fileName) ? route.file : nullptr;
    // System numbers are only taken once a module was found, own or external.
    if (HMODULE module = ChooseLoaderModule(file ? file->open : nullptr, fileCopy, reportFlag, reason)) {
        handle = LoadFromModule(kindId, route, file, module, number, name, nameCopy, reason);
        if (!handle && reportFlag)
            ReportFailedResource(LOADER_KINDS[kindId]->reportPrefix,
                                 number >= 0 ? nullptr : nameCopy ? nameCopy : EMPTY_TEXT, number,
                                 RESOURCE_REPORT_SUFFIX, reason);
    }
    // After any report box: the box is shown while the file is still mapped.
    ReleaseLoaderModule(file != nullptr);

    StringFree(fileCopy);
    StringFree(nameCopy);
    SetLastError(reason);
    return handle;
}

namespace {

// The full form copies the name itself, and names no file.
constexpr LoadRoute OWN_MODULE_ROUTE = {nullptr, nullptr, 0, 0};

// One call for the four short forms, not four: the program's size counts.
[[gnu::noinline]] void* LoadOwnResourceOfKind(LoaderKindId kind, int32_t number, const char* name, int32_t reportFlag)
{
    return LoadResourceOfKind(kind, OWN_MODULE_ROUTE, number, name, reportFlag, nullptr);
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
