// The runtime's two private heaps. The main heap holds table blocks, the
// string work area, string variables and shortcut arrays; the node heap
// holds list nodes and nothing else.
#pragma once

#include <windows.h>

#include "vantrel/core.h"

namespace vantrel {

constexpr SIZE_T MAIN_HEAP_INITIAL_SIZE = 4000;
constexpr SIZE_T NODE_HEAP_INITIAL_SIZE = 1024;

// Set by start-up, read by every layer that allocates (MainHeap is
// declared with the public core).
extern HANDLE NodeHeap;

void NodeHeapCreate();
void NodeHeapDestroy();

// Both heaps for a start-up: 1, or 0 with the last error of the refusal and
// neither heap left.
int32_t HeapsCreate();
// Both heaps destroyed, the node heap first, and forgotten.
void HeapsDestroy();

}  // namespace vantrel
