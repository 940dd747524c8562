// The library's set-up and end, its version texts and its info box.
#include "vantrel/reslib.h"

#include "reslib/loader_module.h"

namespace vantrel {

static constexpr char LIBRARY_VERSION_SHORT[] = "1.05";
static constexpr char LIBRARY_VERSION_LONG[] = "Vantrel V1.05  17.11.2005";
// One constant, the long version and a line feed in front of the credit:
// "Vantrel-Ressourcenbibliothek: Menüs, Strings, Icons, Bitmaps und Cursor aus Programm und DLL"
static constexpr char LIBRARY_INFO_TEXT[] =
    "Vantrel V1.05  17.11.2005\n"
    "Vantrel-Ressourcenbibliothek: Men\xFCs, Strings, Icons, Bitmaps und Cursor aus Programm und DLL";
static constexpr char LIBRARY_INFO_CAPTION[] = "Info";

// True when `text` begins with `prefix`, followed by `next`.
static constexpr bool BeginsWith(const char* text, const char* prefix, char next)
{
    for (; *prefix; ++text, ++prefix)
        if (*text != *prefix) return false;
    return *text == next;
}
static_assert(BeginsWith(LIBRARY_INFO_TEXT, LIBRARY_VERSION_LONG, '\n'),
              "the info text begins with the long version and a line feed");

int32_t LibraryStartup()
{
    ForgetOwnModule();
    // No system box when a file is asked for on a drive that is not ready.
    SetErrorMode(SEM_FAILCRITICALERRORS);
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
    WorkAppendText(LIBRARY_VERSION_SHORT);
    return destination;
}

char* LibraryVersionLong(char* destination)
{
    WorkCursor = destination;
    WorkAppendText(LIBRARY_VERSION_LONG);
    return destination;
}

int32_t ShowLibraryInfo()
{
    MessageBoxModal(LIBRARY_INFO_CAPTION, LIBRARY_INFO_TEXT, MB_ICONINFORMATION);
    return 0;
}

}  // namespace vantrel
