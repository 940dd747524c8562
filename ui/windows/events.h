// Events: what the message-to-event translation raises for the program's
// event loop, and the private messages every runtime window accepts.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "vantrel/ui.h"
// The translator that raises these events comes with them.
#include "ui/windows/message_translation.h"

namespace vantrel {

// Commands of every window's Tab and Shift+Tab shortcuts.
constexpr WORD CMD_FOCUS_NEXT = 1212;
constexpr WORD CMD_FOCUS_PREV = 1213;

// A window procedure step's answer that sends the message on to DefWindowProcA.
constexpr LRESULT NOT_HANDLED = static_cast<LRESULT>(0xD0D0D0D1u);

struct EventRecord {
    int32_t eventCode;  // raised while the current message was handled; 0 = none
    int32_t sourceId;   // control, menu item or icon id of the last event
    int32_t subKind;    // SUBKIND_NONE at the start of every wait
};

extern EventRecord EventState;
extern int32_t PendingEvent;  // EVENT_SIZE or EVENT_ACTIVATE for the next wait; 0 = empty

}  // namespace vantrel
