// String-table entries as texts, by number only, returned through the
// work area.
#include "vantrel/reslib.h"

#include "reslib/library_texts.h"
#include "reslib/loader_module.h"
#include "runtime/runtime_thread.h"
#include "runtime/work_area.h"

#include <string.h>

namespace vantrel {

// What a maximum length of 0 stands for.
constexpr int32_t DEFAULT_MAXIMUM_LENGTH = 255;
// Sixteen entries to a block; block n + 1 holds entries 16n to 16n + 15.
constexpr UINT STRINGS_PER_BLOCK_SHIFT = 4;

// The length of a text that has a NUL at `limit` at the latest: an entry
// may hold a NUL of its own, and the text ends at the first one.
static int32_t LengthUpTo(const char* text, int32_t limit)
{
    int32_t length = 0;
    // Four characters at a time while none of them is a NUL.
    for (uint32_t word; length + 4 <= limit; length += 4) {
        memcpy(&word, text + length, sizeof word);
        if ((word - 0x01010101u) & ~word & 0x80808080u) break;
    }
    while (length < limit && text[length]) ++length;
    return length;
}

// The length of an entry of the own module, for a call that has no room
// to load even its first character.
static int32_t OwnEntryLength(HMODULE module, UINT number)
{
    const WCHAR* entry = nullptr;
    return LoadStringW(module, number, reinterpret_cast<LPWSTR>(&entry), 0);
}

// One string load. The short form's instance (MayNameFile false) is the
// own module's path alone, without the tests for a file name.
template <bool MayNameFile>
static char* LoadEntry(char* destination, int32_t number, int32_t maximumLength, int32_t reportFlag,
                       const char* fileName, FileOpen openFile, FileStringLoad fileLoad)
{
    // A call of another thread touches nothing, its destination neither:
    // the empty text it gives lies outside the work area.
    if (!OnRuntimeThread()) return const_cast<char*>(EMPTY_TEXT);

    // An own copy, since the caller's text may lie in the work area, where
    // the entry is loaded and a report is built. An empty name is not
    // copied: it is never read again.
    const bool namesFile = MayNameFile && fileLoad && NamesFile(fileName);
    StringVariable fileCopy = nullptr;
    if (namesFile) StringNewCopy(&fileCopy, fileName);

    // The entry is loaded straight into the work area at the cursor: the
    // room there bounds the maximum, and the entry with it. A negative
    // maximum holds no character and gives the empty text. Numbers outside
    // 0..65535 name no entry (Windows would use only their low 16 bits).
    char* const entry = WorkCursor;
    char* const lastByte = WorkAreaLastByte();
    int32_t length = -1;  // of the text loaded at the entry; -1 while none is
    DWORD reason = ERROR_SUCCESS;
    if (HMODULE module = ChooseLoaderModule(namesFile ? openFile : nullptr, fileCopy, reportFlag, reason)) {
        if (maximumLength == 0) maximumLength = DEFAULT_MAXIMUM_LENGTH;
        // An entry cut to no room at all still exists.
        bool entryExists = false;
        if (maximumLength < 0 || number < 0 || number > MAX_RESOURCE_NUMBER || !InWorkArea(entry)) {
            reason = ERROR_INVALID_PARAMETER;
        } else {
            if (maximumLength > lastByte - entry) maximumLength = static_cast<int32_t>(lastByte - entry);
            const UINT id = static_cast<UINT>(number);
            int32_t written;  // at most: the NUL lies there or before
            if (namesFile) {
                SetLastError(ERROR_SUCCESS);
                entryExists = fileLoad(module, id, entry, maximumLength) != 0;
                if (!entryExists) reason = LoadFailureReason(ERROR_RESOURCE_NAME_NOT_FOUND);
                written = maximumLength;
            } else {
                // LoadStringA copies at most maximumLength characters and ends
                // them with a NUL; a missing entry leaves the empty text.
                written = LoadStringA(module, id, entry, maximumLength + 1);
            }
            length = LengthUpTo(entry, written);
            if (!namesFile) {
                entryExists = length > 0 || (!maximumLength && OwnEntryLength(module, id));
                // A block without the entry, or with it empty, lacks it.
                if (!entryExists)
                    reason = MissingResourceReason(module, RT_STRING,
                                                   MAKEINTRESOURCEA((id >> STRINGS_PER_BLOCK_SHIFT) + 1),
                                                   ERROR_RESOURCE_NAME_NOT_FOUND);
            }
        }
        if (reportFlag && !entryExists) {
            ReportMissingResource(LibraryText(STRING_REPORT_PREFIX), nullptr, number, LibraryText(STRING_REPORT_SUFFIX));
            // The report was built where the (empty) entry lies.
            if (length >= 0) *entry = '\0';
        }
    }
    if (namesFile) {
        ReleaseLoaderModule(namesFile);
        StringFree(fileCopy);
    }

    // The result moves down to the destination; callers pass their cursor,
    // where it lies already.
    if (length >= 0 && destination == entry) {
        WorkCursor = entry + length;
    } else {
        WorkCursor = destination;
        WorkAppendText(length >= 0 ? entry : nullptr);
    }
    SetLastError(reason);
    return destination;
}

char* LoadStringEntry(char* destination, int32_t number, int32_t maximumLength, int32_t reportFlag,
                      const char* fileName, FileOpen openFile, FileStringLoad fileLoad)
{
    return LoadEntry<true>(destination, number, maximumLength, reportFlag, fileName, openFile, fileLoad);
}

char* LoadStringResource(char* destination, int32_t number, int32_t maximumLength, int32_t reportFlag)
{
    return LoadEntry<false>(destination, number, maximumLength, reportFlag, nullptr, nullptr, nullptr);
}

}  // namespace vantrel
