// The demo's window written as plain Win32: the same class properties,
// style, place, size and menu, the same eighteen controls with the same
// classes, styles, texts and images, loaded from the same embedded
// resources, and the same Tab shortcuts. The plain program runs it with a
// plain message loop; the benchmark also builds it in its own process.
#pragma once

#include <windows.h>

struct PlainDemo {
    HWND window;
    HACCEL shortcuts;
    HMENU menu;
    HICON iconByNumber;
    HICON iconByName;
    HBITMAP bitmapByNumber;
    HBITMAP bitmapByName;
    HCURSOR cursors[5];
};

// Loads the cursors, registers the class (once) and opens the window with
// its controls.
void BuildPlainDemo(HINSTANCE instance, PlainDemo* demo);
// Destroys the window and releases what BuildPlainDemo loaded.
void ReleasePlainDemo(PlainDemo* demo);

// The class properties of the runtime's top-level windows, written plainly
// (registered once per name).
void RegisterPlainWindowClass(HINSTANCE instance, const char* name, WNDPROC procedure);
// The same two Tab entries as every runtime window's shortcut table.
HACCEL CreatePlainShortcuts();
