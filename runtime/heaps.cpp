#include "runtime/heaps.h"
#include "runtime/program_instance.h"

HANDLE MainHeap;
HANDLE NodeHeap;
HINSTANCE ProgramInstance;

void NodeHeapCreate()
{
    NodeHeap = HeapCreate(0, NODE_HEAP_INITIAL_SIZE, 0);
}

void NodeHeapDestroy()
{
    if (NodeHeap) HeapDestroy(NodeHeap);
    NodeHeap = nullptr;
}
