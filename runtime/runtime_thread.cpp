/*
 * Commits a start-up by recording its thread and pair, or tears down a partial one through the
 * core's shutdown routine.
 */
#include "runtime/runtime_thread.h"

#include "runtime/heaps.h"
#include "runtime/module_table.h"
#include "vantrel/core.h"

namespace vantrel {

DWORD RuntimeThreadId;
SetUpPair RuntimeSetUpBy;

int32_t StartUpEnd(SetUpPair pair, bool pairMade)
{
    if (pairMade && NodeHeap && ModuleTable.records && StringWorkArea) {
        RuntimeThreadId = GetCurrentThreadId();
        RuntimeSetUpBy = pair;
        SetLastError(ERROR_SUCCESS);
        return 1;
    }
    RuntimeCoreEnd(false);
    // Set after the teardown, whose heap calls could overwrite the last error.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
}

void RuntimeCoreEnd(bool leaveMainHeap)
{
    NodeHeapDestroy();
    if (!leaveMainHeap) {
        if (MainHeap) HeapDestroy(MainHeap);
        MainHeap = nullptr;
    }
    ModuleTable = ModuleTableType{};
    StringWorkArea = nullptr;
    // WorkAreaInit returns early while this is set, so a stale cursor would leave the next
    // start-up without an area.
    WorkCursor = nullptr;
    RuntimeThreadId = 0;
    RuntimeSetUpBy = SetUpPair::NONE;
}

}  // namespace vantrel
