// String-table entries as texts, by number only, returned through the
// work area.
#include "reslib/reslib.h"

#include "reslib/loader_module.h"

// What a maximum length of 0 stands for.
constexpr int32_t DEFAULT_MAXIMUM_LENGTH = 255;

static const char MISSING_STRING_PREFIX[] = "Der angegeben String >>";
static const char MISSING_STRING_SUFFIX[] = "<< ist leer oder existiert nicht!";

char* LoadStringResource(char* destination, int32_t number, int32_t maximumLength, int32_t reportFlag,
                         const char* fileName)
{
    // An own copy, since the caller's text may lie in the work area, where
    // a report is built. An empty name is not copied: it is never read
    // again, and a missing copy stands for the own module just as well.
    StringVariable fileCopy = nullptr;
    if (!TextEqual(fileName, EMPTY_TEXT)) StringNewCopy(&fileCopy, fileName);

    StringVariable buffer = nullptr;
    if (HMODULE module = ChooseLoaderModule(fileCopy, reportFlag)) {
        if (maximumLength == 0) maximumLength = DEFAULT_MAXIMUM_LENGTH;
        // The blanks of the buffer are built in the work area: a maximum
        // beyond its free room is cut to that room, and the entry with it.
        // A negative maximum holds no character and gives the empty text.
        // Numbers outside 0..65535 name no entry (Windows would use only
        // their low 16 bits).
        const int32_t room = WorkRoom();
        if (maximumLength > room) maximumLength = room;
        if (maximumLength >= 0 && number >= 0 && number <= MAX_RESOURCE_NUMBER) {
            char* start = WorkCursor;
            WorkAppendSpaces(maximumLength, start);
            StringAssignFromWork(&buffer, start);
            // LoadStringA copies at most maximumLength characters and ends
            // them with a NUL; a missing entry leaves the empty text.
            if (buffer) LoadStringA(module, static_cast<UINT>(number), buffer, maximumLength + 1);
        }
        if (reportFlag && TextEqual(buffer, EMPTY_TEXT))
            ReportMissingResource(MISSING_STRING_PREFIX, nullptr, number, MISSING_STRING_SUFFIX);
    }
    ReleaseLoaderModule(fileCopy);

    // The buffer lies outside the work area, so the result goes straight
    // to the destination.
    WorkCursor = destination;
    WorkAppendText(buffer);
    StringFree(fileCopy);
    StringFree(buffer);
    return destination;
}

char* LoadStringResource(char* destination, int32_t number, int32_t maximumLength, int32_t reportFlag)
{
    return LoadStringResource(destination, number, maximumLength, reportFlag, EMPTY_TEXT);
}
