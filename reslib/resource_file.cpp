// A file held open: opened once with the module table's flags, its image
// checked then and kept (file_resources.h), loaded from through the step
// the per-call loaders take (LoadFromFile), with their choice of numbers
// and names, reports and reasons.
#include "vantrel/resource_file.h"

#include "vantrel/reslib.h"
#include "reslib/file_resources.h"
#include "reslib/library_texts.h"
#include "reslib/loader_module.h"
#include "runtime/module_table.h"
#include "runtime/runtime_thread.h"
#include "runtime/work_area.h"

namespace vantrel {

namespace {

// What a maximum length of 0 stands for, as for LoadStringResource.
constexpr int32_t DEFAULT_MAXIMUM_LENGTH = 255;

DWORD WINAPI AttributesA(const char* path)
{
    return GetFileAttributesA(path);
}

DWORD WINAPI AttributesW(const wchar_t* path)
{
    return GetFileAttributesW(path);
}

// An opening's end: the image checked once and kept for the loads to come,
// or the loaders' box and the reason when the file did not open.
HMODULE Opened(HMODULE module, DWORD reason, int32_t reportFlag)
{
    if (module) KeepFileImage(module);
    else ReportMissingModule(true, reportFlag);
    SetLastError(module ? ERROR_SUCCESS : reason);
    return module;
}

// One resource of the open file, chosen as the per-call loaders choose it,
// through the same step; the reason is set once, after any report box.
void* LoadHeld(ResourceKind kind, HMODULE module, int32_t number, const char* name, int32_t reportFlag, bool sized,
               int32_t width, int32_t height)
{
    if (!OnRuntimeThread()) return nullptr;
    if (!module) {
        ReportMissingModule(true, reportFlag);
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // An own copy: the caller's text may lie in the work area, where a
    // report is built.
    StringVariable nameCopy = nullptr;
    if (number < 0) StringNewCopy(&nameCopy, name);
    const LoadResult load =
        LoadFromFile(kind, module, ResourceRequest{number, name, nameCopy, sized, width, height});
    if (!load.handle && reportFlag)
        ReportFailedResource(kind, number >= 0 ? nullptr : nameCopy ? nameCopy : EMPTY_TEXT, number, load.reason);
    StringFree(nameCopy);
    SetLastError(load.reason);
    return load.handle;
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
    const StringRead read = ReadFileString(module, static_cast<uint32_t>(number), destination, maximumLength);
    reason = read.reason;
    return read.length != 0;
}

void ReportMissingString(int32_t number, int32_t reportFlag, DWORD reason)
{
    if (reportFlag) ReportFailedResource(STRING_KIND, nullptr, number, reason);
}

}  // namespace

HMODULE OpenResourceFile(const char* path, int32_t reportFlag)
{
    if (!OnRuntimeThread()) return nullptr;
    if (!path || !*path) return Opened(nullptr, ERROR_INVALID_PARAMETER, reportFlag);
    HMODULE module = LoadLibraryExA(path, nullptr, MODULE_LOAD_FLAGS);
    return Opened(module, module ? ERROR_SUCCESS : OpeningReason(GetLastError(), path, AttributesA), reportFlag);
}

HMODULE OpenResourceFile(const wchar_t* path, int32_t reportFlag)
{
    if (!OnRuntimeThread()) return nullptr;
    if (!path || !*path) return Opened(nullptr, ERROR_INVALID_PARAMETER, reportFlag);
    HMODULE module = LoadLibraryExW(path, nullptr, MODULE_LOAD_FLAGS);
    return Opened(module, module ? ERROR_SUCCESS : OpeningReason(GetLastError(), path, AttributesW), reportFlag);
}

void CloseResourceFile(HMODULE module)
{
    // Any thread: a holder that ends elsewhere still gives its file back.
    if (!module) return;
    ForgetFileImage(module);
    ReleaseModule(module);
}

HMENU LoadFileMenuResource(HMODULE module, int32_t number, const char* name, int32_t reportFlag)
{
    return static_cast<HMENU>(LoadHeld(MENU_KIND, module, number, name, reportFlag, false, 0, 0));
}

HICON LoadFileIconResource(HMODULE module, int32_t number, const char* name, int32_t reportFlag)
{
    return static_cast<HICON>(LoadHeld(ICON_KIND, module, number, name, reportFlag, false, 0, 0));
}

HICON LoadFileIconResource(HMODULE module, int32_t number, const char* name, int32_t reportFlag, int32_t width,
                           int32_t height)
{
    return static_cast<HICON>(LoadHeld(ICON_KIND, module, number, name, reportFlag, true, width, height));
}

HBITMAP LoadFileBitmapResource(HMODULE module, int32_t number, const char* name, int32_t reportFlag)
{
    return static_cast<HBITMAP>(LoadHeld(BITMAP_KIND, module, number, name, reportFlag, false, 0, 0));
}

HCURSOR LoadFileCursorResource(HMODULE module, int32_t number, const char* name, int32_t reportFlag)
{
    return static_cast<HCURSOR>(LoadHeld(CURSOR_KIND, module, number, name, reportFlag, false, 0, 0));
}

HCURSOR LoadFileCursorResource(HMODULE module, int32_t number, const char* name, int32_t reportFlag, int32_t width,
                               int32_t height)
{
    return static_cast<HCURSOR>(LoadHeld(CURSOR_KIND, module, number, name, reportFlag, true, width, height));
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
        ReportMissingModule(true, reportFlag);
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
        ReportMissingModule(true, reportFlag);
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
