// The blocking event wait and the queries the event loop reads after it.
#pragma once

#include <windows.h>
#include <stdint.h>
#include "vantrel/ui.h"

namespace vantrel {

extern MSG CurrentMessage;  // the message being pumped

HACCEL FindShortcutTable(HWND window);

}  // namespace vantrel
