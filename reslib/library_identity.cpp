// The library's set-up and end, its version texts and its info box.
#include "vantrel/reslib.h"

#include "reslib/library_texts.h"
#include "reslib/loader_module.h"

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

char* LibraryVersionShort(char* destination)
{
    WorkCursor = destination;
    WorkAppendText(LibraryText(VERSION_SHORT));
    return destination;
}

char* LibraryVersionLong(char* destination)
{
    WorkCursor = destination;
    WorkAppendText(LibraryText(VERSION_LONG));
    return destination;
}

int32_t ShowLibraryInfo()
{
    MessageBoxModal(LibraryText(INFO_CAPTION), LibraryText(INFO_TEXT), MB_ICONINFORMATION);
    return 0;
}

}  // namespace vantrel
