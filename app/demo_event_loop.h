// The demo's event loop: region cursors, the info box and the status line.
#pragma once

#include <stdint.h>

#include "app/demo_state.h"

// A rectangle of the demo window's client area; both bounds of each axis
// are exclusive.
struct HotRegion {
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;
};

// In test order; region i shows regionCursor i.
constexpr HotRegion HOT_REGIONS[DEMO_REGION_COUNT] = {
    {240, 310, 80, 120},   // the info button
    {80, 140, 60, 130},    // frame "Icon Nr."
    {160, 220, 60, 130},   // frame "Icon Str."
    {50, 140, 140, 240},   // frame "Bitmap Nr."
    {160, 250, 140, 240},  // frame "Bitmap Str."
};

// System cursors, in load order.
constexpr int32_t REGION_CURSOR_NUMBERS[DEMO_REGION_COUNT] = {32649, 32659, 32660, 32661, 32662};

// The status line's text for a chosen menu item, or null for any other id.
const char* StatusTextForMenuItem(int32_t menuItemId);

void LoadDemoCursors();
void RunDemoEventLoop();
