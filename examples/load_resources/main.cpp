// Loads a text and an icon from a file the program names, through the
// resource access library, and prints them.
#include <stdio.h>

#include <vantrel/reslib.h>

static const char FILE_NAME[] = "C:\\windows\\system32\\shell32.dll";

int main()
{
    // The library, set up once: both heaps, the module table, the library
    // and the work area.
    vantrel::ReslibStartup();

    // Icon 4 of the file; with a report flag of 1 a failure would show a
    // German box saying why. The file is mapped for resource access only,
    // none of its code runs, and it is closed again before the call returns.
    HICON icon = vantrel::LoadIconResource(4, "", 0, FILE_NAME);
    ICONINFO info{};
    BITMAP picture{};
    if (icon && GetIconInfo(icon, &info)) {
        GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof picture, &picture);
        if (!info.hbmColor) picture.bmHeight /= 2;  // a mask holds the AND and the XOR half
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    printf("icon 4 of %s: %ldx%ld\n", FILE_NAME, picture.bmWidth, picture.bmHeight);
    DestroyIcon(icon);  // handles belong to the caller

    // Texts come back through the work area and are kept in a string variable.
    vantrel::StringVariable text = nullptr;
    vantrel::StringAssignFromWork(&text, vantrel::LoadStringResource(vantrel::WorkCursor, 21, 100, 0, FILE_NAME));
    printf("string 21 of %s: %s\n", FILE_NAME, text);
    vantrel::StringFree(text);

    // A failure says why, as the thread's last error.
    if (!vantrel::LoadIconResource(9999, "", 0, FILE_NAME))
        printf("icon 9999: last error %lu (ERROR_RESOURCE_NAME_NOT_FOUND)\n", GetLastError());

    vantrel::ReslibShutdown();  // the library, the modules, both heaps
    return 0;
}
