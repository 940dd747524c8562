// A window that shows an icon and a text of a file the program names,
// loaded through the library, and the runtime's event loop until the
// window is closed.
#include <stdio.h>

#include <vantrel/vantrel.h>

static const char FILE_NAME[] = "C:\\windows\\system32\\shell32.dll";

int main()
{
    // Windows are registered under the program's instance; then the whole
    // runtime is set up once: heaps, windows, controls, modules, library.
    vantrel::ProgramInstance = GetModuleHandleA(nullptr);
    vantrel::RuntimeStartup();

    vantrel::CreateTopLevelWindow(1, 0, 0, 320, 60, vantrel::WINDOW_CENTRE_SCREEN | WS_CAPTION | WS_SYSMENU,
                                  "Vantrel example");
    vantrel::SetControlParent(vantrel::CurrentWindowHandle());

    // Icon 4 of the file at 16 x 16: an image of the program's own, which
    // the image control shows and the program destroys at the end.
    HICON icon = vantrel::LoadIconResource(4, "", 0, FILE_NAME, 16, 16);
    vantrel::CreateImageControl(2, 10, 20, 16, 16, icon, 0);
    ICONINFO info{};
    BITMAP picture{};
    if (icon && GetIconInfo(icon, &info)) {
        GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof picture, &picture);
        if (!info.hbmColor) picture.bmHeight /= 2;  // a mask holds the AND and the XOR half
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    printf("icon 4 at 16 x 16: %ldx%ld\n", picture.bmWidth, picture.bmHeight);

    // String 21 of the file as the text of a text control.
    vantrel::StringVariable text = nullptr;
    vantrel::StringAssignFromWork(&text, vantrel::LoadStringResource(vantrel::WorkCursor, 21, 100, 0, FILE_NAME));
    HWND label = reinterpret_cast<HWND>(vantrel::CreateTextControl(3, 40, 20, 260, 20, text, 0));
    vantrel::StringFree(text);
    char shown[100] = "";
    GetWindowTextA(label, shown, sizeof shown);
    printf("text control: %s\n", shown);

    // A program waits for its user to close the window; this one closes it
    // itself, so that it ends on its own.
    PostMessageA(vantrel::CurrentWindowHandle(), WM_CLOSE, 0, 0);
    while (vantrel::NextEvent() != vantrel::EVENT_CLOSE) {
    }
    printf("closed: EVENT_CLOSE\n");

    vantrel::RuntimeShutdown();  // the library, the modules, every window
    DestroyIcon(icon);
    HeapDestroy(vantrel::MainHeap);  // the main heap last
    return 0;
}
