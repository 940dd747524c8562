// Text (label), frame (group box) and button controls.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "runtime/object_table.h"
#include "vantrel/ui.h"

namespace vantrel {

constexpr DWORD TEXT_CONTROL_STYLE = WS_CHILD | WS_VISIBLE | WS_GROUP;
constexpr DWORD FRAME_CONTROL_STYLE = WS_CHILD | WS_VISIBLE | WS_GROUP | BS_GROUPBOX;
constexpr DWORD BUTTON_CONTROL_STYLE = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP;

}  // namespace vantrel
