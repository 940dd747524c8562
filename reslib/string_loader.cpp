// String-table entries as texts, by number only, returned through the
// work area.
#include "vantrel/reslib.h"

#include "reslib/loader_module.h"
#include "runtime/runtime_thread.h"
#include "runtime/work_area.h"

namespace vantrel {

// What a maximum length of 0 stands for.
constexpr int32_t DEFAULT_MAXIMUM_LENGTH = 255;
// Sixteen entries to a block; block n + 1 holds entries 16n to 16n + 15.
constexpr UINT STRINGS_PER_BLOCK_SHIFT = 4;

static const char MISSING_STRING_PREFIX[] = "Der angegeben String >>";
static const char MISSING_STRING_SUFFIX[] = "<< ist leer oder existiert nicht!";

// The length of an entry of the own module, for a call that has no room
// to load even its first character.
static int32_t OwnEntryLength(HMODULE module, UINT number)
{
    const WCHAR* entry = nullptr;
    return LoadStringW(module, number, reinterpret_cast<LPWSTR>(&entry), 0);
}

// What loading an entry came to: the entry at its place; the empty text
// there for an entry that does not exist; or nothing written, for a call
// outside the domain (a number outside 0..65535, which Windows would cut
// to its low 16 bits, a negative maximum, a cursor outside the work area).
enum class EntryLoad { LOADED, MISSING, NOT_ASKED };

// Loads entry `number` of the module a call found at `entry`, within the
// maximum length and the room of the work area, with the reason of a
// failure in `reason`. An entry cut to no room at all still exists.
static EntryLoad LoadEntry(HMODULE module, int32_t number, int32_t maximumLength,
                                             FileStringLoad fileLoad, char* entry, DWORD& reason)
{
    if (maximumLength == 0) maximumLength = DEFAULT_MAXIMUM_LENGTH;
    const int32_t room = WorkRoom();
    if (maximumLength > room) maximumLength = room;
    if (maximumLength < 0 || number < 0 || number > MAX_RESOURCE_NUMBER || !InWorkArea(entry)) {
        reason = ERROR_INVALID_PARAMETER;
        return EntryLoad::NOT_ASKED;
    }
    const UINT id = static_cast<UINT>(number);
    if (fileLoad) {
        SetLastError(ERROR_SUCCESS);
        if (fileLoad(module, id, entry, maximumLength)) return EntryLoad::LOADED;
        reason = LoadFailureReason(ERROR_RESOURCE_NAME_NOT_FOUND);
        return EntryLoad::MISSING;
    }
    // LoadStringA copies at most maximumLength characters and ends them
    // with a NUL; a missing entry leaves the empty text.
    LoadStringA(module, id, entry, maximumLength + 1);
    if (*entry || (!maximumLength && OwnEntryLength(module, id))) return EntryLoad::LOADED;
    // A block without the entry, or with it empty, lacks it.
    reason = MissingResourceReason(module, RT_STRING, MAKEINTRESOURCEA((id >> STRINGS_PER_BLOCK_SHIFT) + 1),
                                   ERROR_RESOURCE_NAME_NOT_FOUND);
    return EntryLoad::MISSING;
}

char* LoadStringEntry(char* destination, int32_t number, int32_t maximumLength, int32_t reportFlag,
                      const char* fileName, FileOpen openFile, FileStringLoad fileLoad)
{
    // A call of another thread touches nothing, its destination neither:
    // the empty text it gives lies outside the work area.
    if (!OnRuntimeThread()) return const_cast<char*>(EMPTY_TEXT);

    // An own copy, since the caller's text may lie in the work area, where
    // the entry is loaded and a report is built. An empty name is not
    // copied: it is never read again.
    const bool namesFile = fileLoad && NamesFile(fileName);
    StringVariable fileCopy = nullptr;
    if (namesFile) StringNewCopy(&fileCopy, fileName);

    // The entry is loaded straight into the work area at the cursor.
    char* entry = WorkCursor;
    bool loaded = false;
    DWORD reason = ERROR_SUCCESS;
    if (HMODULE module = ChooseLoaderModule(namesFile ? openFile : nullptr, fileCopy, reportFlag, reason)) {
        const EntryLoad load = LoadEntry(module, number, maximumLength, namesFile ? fileLoad : nullptr, entry, reason);
        loaded = load != EntryLoad::NOT_ASKED;
        if (reportFlag && load != EntryLoad::LOADED) {
            ReportMissingResource(MISSING_STRING_PREFIX, nullptr, number, MISSING_STRING_SUFFIX);
            // The report was built where the (empty) entry lies.
            if (loaded) *entry = '\0';
        }
    }
    ReleaseLoaderModule(namesFile);

    // The result moves down to the destination (they coincide when the
    // caller passes its cursor, as callers do).
    WorkCursor = destination;
    WorkAppendText(loaded ? entry : nullptr);
    StringFree(fileCopy);
    SetLastError(reason);
    return destination;
}

char* LoadStringResource(char* destination, int32_t number, int32_t maximumLength, int32_t reportFlag)
{
    return LoadStringEntry(destination, number, maximumLength, reportFlag, nullptr, nullptr, nullptr);
}

}  // namespace vantrel
