// The demo's one window, filled with what the library fetches from the
// program's own module (its layout: app/demo_layout.h).
#pragma once

#include "app/demo_layout.h"
#include "vantrel/core.h"

// The library asks for at most this many characters of a string entry.
constexpr int32_t DEMO_STRING_MAXIMUM_LENGTH = 100;

// The window's own texts, kept only while its controls are created (each
// control copies its text).
struct DemoStringSet {
    vantrel::StringVariable stringEntry1;
    vantrel::StringVariable stringEntry2;
    vantrel::StringVariable versionShort;
    vantrel::StringVariable versionLong;
};
extern DemoStringSet DemoStrings;

// Start-up, once before the window is built: the window's own texts (its
// title and its controls' texts) in the active code page.
void ConvertDemoWindowTexts();
void BuildDemoWindow();
