// What a window is, as a user or another process can see it: rectangles,
// class, text, title and where its close box lies. Works for windows of
// any process.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <string>

RECT WindowRect(HWND window);
RECT ClientRect(HWND window);
// The window rectangle of a child in its parent's client coordinates.
RECT ChildRect(HWND child);
bool SameRect(const RECT& a, const RECT& b);
// "(left, top)-(right, bottom) 40x20", for failure messages.
std::string DescribeRect(const RECT& rect);

// The class name of a window of any process.
std::string ClassNameOf(HWND window);
// Whether a class of this name is registered for this program's module.
bool ClassRegistered(const std::string& name);
// The class the runtime registers for the top-level window of `id`.
std::string ClassNameFor(intptr_t id);

// The whole text of a window of any process (WM_GETTEXT), as bytes; empty
// when the window does not answer within the bound.
std::string WindowText(HWND window, DWORD boundMs = 5000);
// The same as UTF-16, as the window holds it: what a user sees, whatever
// the code page of the process that set it or of the caller.
std::wstring WideWindowText(HWND window, DWORD boundMs = 5000);
// Bytes with the non-printable ones written as \r, \n or \xNN, for messages.
std::string PrintableBytes(const std::string& bytes);
// UTF-16 with everything past ASCII written as \uNNNN, for messages.
std::string PrintableWide(const std::wstring& text);

// The visible top-level window with this exact title, or null.
HWND FindTopLevelWindow(const char* title, DWORD processId = 0);
// Waits, with a bound, for such a window; null when none came.
HWND WaitForTopLevelWindow(const char* title, DWORD timeoutMs, DWORD processId = 0);
// Lets a window of another thread finish what is queued for it: a paint,
// then a round trip through its message queue.
void LetWindowSettle(HWND window);

// The screen point in the middle of the window's close box, found by
// hit-testing its caption; false when the window has none.
bool FindCloseBox(HWND window, POINT* point);
