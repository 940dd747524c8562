// A 64-bit file read by a 32-bit program: the library maps the file as data
// and runs none of its code, so it gives the file's resources where the
// plain LoadLibraryA refuses the file.
#include <stdio.h>

#include <vantrel/reslib.h>

// On 64-bit Windows a 32-bit program reaches the 64-bit system folder as
// "sysnative" (its "system32" is redirected to the 32-bit files).
static const char FILE_NAME[] = "C:\\windows\\sysnative\\shell32.dll";

static void PrintIconSize(HICON icon)
{
    ICONINFO info{};
    BITMAP picture{};
    if (icon && GetIconInfo(icon, &info)) {
        GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof picture, &picture);
        if (!info.hbmColor) picture.bmHeight /= 2;  // a mask holds the AND and the XOR half
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    printf("icon 4: %ldx%ld\n", picture.bmWidth, picture.bmHeight);
}

int main()
{
    vantrel::ReslibStartup();

    HMODULE plain = LoadLibraryA(FILE_NAME);
    printf("LoadLibraryA(%s): %s\n", FILE_NAME, plain ? "loaded" : "refused");
    if (plain) FreeLibrary(plain);

    HICON icon = vantrel::LoadIconResource(4, "", 0, FILE_NAME);
    PrintIconSize(icon);
    DestroyIcon(icon);

    vantrel::StringVariable text = nullptr;
    vantrel::StringAssignFromWork(&text, vantrel::LoadStringResource(vantrel::WorkCursor, 21, 100, 0, FILE_NAME));
    printf("string 21: %s\n", text);
    vantrel::StringFree(text);

    vantrel::ReslibShutdown();  // the library, the modules, both heaps
    return 0;
}
