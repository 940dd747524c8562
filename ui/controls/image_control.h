// The image control: a STATIC window that shows one bitmap or icon at the
// image's size and reports double clicks and right clicks as control events.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "runtime/object_table.h"
#include "vantrel/ui.h"

namespace vantrel {

constexpr DWORD IMAGE_CONTROL_STYLE = WS_CHILD | WS_VISIBLE | SS_NOTIFY;
// Added to each side of the image's size when the control has WS_EX_CLIENTEDGE.
constexpr int32_t IMAGE_EDGE_EXTRA = 4;

extern WNDPROC imageClassProc;  // the STATIC procedure ImageControlProc replaced
extern int32_t suppressRightUp; // set by a right double click, cleared by the next release

LRESULT CALLBACK ImageControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SetImageOperation(HWND window, LPARAM image);
void ReportControlEvent(HWND window, int32_t kind);
HWND TopLevelAncestor(HWND window);

}  // namespace vantrel
