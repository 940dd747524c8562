// Finding and handling another process's windows from outside, as a user
// would: by title, through the close box, by what they show.
#pragma once

#include <windows.h>

#include <string>

// The visible top-level window with this exact title, or null.
HWND FindTopLevelWindow(const char* title, DWORD processId = 0);
// Waits, with a bound, for such a window; null when none came.
HWND WaitForTopLevelWindow(const char* title, DWORD timeoutMs, DWORD processId = 0);

// Lets a window of another thread finish what is queued for it: a paint,
// then a round trip through its message queue.
void LetWindowSettle(HWND window);

// A screen point on the window's close box, found by hit-testing the
// caption; false when the window has none.
bool FindCloseBox(HWND window, POINT* point);
// Clicks the close box with real input; true when the click was sent.
bool ClickCloseBox(HWND window);

// The whole text of a window of any process (WM_GETTEXT), as bytes; empty
// when the window does not answer within the bound.
std::string WindowText(HWND window, DWORD boundMs = 5000);
// The class name of a window of any process.
std::string ClassNameOf(HWND window);

// A visible message box ("#32770") of the process, or null.
HWND FindMessageBox(DWORD processId);
HWND WaitForMessageBox(DWORD processId, DWORD timeoutMs);
// The text of a message box: its static control with id 0xFFFF.
std::string MessageBoxText(HWND box);
// Clicks a child window (a dialog's button) at its middle with real input.
void ClickChild(HWND child);
