// String-table entries as texts, by number only, returned through the
// work area.
#include "vantrel/reslib.h"

#include "reslib/loader_module.h"
#include "reslib/loader_reports.h"

namespace vantrel {

// What a maximum length of 0 stands for.
constexpr int32_t DEFAULT_MAXIMUM_LENGTH = 255;

// True while the work cursor lies inside the work area, where the entry
// is loaded.
static bool CursorInWorkArea()
{
    return StringWorkArea && WorkCursor >= StringWorkArea && WorkCursor < StringWorkArea + WORK_AREA_SIZE;
}

// The length of an entry of the own module, for a call that has no room
// to load even its first character.
static int32_t OwnEntryLength(HMODULE module, UINT number)
{
    const WCHAR* entry = nullptr;
    return LoadStringW(module, number, reinterpret_cast<LPWSTR>(&entry), 0);
}

char* LoadStringEntry(char* destination, int32_t number, int32_t maximumLength, int32_t reportFlag,
                      const char* fileName, FileStringLoad loadFromFile)
{
    // An own copy, since the caller's text may lie in the work area, where
    // the entry is loaded and a report is built. An empty name is not
    // copied: it is never read again.
    const bool namesFile = NamesFile(fileName);
    StringVariable fileCopy = nullptr;
    if (namesFile) StringNewCopy(&fileCopy, fileName);

    // The entry is loaded straight into the work area at the cursor: the
    // room there bounds the maximum, and the entry with it. A negative
    // maximum holds no character and gives the empty text. Numbers outside
    // 0..65535 name no entry (Windows would use only their low 16 bits).
    char* entry = WorkCursor;
    bool loaded = false;
    if (HMODULE module = ChooseLoaderModule(namesFile, fileCopy, reportFlag)) {
        if (maximumLength == 0) maximumLength = DEFAULT_MAXIMUM_LENGTH;
        const int32_t room = WorkRoom();
        if (maximumLength > room) maximumLength = room;
        int32_t entryLength = 0;
        if (maximumLength >= 0 && number >= 0 && number <= MAX_RESOURCE_NUMBER && CursorInWorkArea()) {
            loaded = true;
            const UINT id = static_cast<UINT>(number);
            if (namesFile) {
                entryLength = loadFromFile ? loadFromFile(module, id, entry, maximumLength) : 0;
            } else {
                // LoadStringA copies at most maximumLength characters and ends
                // them with a NUL; a missing entry leaves the empty text.
                LoadStringA(module, id, entry, maximumLength + 1);
                entryLength = *entry ? 1 : (maximumLength ? 0 : OwnEntryLength(module, id));
            }
        }
        // An entry cut to no room at all still exists: no report for it.
        if (reportFlag && entryLength == 0) {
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
    return destination;
}

char* LoadStringResource(char* destination, int32_t number, int32_t maximumLength, int32_t reportFlag)
{
    return LoadStringEntry(destination, number, maximumLength, reportFlag, EMPTY_TEXT, nullptr);
}

}  // namespace vantrel
