// The library's own start-up and shutdown, for a program that loads
// resources and has no windows of the runtime.
#include "vantrel/reslib.h"

#include "runtime/heaps.h"
#include "runtime/module_table.h"
#include "runtime/runtime_thread.h"
#include "runtime/work_area.h"

namespace vantrel {

void ReslibStartup()
{
    if (!ProgramInstance) ProgramInstance = GetModuleHandleA(nullptr);
    RuntimeThreadId = GetCurrentThreadId();
    // Both heaps first: the module table and the work area live in the
    // main heap. The library and the work area before the first load.
    MainHeap = HeapCreate(0, MAIN_HEAP_INITIAL_SIZE, 0);
    NodeHeapCreate();
    ModuleTableInit();
    LibraryStartup();
    WorkAreaInit();
}

void ReslibShutdown()
{
    LibraryShutdown();
    ModuleCloseAll();
    NodeHeapDestroy();
    // The work area and every string variable go with the main heap; a
    // later start-up begins afresh.
    if (MainHeap) HeapDestroy(MainHeap);
    MainHeap = nullptr;
    StringWorkArea = nullptr;
    WorkCursor = nullptr;
    RuntimeThreadId = 0;
}

}  // namespace vantrel
