#include "vantrel/vantrel.h"

#include "vantrel/reslib.h"
#include "runtime/heaps.h"
#include "runtime/module_table.h"
#include "runtime/runtime_thread.h"
#include "runtime/work_area.h"
#include "ui/controls/control_table.h"
#include "ui/windows/window_system.h"

namespace vantrel {

int32_t RuntimeStartup()
{
    if (RuntimeSetUpBy != SetUpPair::NONE) return StartUpAgain(SetUpPair::RUNTIME);
    // Both heaps before any table: tables, the work area and string
    // variables live in the main heap, list nodes in the node heap. No
    // step asks a heap that the system refused.
    StartUpHeaps();
    if (NodeHeap) {
        InitWindowSystem();
        ControlsInit();
        ModuleTableInit();
        // The library and the work area before the first load: the loaders
        // copy their names into string variables and build reports in the
        // work area. A work area another pair's end left behind is not this
        // heap's.
        LibraryStartup();
        WorkCursor = nullptr;
        WorkAreaInit();
    }
    // A refused heap or block leaves nothing of the start-up, but the
    // classes it registered (the system keeps them for the process): the
    // caller may simply try again.
    const int32_t made = StartUpEnd(SetUpPair::RUNTIME, WindowTable.records && ControlTable.records);
    if (!made) {
        LibraryShutdown();
        WindowTable = WindowTableType{};
        ControlTable = ControlTableType{};
    }
    return made;
}

void RuntimeShutdown()
{
    // Only what this pair set up, and only on its thread.
    if (!MayShutDown(SetUpPair::RUNTIME)) return;
    LibraryShutdown();
    ModuleCloseAll();
    // While both heaps exist: each control frees its record as its window goes.
    DestroyAllWindows();
    NodeHeapDestroy();
    // The main heap is the caller's to destroy: the work area in it is
    // forgotten, so that the next start-up takes a new one (the tables it
    // sets up afresh anyway).
    StringWorkArea = nullptr;
    WorkCursor = nullptr;
    // Its slots lived in that heap too: a module call after the pair finds
    // no table, not one in a destroyed heap.
    ModuleTable = ModuleTableType{};
    RuntimeThreadId = 0;
    RuntimeSetUpBy = SetUpPair::NONE;
}

}  // namespace vantrel
