// String-table entries as texts, by number only, returned through the
// work area or into the caller's buffer. The short forms' instance of each
// template names no file and refers to nothing of the reader of named
// files, which the program's link (one section per function) then leaves
// out: the program's size counts.
#include "vantrel/reslib.h"

#include "reslib/file_resources.h"
#include "reslib/library_texts.h"
#include "reslib/loader_module.h"
#include "runtime/module_table.h"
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

// What one load of an entry gave: the length of the text in the buffer
// up to its first NUL (-1 while nothing was loaded), and the reason.
struct EntryLoad {
    int32_t length;
    DWORD reason;
};

// One string load into `buffer`, which holds `room` characters and a NUL
// (null, or a negative room: none the call may write), with the module
// chosen, the report shown and a named file given back as every loader
// does. The short forms' instance (MayNameFile false) is the own module's
// path alone, without the tests for a file name.
template <bool MayNameFile>
static EntryLoad LoadInto(char* buffer, int32_t room, int32_t number, int32_t reportFlag, const char* fileName)
{
    // An own copy, since the caller's text may lie in the work area, where
    // the entry is loaded. An empty name is not copied: it is never read
    // again.
    const bool namesFile = MayNameFile && NamesFile(fileName);
    StringVariable fileCopy = nullptr;
    if (namesFile) StringNewCopy(&fileCopy, fileName);

    // Numbers outside 0..65535 name no entry (Windows would use only their
    // low 16 bits).
    const ModuleChoice choice = namesFile ? OpenNamedFile(fileCopy, reportFlag) : ChooseOwnModule(reportFlag);
    EntryLoad load = {-1, choice.reason};
    if (HMODULE module = choice.module) {
        // An entry cut to no room at all still exists.
        bool entryExists = false;
        if (!buffer || room < 0 || static_cast<uint32_t>(number) > MAX_RESOURCE_NUMBER) {
            load.reason = ERROR_INVALID_PARAMETER;
        } else {
            const UINT id = static_cast<UINT>(number);
            int32_t written = 0;  // at most: the NUL lies there or before
            SetLastError(ERROR_SUCCESS);
            if (namesFile) {
                const StringRead read = ReadFileString(module, id, buffer, room);
                entryExists = read.length != 0;
                written = read.written;
                load.reason = read.reason;
            } else {
                // LoadStringA copies at most `room` characters and ends them
                // with a NUL; a missing entry leaves the empty text, and so
                // does a call the system refused.
                written = LoadStringA(module, id, buffer, room + 1);
                buffer[written] = '\0';
            }
            load.length = LengthUpTo(buffer, written);
            if (!namesFile) {
                entryExists = load.length > 0 || (!room && OwnEntryLength(module, id));
                // A block without the entry, or with it empty, lacks it;
                // a refusal for want of memory stays what it is.
                if (!entryExists)
                    load.reason = MissingResourceReason(module, RT_STRING,
                                                        MAKEINTRESOURCEA((id >> STRINGS_PER_BLOCK_SHIFT) + 1),
                                                        LoadFailureReason(ERROR_RESOURCE_NAME_NOT_FOUND));
            }
        }
        if (reportFlag && !entryExists)
            ReportFailedResource(STRING_KIND, nullptr, number, load.reason);
    }
    if (namesFile) {
        // After any report box: the box is shown while the file is still mapped.
        ModuleClose(LOADER_MODULE_SLOT);
        StringFree(fileCopy);
    }
    return load;
}

template <bool MayNameFile>
static char* LoadEntry(char* destination, int32_t number, int32_t maximumLength, int32_t reportFlag,
                       const char* fileName)
{
    // A call of another thread touches nothing, its destination neither:
    // the empty text it gives lies outside the work area.
    if (!OnRuntimeThread()) return const_cast<char*>(EMPTY_TEXT);

    // The entry is loaded straight into the work area at the cursor: the
    // room there bounds the maximum, and the entry with it. A destination
    // outside the area is none: the area and its cursor stay as they are.
    char* const entry = WorkCursor;
    const bool destinationInArea = InWorkArea(destination);
    const bool inArea = destinationInArea && InWorkArea(entry);
    if (maximumLength == 0) maximumLength = DEFAULT_MAXIMUM_LENGTH;
    if (inArea && maximumLength > WorkAreaLastByte() - entry)
        maximumLength = static_cast<int32_t>(WorkAreaLastByte() - entry);
    const EntryLoad load =
        LoadInto<MayNameFile>(inArea ? entry : nullptr, maximumLength, number, reportFlag, fileName);

    SetLastError(load.reason);
    if (!destinationInArea) return const_cast<char*>(EMPTY_TEXT);
    WorkCursor = destination;
    // Callers pass their cursor, where the entry lies already; else the
    // result moves down to the destination.
    if (load.length >= 0 && destination == entry) {
        WorkCursor += load.length;
    } else {
        WorkAppendText(load.length >= 0 ? entry : nullptr);
    }
    return destination;
}

template <bool MayNameFile>
static int32_t LoadToBuffer(int32_t number, char* buffer, int32_t bufferSize, int32_t reportFlag,
                            const char* fileName)
{
    // Whatever else happens, a buffer with room holds a text.
    const bool hasRoom = buffer && bufferSize > 0;
    if (hasRoom) buffer[0] = '\0';
    if (!OnRuntimeThread()) return 0;
    const EntryLoad load =
        LoadInto<MayNameFile>(hasRoom ? buffer : nullptr, hasRoom ? bufferSize - 1 : -1, number, reportFlag, fileName);
    SetLastError(load.reason);
    return load.length > 0 ? load.length : 0;
}

char* LoadStringResource(char* destination, int32_t number, int32_t maximumLength, int32_t reportFlag,
                         const char* fileName)
{
    return LoadEntry<true>(destination, number, maximumLength, reportFlag, fileName);
}

char* LoadStringResource(char* destination, int32_t number, int32_t maximumLength, int32_t reportFlag)
{
    return LoadEntry<false>(destination, number, maximumLength, reportFlag, nullptr);
}

int32_t LoadStringToBuffer(int32_t number, char* buffer, int32_t bufferSize, int32_t reportFlag, const char* fileName)
{
    return LoadToBuffer<true>(number, buffer, bufferSize, reportFlag, fileName);
}

int32_t LoadStringToBuffer(int32_t number, char* buffer, int32_t bufferSize, int32_t reportFlag)
{
    return LoadToBuffer<false>(number, buffer, bufferSize, reportFlag, nullptr);
}

}  // namespace vantrel
