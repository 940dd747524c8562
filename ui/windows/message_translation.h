// The one window procedure of all runtime windows, and the translation of
// their messages into the events of events.h.
#pragma once

#include <windows.h>

namespace vantrel {

LRESULT CALLBACK TopLevelWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The value for Windows, or NOT_HANDLED for a message DefWindowProcA answers.
LRESULT TranslateWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace vantrel
