// A file held open: opened once with the module table's flags, loaded
// from through the reader of named files (file_resources.h), with the
// plain loaders' choice of numbers and names, reports and reasons.
#include "vantrel/resource_file.h"

#include "vantrel/reslib.h"
#include "reslib/file_resources.h"
#include "reslib/library_texts.h"
#include "reslib/loader_module.h"
#include "reslib/system_numbers.h"
#include "runtime/module_table.h"
#include "runtime/runtime_thread.h"
#include "runtime/work_area.h"

namespace vantrel {

namespace {

// What a maximum length of 0 stands for, as for LoadStringResource.
constexpr int32_t DEFAULT_MAXIMUM_LENGTH = 255;

enum HeldKind { HELD_MENU, HELD_ICON, HELD_BITMAP, HELD_CURSOR };

struct HeldLoader {
    const NumberRange* systemRanges;  // loaded from the system, shared
    int32_t systemRangeCount;
    LibraryTextId reportPrefix;
    UINT imageType;  // of the system's images at a size
};

constexpr HeldLoader HELD_LOADERS[] = {
    {nullptr, 0, MENU_REPORT_PREFIX, 0},
    {ICON_SYSTEM_RANGES, RangeCount(ICON_SYSTEM_RANGES), ICON_REPORT_PREFIX, IMAGE_ICON},
    {BITMAP_SYSTEM_RANGES, RangeCount(BITMAP_SYSTEM_RANGES), BITMAP_REPORT_PREFIX, IMAGE_BITMAP},
    {CURSOR_SYSTEM_RANGES, RangeCount(CURSOR_SYSTEM_RANGES), CURSOR_REPORT_PREFIX, IMAGE_CURSOR},
};

// The reason a failed opening gives, as the loaders give it: a file mapped
// as data is "not found" whether the file or its folder is missing (and
// "module not found" on some systems): the file system tells them apart.
template <typename Char, typename Attributes>
DWORD OpeningReason(const Char* path, Attributes attributes)
{
    DWORD reason = GetLastError();
    if (reason == ERROR_FILE_NOT_FOUND || reason == ERROR_PATH_NOT_FOUND || reason == ERROR_MOD_NOT_FOUND) {
        if (attributes(path) == INVALID_FILE_ATTRIBUTES) reason = GetLastError();
    }
    return reason ? reason : ERROR_MOD_NOT_FOUND;
}

DWORD WINAPI AttributesA(const char* path)
{
    return GetFileAttributesA(path);
}

DWORD WINAPI AttributesW(const wchar_t* path)
{
    return GetFileAttributesW(path);
}

// The loaders' box for a call that has no module.
void ReportNoFile(int32_t reportFlag)
{
    if (reportFlag)
        MessageBoxModal(LibraryText(CAPTION_MISSING_MODULE), LibraryText(EXTERNAL_MODULE_MISSING),
                        LIBRARY_REPORT_FLAGS);
}

HMODULE Opened(HMODULE module, DWORD reason, int32_t reportFlag)
{
    if (!module) ReportNoFile(reportFlag);
    SetLastError(module ? ERROR_SUCCESS : reason);
    return module;
}

// A size the sized loaders take; one side of 0 is the system's size of
// that side, as LoadImageA takes it.
bool SidesAllowed(HeldKind kind, int32_t& width, int32_t& height)
{
    if (width < 0 || height < 0 || width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (width || height) {
        const bool icon = kind == HELD_ICON;
        if (!width) width = GetSystemMetrics(icon ? SM_CXICON : SM_CXCURSOR);
        if (!height) height = GetSystemMetrics(icon ? SM_CYICON : SM_CYCURSOR);
    }
    return true;
}

// One of the system's resources: shared at the system's size, the
// caller's own copy at a size asked for.
void* SystemResource(HeldKind kind, LPCSTR id, bool sized, int32_t width, int32_t height)
{
    if (sized) {
        const UINT type = HELD_LOADERS[kind].imageType;
        HANDLE shared = LoadImageA(nullptr, id, type, 0, 0, LR_SHARED | LR_DEFAULTSIZE);
        return shared ? CopyImage(shared, type, width, height, LR_COPYFROMRESOURCE | LR_DEFAULTSIZE) : nullptr;
    }
    switch (kind) {
    case HELD_ICON: return LoadIconA(nullptr, id);
    case HELD_BITMAP: return LoadBitmapA(nullptr, id);
    case HELD_CURSOR: return LoadCursorA(nullptr, id);
    case HELD_MENU: break;
    }
    return nullptr;
}

void* FileResource(HeldKind kind, HMODULE module, LPCSTR id, int32_t width, int32_t height)
{
    switch (kind) {
    case HELD_MENU: return LoadFileMenu(module, id);
    case HELD_ICON: return LoadFileIcon(module, id, width, height);
    case HELD_BITMAP: return LoadFileBitmap(module, id);
    case HELD_CURSOR: break;
    }
    return LoadFileCursor(module, id, width, height);
}

// One resource of the open file, chosen as the plain loaders choose it;
// the reason is set once, after any report box.
void* LoadHeld(HeldKind kind, HMODULE module, int32_t number, const char* name, int32_t reportFlag, bool sized,
               int32_t width, int32_t height)
{
    if (!OnRuntimeThread()) return nullptr;
    if (!module) {
        ReportNoFile(reportFlag);
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // An own copy: the caller's text may lie in the work area, where a
    // report is built.
    StringVariable nameCopy = nullptr;
    if (number < 0) StringNewCopy(&nameCopy, name);

    void* handle = nullptr;
    DWORD reason = ERROR_SUCCESS;
    const HeldLoader& loader = HELD_LOADERS[kind];
    if (number > MAX_RESOURCE_NUMBER || (number < 0 && TextLength(nameCopy) > MAX_RESOURCE_NAME_LENGTH) ||
        (sized && !SidesAllowed(kind, width, height))) {
        reason = ERROR_INVALID_PARAMETER;
    } else if (number < 0 && name && !nameCopy) {
        reason = ERROR_NOT_ENOUGH_MEMORY;
    } else {
        // A null name reads as the empty text; null itself would mean number 0.
        const LPCSTR id = number >= 0 ? MAKEINTRESOURCEA(number) : nameCopy ? nameCopy : EMPTY_TEXT;
        SetLastError(ERROR_SUCCESS);
        if (number >= 0 && InRanges(loader.systemRanges, loader.systemRangeCount, number)) {
            handle = SystemResource(kind, id, sized, width, height);
        } else {
            handle = FileResource(kind, module, id, width, height);
        }
        if (!handle) reason = LoadFailureReason(ERROR_INVALID_DATA);
    }
    if (!handle && reportFlag)
        ReportFailedResource(loader.reportPrefix, number >= 0 ? nullptr : nameCopy ? nameCopy : EMPTY_TEXT, number,
                             RESOURCE_REPORT_SUFFIX, reason);
    StringFree(nameCopy);
    SetLastError(reason);
    return handle;
}

// The length of a text that has a NUL at `limit` at the latest: an entry
// may hold a NUL of its own, and the text ends at the first one.
int32_t LengthUpTo(const char* text, int32_t limit)
{
    int32_t length = 0;
    while (length < limit && text[length]) ++length;
    return length;
}

// Entry `number` of the open file at `destination`, at most maximumLength
// bytes and a NUL; false with the reason when there is none.
bool LoadHeldString(HMODULE module, int32_t number, char* destination, int32_t maximumLength, DWORD& reason)
{
    if (number < 0 || number > MAX_RESOURCE_NUMBER) {
        reason = ERROR_INVALID_PARAMETER;
        return false;
    }
    SetLastError(ERROR_SUCCESS);
    if (LoadFileString(module, static_cast<uint32_t>(number), destination, maximumLength)) return true;
    reason = LoadFailureReason(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
}

void ReportMissingString(int32_t number, int32_t reportFlag, DWORD reason)
{
    if (reportFlag) ReportFailedResource(STRING_REPORT_PREFIX, nullptr, number, STRING_REPORT_SUFFIX, reason);
}

}  // namespace

HMODULE OpenResourceFile(const char* path, int32_t reportFlag)
{
    if (!OnRuntimeThread()) return nullptr;
    if (!path || !*path) return Opened(nullptr, ERROR_INVALID_PARAMETER, reportFlag);
    HMODULE module = LoadLibraryExA(path, nullptr, MODULE_LOAD_FLAGS);
    return Opened(module, module ? ERROR_SUCCESS : OpeningReason(path, AttributesA), reportFlag);
}

HMODULE OpenResourceFile(const wchar_t* path, int32_t reportFlag)
{
    if (!OnRuntimeThread()) return nullptr;
    if (!path || !*path) return Opened(nullptr, ERROR_INVALID_PARAMETER, reportFlag);
    HMODULE module = LoadLibraryExW(path, nullptr, MODULE_LOAD_FLAGS);
    return Opened(module, module ? ERROR_SUCCESS : OpeningReason(path, AttributesW), reportFlag);
}

void CloseResourceFile(HMODULE module)
{
    // Any thread: a holder that ends elsewhere still gives its file back.
    if (module) ReleaseModule(module);
}

HMENU LoadFileMenuResource(HMODULE module, int32_t number, const char* name, int32_t reportFlag)
{
    return static_cast<HMENU>(LoadHeld(HELD_MENU, module, number, name, reportFlag, false, 0, 0));
}

HICON LoadFileIconResource(HMODULE module, int32_t number, const char* name, int32_t reportFlag)
{
    return static_cast<HICON>(LoadHeld(HELD_ICON, module, number, name, reportFlag, false, 0, 0));
}

HICON LoadFileIconResource(HMODULE module, int32_t number, const char* name, int32_t reportFlag, int32_t width,
                           int32_t height)
{
    return static_cast<HICON>(LoadHeld(HELD_ICON, module, number, name, reportFlag, true, width, height));
}

HBITMAP LoadFileBitmapResource(HMODULE module, int32_t number, const char* name, int32_t reportFlag)
{
    return static_cast<HBITMAP>(LoadHeld(HELD_BITMAP, module, number, name, reportFlag, false, 0, 0));
}

HCURSOR LoadFileCursorResource(HMODULE module, int32_t number, const char* name, int32_t reportFlag)
{
    return static_cast<HCURSOR>(LoadHeld(HELD_CURSOR, module, number, name, reportFlag, false, 0, 0));
}

HCURSOR LoadFileCursorResource(HMODULE module, int32_t number, const char* name, int32_t reportFlag, int32_t width,
                               int32_t height)
{
    return static_cast<HCURSOR>(LoadHeld(HELD_CURSOR, module, number, name, reportFlag, true, width, height));
}

int32_t LoadFileStringInto(HMODULE module, int32_t number, char* buffer, int32_t bufferSize, int32_t reportFlag)
{
    // Another thread's call touches nothing, its buffer neither.
    if (!OnRuntimeThread()) return 0;
    DWORD reason = ERROR_SUCCESS;
    int32_t written = 0;
    if (!buffer || bufferSize < 1) {
        reason = ERROR_INVALID_PARAMETER;
        ReportMissingString(number, reportFlag, reason);
    } else if (!module) {
        buffer[0] = '\0';
        reason = ERROR_INVALID_HANDLE;
        ReportNoFile(reportFlag);
    } else {
        buffer[0] = '\0';
        if (LoadHeldString(module, number, buffer, bufferSize - 1, reason)) {
            written = LengthUpTo(buffer, bufferSize - 1);
        } else {
            buffer[0] = '\0';
            ReportMissingString(number, reportFlag, reason);
        }
    }
    SetLastError(reason);
    return written;
}

char* LoadFileStringResource(HMODULE module, char* destination, int32_t number, int32_t maximumLength,
                             int32_t reportFlag)
{
    // Another thread's call touches nothing: the empty text it gives lies
    // outside the work area.
    if (!OnRuntimeThread()) return const_cast<char*>(EMPTY_TEXT);
    // Loaded at the cursor, where the room bounds the maximum; with a
    // destination outside the area, nowhere.
    char* const entry = InWorkArea(destination) ? WorkCursor : nullptr;
    int32_t length = -1;  // of the text at the entry; -1 while none is
    DWORD reason = ERROR_SUCCESS;
    if (!module) {
        reason = ERROR_INVALID_HANDLE;
        ReportNoFile(reportFlag);
    } else {
        if (maximumLength == 0) maximumLength = DEFAULT_MAXIMUM_LENGTH;
        bool exists = false;
        if (maximumLength < 0 || !InWorkArea(entry)) {
            reason = ERROR_INVALID_PARAMETER;
        } else {
            const int32_t room = static_cast<int32_t>(WorkAreaLastByte() - entry);
            if (maximumLength > room) maximumLength = room;
            exists = LoadHeldString(module, number, entry, maximumLength, reason);
            length = exists ? LengthUpTo(entry, maximumLength) : 0;
            if (!exists) *entry = '\0';
        }
        if (!exists) {
            ReportMissingString(number, reportFlag, reason);
            // The report was built where the (empty) entry lies.
            if (length >= 0) *entry = '\0';
        }
    }
    // The result moves down to the destination; callers pass their cursor,
    // where it lies already.
    // A destination outside the work area leaves the area and its cursor.
    if (!InWorkArea(destination)) {
        SetLastError(reason);
        return const_cast<char*>(EMPTY_TEXT);
    }
    if (length >= 0 && destination == entry) {
        WorkCursor = entry + length;
    } else {
        WorkCursor = destination;
        WorkAppendText(length >= 0 ? entry : nullptr);
    }
    SetLastError(reason);
    return destination;
}

}  // namespace vantrel
