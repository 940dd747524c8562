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

// The first step of both pairs' start-ups: both heaps asked for. The
// pair's steps follow whatever the system gave; each makes nothing
// without its heap.
inline void StartUpHeaps()
{
    MainHeap = HeapCreate(0, MAIN_HEAP_INITIAL_SIZE, 0);
    if (MainHeap) NodeHeapCreate();
}

}  // namespace vantrel
