// A standard message box made modal towards every visible top-level window
// of the calling thread, with an owner that is never another process's.
#pragma once

#include <windows.h>

#include "runtime/node_list.h"
#include "vantrel/core.h"

namespace vantrel {

struct DisabledWindow {
    DWORD threadId;  // the thread that disabled the window
    HWND window;
};
static_assert(sizeof(ListNode) + sizeof(DisabledWindow) == 16, "a disabled-window node is 16 bytes");

extern NodeList DisabledWindowList;

void DisableThreadWindows();
HWND ChooseMessageBoxOwner();
void ReenableThreadWindows();

}  // namespace vantrel
