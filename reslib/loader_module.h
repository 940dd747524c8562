// What every loader of the library shares: the five kinds as one table,
// choosing the module a call reads from and its report when there is none,
// and the reason a call leaves as the thread's last error. Internal to the
// library.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "reslib/library_texts.h"
#include "reslib/system_numbers.h"

namespace vantrel {

// Resource numbers that fit an integer resource identifier. Larger ones
// (and, for strings, negative ones) are never handed to Windows, which
// would take them for a pointer to a name.
constexpr int32_t MAX_RESOURCE_NUMBER = 0xFFFF;
// A counted system string holds at most 32,766 characters and its NUL, and
// the system turns resource names and box texts into such strings.
constexpr int32_t SYSTEM_STRING_MAX_LENGTH = 32766;
// Longer names are never handed to Windows, which may take them for no name
// at all: LoadMenuA under Wine then loads resource 0.
constexpr int32_t MAX_RESOURCE_NAME_LENGTH = SYSTEM_STRING_MAX_LENGTH;

constexpr UINT LIBRARY_REPORT_FLAGS = MB_ICONERROR;

// ---- The five kinds ------------------------------------------------------

enum ResourceKind { MENU_KIND, ICON_KIND, BITMAP_KIND, CURSOR_KIND, STRING_KIND, RESOURCE_KIND_COUNT };

// What the loaders of one kind differ in.
struct ResourceKindRow {
    uint16_t resourceType;            // what the plain call looks for (RT_..., a group for icons and cursors)
    const NumberRange* systemRanges;  // loaded from the system, with a null instance
    int32_t systemRangeCount;
    LibraryTextId reportPrefix;
    LibraryTextId reportSuffix;
    UINT imageType;  // of LoadImageA, for the images at a size
};

// The resource types as numbers, which RT_MENU and the like are not.
constexpr uint16_t MENU_TYPE = 4;           // RT_MENU
constexpr uint16_t BITMAP_TYPE = 2;         // RT_BITMAP
constexpr uint16_t STRING_TYPE = 6;         // RT_STRING
constexpr uint16_t GROUP_CURSOR_TYPE = 12;  // RT_GROUP_CURSOR
constexpr uint16_t GROUP_ICON_TYPE = 14;    // RT_GROUP_ICON

inline constexpr ResourceKindRow RESOURCE_KINDS[] = {
    {MENU_TYPE, nullptr, 0, MENU_REPORT_PREFIX, RESOURCE_REPORT_SUFFIX, 0},
    {GROUP_ICON_TYPE, ICON_SYSTEM_RANGES, RangeCount(ICON_SYSTEM_RANGES), ICON_REPORT_PREFIX, RESOURCE_REPORT_SUFFIX,
     IMAGE_ICON},
    {BITMAP_TYPE, BITMAP_SYSTEM_RANGES, RangeCount(BITMAP_SYSTEM_RANGES), BITMAP_REPORT_PREFIX,
     RESOURCE_REPORT_SUFFIX, IMAGE_BITMAP},
    {GROUP_CURSOR_TYPE, CURSOR_SYSTEM_RANGES, RangeCount(CURSOR_SYSTEM_RANGES), CURSOR_REPORT_PREFIX,
     RESOURCE_REPORT_SUFFIX, IMAGE_CURSOR},
    {STRING_TYPE, nullptr, 0, STRING_REPORT_PREFIX, STRING_REPORT_SUFFIX, 0},
};
static_assert(sizeof(RESOURCE_KINDS) / sizeof(RESOURCE_KINDS[0]) == RESOURCE_KIND_COUNT, "one row per kind");

// ---- Results and reasons -----------------------------------------------

// What a step gives: the handle, or null and why. A call's reason is taken
// where its step fails, before any report box, and set as the thread's
// last error once, as the call returns: ERROR_SUCCESS when it loaded.
struct LoadResult {
    void* handle;
    DWORD reason;
};

// The module a call reads from, or null and why.
struct ModuleChoice {
    HMODULE module;
    DWORD reason;
};

// True when the caller's file name argument names a file (it is neither
// empty nor null). Decided from the argument, not from the call's copy of
// it: a copy that could not be made must not turn the call into one on
// the program's own module.
inline bool NamesFile(const char* fileName)
{
    return fileName && *fileName;
}

// The program's own module once the system gave it, null before: it stays
// the same while the process runs, and asking for it again on every call
// was a good part of a string load. The library's set-up forgets it.
extern HMODULE KnownOwnModule;
void ForgetOwnModule();
// The program's own module; with the report flag set, its absence is
// reported here. Asks the system only until it gave the module once.
ModuleChoice AskOwnModule(int32_t reportFlag);
inline ModuleChoice ChooseOwnModule(int32_t reportFlag)
{
    return KnownOwnModule ? ModuleChoice{KnownOwnModule, ERROR_SUCCESS} : AskOwnModule(reportFlag);
}
// A named file (the call's copy of its name, null when it could not be
// made) opened into the loaders' slot with ModuleOpen; with the report
// flag set, a file that does not open is reported here. The slot is the
// caller's to close, whatever this gave.
ModuleChoice OpenNamedFile(const char* fileCopy, int32_t reportFlag);
// The reason the last error says after an opening of a file as data
// refused with `reason`: "not found" whether the file or its folder is
// missing (and "module not found" on some systems): the file system tells
// them apart.
template <typename Char, typename Attributes>
DWORD OpeningReason(DWORD reason, const Char* path, Attributes attributes)
{
    if (reason == ERROR_FILE_NOT_FOUND || reason == ERROR_PATH_NOT_FOUND || reason == ERROR_MOD_NOT_FOUND) {
        if (attributes(path) == INVALID_FILE_ATTRIBUTES) reason = GetLastError();
    }
    return reason ? reason : ERROR_MOD_NOT_FOUND;
}
// The "Fehler" box of a call without a module.
void ReportMissingModule(bool namedFile, int32_t reportFlag);

// The reason a Windows call or reader left when it gave nothing (the
// thread's last error, cleared before the call), else `fallback`.
DWORD LoadFailureReason(DWORD fallback);
// True for the reasons the system gives when it is short of memory, of a
// quota, of its resources or of window handles: the call may succeed later, and nothing is wrong
// with what it was asked for. Such a reason is never told as a missing or
// damaged resource.
bool SystemShortage(DWORD reason);
// The thread's last error when it is a shortage, else `fallback`.
DWORD ShortageOr(DWORD fallback);
// Why a module gave no resource: what FindResourceA finds missing (the
// type, the name or the language), else `whenFound`, for one that is there
// but was not made. The system's loaders do not say it alike: Wine's
// LoadIconA tells a missing number as a missing type.
// (A shortage the call gave comes back as `whenFound`, or, when the lookup
// is refused too, as the lookup's own reason.)
DWORD MissingResourceReason(HMODULE module, LPCSTR type, LPCSTR name, DWORD whenFound);

// ---- The handle-giving kinds -----------------------------------------------

// One request of a handle-giving loader: by number (0 and up) or by name
// (the caller's argument, and the call's copy of it), at the system's size
// or at one asked for (icons and cursors).
struct ResourceRequest {
    int32_t number;
    const char* name;
    const char* nameCopy;
    bool sized;
    int32_t width;
    int32_t height;
};

// The resource of a file mapped for resource access, or of the system for
// the kind's system numbers, with the arguments checked as every loader
// checks them. The per-call loaders and the open file both read a file
// through it.
LoadResult LoadFromFile(ResourceKind kind, HMODULE file, const ResourceRequest& request);

// The "Info" report of a resource that did not load, for the reason the
// call gives: the kind's prefix, then the name or, when the name is null,
// the number in decimal, then the suffix that says why (the kind's, or the
// one of a shortage). A long name is cut on a whole character and broken
// into lines, so that the box is no wider than the work area of the screen
// it shows on. Built in a buffer of its own: the work area and the work
// cursor stay as they are.
void ReportFailedResource(ResourceKind kind, const char* name, int32_t number, DWORD reason);

}  // namespace vantrel
