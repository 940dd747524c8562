// The library's set-up and end, its version texts and its info box.
#include "vantrel/reslib.h"

#include "reslib/library_texts.h"
#include "reslib/loader_module.h"
#include "runtime/work_area.h"

namespace vantrel {

int32_t LibraryStartup()
{
    ForgetOwnModule();
    // No system box when a file is asked for on a drive that is not ready.
    SetErrorMode(SEM_FAILCRITICALERRORS);
    ConvertLibraryTexts();
    return 0;
}

int32_t LibraryShutdown()
{
    SetErrorMode(0);
    return 0;
}

// A text-returning operation for a fixed text. A destination outside the
// work area is none: the area and its cursor stay as they are, and the
// caller gets the empty text.
static char* FixedTextToWork(char* destination, LibraryTextId text)
{
    if (!InWorkArea(destination)) return const_cast<char*>(EMPTY_TEXT);
    WorkCursor = destination;
    WorkAppendText(LibraryText(text));
    return destination;
}

char* LibraryVersionShort(char* destination)
{
    return FixedTextToWork(destination, VERSION_SHORT);
}

char* LibraryVersionLong(char* destination)
{
    return FixedTextToWork(destination, VERSION_LONG);
}

int32_t ShowLibraryInfo()
{
    MessageBoxModal(LibraryText(INFO_CAPTION), LibraryText(INFO_TEXT), MB_ICONINFORMATION);
    return 0;
}

}  // namespace vantrel
