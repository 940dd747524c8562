// The version a program compiles against is the one it runs with: the
// headers' text and numbers, the library's short version text and the
// package's version (PACKAGE_VERSION, the project version the build gives)
// all say the same. Exits with 0, or says what it saw and exits with 1.
#include <stdio.h>
#include <string.h>

#include <vantrel/reslib.h>

#if !defined(VANTREL_VERSION_NUMBER) || VANTREL_VERSION_NUMBER < 100
#error "<vantrel/reslib.h> gives no VANTREL_VERSION_NUMBER a preprocessor can compare"
#endif

static int failures = 0;

static void Check(bool good, const char* what, const char* seen)
{
    if (good) return;
    printf("version_macros: %s (saw %s)\n", what, seen);
    ++failures;
}

int main()
{
    char numbers[32];
    snprintf(numbers, sizeof numbers, "%d.%02d", VANTREL_VERSION_MAJOR, VANTREL_VERSION_MINOR);
    Check(strcmp(numbers, VANTREL_VERSION) == 0, "VANTREL_VERSION is major.minor with a two-digit minor",
          VANTREL_VERSION);
    char number[32];
    snprintf(number, sizeof number, "%d", VANTREL_VERSION_NUMBER);
    Check(VANTREL_VERSION_NUMBER == VANTREL_VERSION_MAJOR * 100 + VANTREL_VERSION_MINOR,
          "VANTREL_VERSION_NUMBER is major * 100 + minor", number);
    Check(strcmp(VANTREL_VERSION, PACKAGE_VERSION) == 0, "VANTREL_VERSION is the package's version, " PACKAGE_VERSION,
          VANTREL_VERSION);

    vantrel::ReslibStartup();
    vantrel::StringVariable text = nullptr;
    vantrel::StringAssignFromWork(&text, vantrel::LibraryVersionShort(vantrel::WorkCursor));
    Check(text && strcmp(text, VANTREL_VERSION) == 0, "LibraryVersionShort gives VANTREL_VERSION, " VANTREL_VERSION,
          text ? text : "(null)");
    vantrel::StringFree(text);
    vantrel::ReslibShutdown();

    if (!failures) printf("ok: version %s, number %d, in the headers, the library and the package\n", VANTREL_VERSION, VANTREL_VERSION_NUMBER);
    return failures ? 1 : 0;
}
