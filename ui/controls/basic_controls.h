// Text (label), frame (group box) and button controls.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "runtime/object_table.h"

// Gives a text control the sunken edge WS_EX_CLIENTEDGE. The same bit as
// WS_GROUP, which text controls carry anyway.
constexpr DWORD TEXT_BORDER = 0x20000;

constexpr DWORD TEXT_CONTROL_STYLE = WS_CHILD | WS_VISIBLE | WS_GROUP;
constexpr DWORD FRAME_CONTROL_STYLE = WS_CHILD | WS_VISIBLE | WS_GROUP | BS_GROUPBOX;
constexpr DWORD BUTTON_CONTROL_STYLE = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP;

intptr_t CreateTextControl(ObjectId id, int32_t x, int32_t y, int32_t width, int32_t height,
                           const char* text, DWORD flags);
intptr_t CreateFrameControl(ObjectId id, int32_t x, int32_t y, int32_t width, int32_t height,
                            const char* text);
intptr_t CreateButtonControl(ObjectId id, int32_t x, int32_t y, int32_t width, int32_t height,
                             const char* text, DWORD flags);
