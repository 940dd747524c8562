// Events: what the message-to-event translation raises for the program's
// event loop, and the private messages every runtime window accepts.
#pragma once

#include <windows.h>
#include <stdint.h>

constexpr int32_t EVENT_MOVE = 3;
constexpr int32_t EVENT_SIZE = 5;
constexpr int32_t EVENT_CLOSE = 16;
constexpr int32_t EVENT_CONTROL = 13100;
constexpr int32_t EVENT_MENU = 13101;
constexpr int32_t EVENT_NOTIFY_ICON = 13102;
constexpr int32_t EVENT_ACTIVATE = 13104;

// wParam = control id, lParam = sub-kind; sent by image controls to their
// top-level window.
constexpr UINT MSG_CONTROL_EVENT = 13103;
// A notification-area icon's callback (wParam = icon id, lParam = mouse
// message), and the copy the translator posts of it.
constexpr UINT MSG_NOTIFY_ICON = 12501;
constexpr UINT MSG_NOTIFY_ICON_REPOST = 12502;

// Commands of every window's Tab and Shift+Tab shortcuts.
constexpr WORD CMD_FOCUS_NEXT = 1212;
constexpr WORD CMD_FOCUS_PREV = 1213;

// A window procedure step's answer that sends the message on to DefWindowProcA.
constexpr LRESULT NOT_HANDLED = static_cast<LRESULT>(0xD0D0D0D1u);

constexpr int32_t SUBKIND_NONE = -1;
constexpr int32_t SUBKIND_LEFT_CLICK = 0;
constexpr int32_t SUBKIND_RIGHT_CLICK = 1;
constexpr int32_t SUBKIND_LEFT_DOUBLE_CLICK = 2;
constexpr int32_t SUBKIND_RIGHT_DOUBLE_CLICK = 3;

struct EventRecord {
    int32_t eventCode;  // raised while the current message was handled; 0 = none
    int32_t sourceId;   // control, menu item or icon id of the last event
    int32_t subKind;    // SUBKIND_NONE at the start of every wait
};

extern EventRecord EventState;
extern int32_t PendingEvent;  // EVENT_SIZE or EVENT_ACTIVATE for the next wait; 0 = empty

// The translator that raises these events comes with them.
#include "ui/windows/message_translation.h"
