#include "vantrel/vantrel.h"

#include "vantrel/reslib.h"
#include "runtime/heaps.h"
#include "runtime/module_table.h"
#include "runtime/runtime_thread.h"
#include "runtime/work_area.h"
#include "ui/controls/control_table.h"
#include "ui/windows/window_system.h"

namespace vantrel {

// Pointers into the main heap, forgotten once the heap is the caller's or
// gone: the next start-up sets everything up in its new heap.
static void ForgetMainHeapContents()
{
    ModuleTable = ModuleTableType{};
    StringWorkArea = nullptr;
    WorkCursor = nullptr;
}

int32_t RuntimeStartup()
{
    switch (FindStartUp(SetUpPair::RUNTIME)) {
    case StartUpFinding::ALREADY_UP: return 1;
    case StartUpFinding::HELD: return 0;
    case StartUpFinding::FREE: break;
    }
    if (!ProgramInstance) ProgramInstance = GetModuleHandleA(nullptr);
    // Both heaps before any table: tables, the work area and string
    // variables live in the main heap, list nodes in the node heap.
    if (!HeapsCreate()) return 0;
    InitWindowSystem();
    ControlsInit();
    bool made = WindowTable.records && ControlTable.records;
    if (!made) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    made = made && ModuleTableInit();
    if (made) {
        // The library and the work area before the first load: the loaders
        // copy their names into string variables and build reports in the
        // work area.
        LibraryStartup();
        made = WorkAreaInit();
        if (!made) LibraryShutdown();
    }
    if (made) {
        // Everything set up now belongs to this thread.
        RuntimeThreadId = GetCurrentThreadId();
        RuntimeSetUpBy = SetUpPair::RUNTIME;
        SetLastError(ERROR_SUCCESS);
        return 1;
    }
    // Nothing half made stays (no window exists yet): the caller may
    // simply try again.
    const DWORD reason = GetLastError();
    WindowTable = WindowTableType{};
    ControlTable = ControlTableType{};
    ForgetMainHeapContents();
    HeapsDestroy();
    SetLastError(reason);
    return 0;
}

void RuntimeShutdown()
{
    if (!MayShutDown(SetUpPair::RUNTIME)) return;
    LibraryShutdown();
    // Before the node heap goes: modules opened under ID_AUTO are known
    // by their list nodes there.
    ModuleCloseAll();
    // While both heaps exist: each control frees its record as its window goes.
    DestroyAllWindows();
    NodeHeapDestroy();
    // The main heap is the caller's to destroy, with the string variables
    // still in it; nothing of the runtime points into it any more.
    ForgetMainHeapContents();
    RuntimeThreadId = 0;
    RuntimeSetUpBy = SetUpPair::NONE;
}

}  // namespace vantrel
