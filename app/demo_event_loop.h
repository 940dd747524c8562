// The demo's event loop: region cursors, the info box and the status line.
#pragma once

#include <stdint.h>

#include "app/demo_layout.h"
#include "app/demo_state.h"

// System cursors, in load order.
constexpr int32_t REGION_CURSOR_NUMBERS[DEMO_REGION_COUNT] = {32649, 32659, 32660, 32661, 32662};

// The status line's text for a chosen menu item, or null for any other id.
const char* StatusTextForMenuItem(int32_t menuItemId);
// Start-up, once before the loop: the status texts in the active code page.
void ConvertStatusTexts();

void LoadDemoCursors();
void RunDemoEventLoop();
