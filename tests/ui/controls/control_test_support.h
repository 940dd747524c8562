// Shared pieces of the controls tests: parent windows of a test class that
// record what they receive, a recorder of the messages sent to controls,
// and images with pixels the tests know.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "tests/support/handles.h"
#include "tests/support/message_log.h"
#include "runtime/object_table.h"
#include "tests/support/runtime_fixture.h"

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

    UniqueWindow parent;
};

// Records every message sent to a window procedure of this thread, through
// a WH_CALLWNDPROC hook, while it lives.
class SentMessageRecorder {
public:
    SentMessageRecorder();
    ~SentMessageRecorder();
    SentMessageRecorder(const SentMessageRecorder&) = delete;
    SentMessageRecorder& operator=(const SentMessageRecorder&) = delete;

    void Clear() { rows_.clear(); }
    // The messages `window` received, only those listed in `keep`.
    MessageLog For(HWND window, std::vector<UINT> keep) const;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
    HHOOK hook_;
    std::vector<LoggedMessage> rows_;
};

// A 32-bit top-down DIB section filled by `pixel` (0x00RRGGBB).
using PixelFunction = uint32_t (*)(int x, int y);
HBITMAP MakeBitmap(int width, int height, PixelFunction pixel);
// An icon from a colour pattern and a mask: pixels where `transparent`
// holds show what lies beneath.
HICON MakeIcon(int size, PixelFunction pixel, bool (*transparent)(int x, int y));
// A monochrome icon (no colour bitmap): black where `black` holds, else transparent.
HICON MakeMonochromeIcon(int size, bool (*black)(int x, int y));

// A memory DC over a 32-bit top-down DIB section, for reading back what
// was drawn.
class PixelSurface {
public:
    PixelSurface(int width, int height);
    ~PixelSurface();
    PixelSurface(const PixelSurface&) = delete;
    PixelSurface& operator=(const PixelSurface&) = delete;

    HDC dc() const { return dc_; }
    void Fill(uint32_t colour);
    uint32_t At(int x, int y) const;
    // "" when the rectangle at (left, top) holds pixel(x - left, y - top),
    // else the first few mismatches.
    std::string Compare(int left, int top, int width, int height, PixelFunction pixel) const;
    // Copies what a window shows on screen (its client area) into the surface.
    void CopyFromWindow(HWND window);

private:
    int width_;
    int height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
    uint32_t* bits_;
};

// The window of a control that a creation under `id` returned `created` for.
HWND CreatedWindow(ObjectId id, intptr_t created);

// The window rectangle of a child in its parent's client coordinates.
RECT ChildRect(HWND child);
std::string DescribeRect(const RECT& rect);
