// The demo's one window, filled with what the library fetches from the
// program's own module.
#pragma once

#include "runtime/object_table.h"
#include "runtime/work_area.h"

constexpr ObjectId DEMO_WINDOW_ID = 0;
constexpr ObjectId STATUS_TEXT_ID = 44;
constexpr ObjectId INFO_BUTTON_ID = 45;

// The window's own texts, kept only while its controls are created (each
// control copies its text).
struct DemoStringSet {
    StringVariable stringEntry1;
    StringVariable stringEntry2;
    StringVariable versionShort;
    StringVariable versionLong;
};
extern DemoStringSet DemoStrings;

void BuildDemoWindow();
