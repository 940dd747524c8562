// The demo's process-wide record: its cursors, the last event and the
// handles the library loaded for the window. All zero when ProgramMain
// begins; the handles are released at shutdown.
#pragma once

#include <windows.h>
#include <stdint.h>

constexpr int DEMO_REGION_COUNT = 5;

struct DemoRecord {
    HCURSOR regionCursor[DEMO_REGION_COUNT];  // in load order; 0 where a load failed
    int32_t lastEvent;
    HMENU menu;
    HICON iconByNumber;
    HICON iconByName;
    HBITMAP bitmapByNumber;
    HBITMAP bitmapByName;
};

extern DemoRecord DemoState;

// Shutdown: the menu, the icons, the bitmaps and the cursors, in that
// order. A handle that is 0 is passed as it is.
void ReleaseDemoResources();
