// The blocking event wait and the queries the event loop reads after it.
#pragma once

#include <windows.h>
#include <stdint.h>

extern MSG CurrentMessage;  // the message being pumped

// An event code, or the number of the pumped message when it raised none.
int32_t NextEvent();
HACCEL FindShortcutTable(HWND window);
int32_t PointerClientX();
int32_t PointerClientY();
int32_t ReportingControlId();
int32_t ChosenMenuItemId();
