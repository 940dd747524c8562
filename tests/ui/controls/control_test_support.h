// Shared pieces of the controls tests: parent windows of a test class that
// record what they receive, and images with pixels the tests know.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "tests/support/handles.h"
#include "tests/support/message_log.h"
#include "tests/support/pixels.h"
#include "runtime/object_table.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/window_facts.h"

using namespace vantrel;

// Everything the windows of the test class receive, in order.
extern MessageLog ParentLog;

// A window of the recording test class: top-level (visible, overlapped) when
// `parent` is null, else a visible child of it. The size is that of the client area.
HWND CreateRecordingWindow(int x, int y, int clientWidth, int clientHeight, HWND parent = nullptr);

// The runtime set up as at start-up, with one recording top-level window
// given to SetControlParent. The window goes before the runtime's heaps,
// taking its controls with it.
class ControlsFixture : public RuntimeFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // From now on ParentLog keeps only these messages, and nothing from before.
    static void RecordAtParents(std::vector<UINT> messages);
    // The runtime ended and set up again, with a new parent window: a
    // control table as the program starts with it.
    void RestartRuntime();

    UniqueWindow parent;
};

// A 32-bit top-down DIB section filled by `pixel` (0x00RRGGBB).
HBITMAP MakeBitmap(int width, int height, PixelFunction pixel);
// An icon from a colour pattern and a mask: pixels where `transparent`
// holds show what lies beneath.
HICON MakeIcon(int size, PixelFunction pixel, bool (*transparent)(int x, int y));
// A monochrome icon (no colour bitmap): black where `black` holds, else transparent.
HICON MakeMonochromeIcon(int size, bool (*black)(int x, int y));

// The window of a control that a creation under `id` returned `created` for.
HWND CreatedWindow(ObjectId id, intptr_t created);
