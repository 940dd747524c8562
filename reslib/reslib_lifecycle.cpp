// The library's own start-up and shutdown, for a program that loads
// resources and has no windows of the runtime.
#include "vantrel/reslib.h"

#include "runtime/heaps.h"
#include "runtime/module_table.h"
#include "runtime/runtime_thread.h"
#include "runtime/work_area.h"

namespace vantrel {

// What lives in the main heap is forgotten with it, so that the next
// start-up begins afresh instead of reusing pointers into a dead heap.
static void EndHeapsAndForget()
{
    ModuleTable = ModuleTableType{};
    StringWorkArea = nullptr;
    WorkCursor = nullptr;
    HeapsDestroy();
}

int32_t ReslibStartup()
{
    switch (FindStartUp(SetUpPair::LIBRARY)) {
    case StartUpFinding::ALREADY_UP: return 1;
    case StartUpFinding::HELD: return 0;
    case StartUpFinding::FREE: break;
    }
    // A DLL sets its own instance first; only a program's is taken here.
    if (!ProgramInstance) ProgramInstance = GetModuleHandleA(nullptr);
    // Both heaps first: the module table and the work area live in the
    // main heap. The library and the work area before the first load.
    if (!HeapsCreate()) return 0;
    if (ModuleTableInit()) {
        LibraryStartup();
        if (WorkAreaInit()) {
            RuntimeThreadId = GetCurrentThreadId();
            RuntimeSetUpBy = SetUpPair::LIBRARY;
            SetLastError(ERROR_SUCCESS);
            return 1;
        }
        LibraryShutdown();
    }
    // Nothing half made stays: the caller may simply try again.
    const DWORD reason = GetLastError();
    EndHeapsAndForget();
    SetLastError(reason);
    return 0;
}

void ReslibShutdown()
{
    if (!MayShutDown(SetUpPair::LIBRARY)) return;
    LibraryShutdown();
    // Before the node heap goes: modules opened under ID_AUTO are known
    // by their list nodes there.
    ModuleCloseAll();
    // The work area and every string variable go with the main heap.
    EndHeapsAndForget();
    RuntimeThreadId = 0;
    RuntimeSetUpBy = SetUpPair::NONE;
}

}  // namespace vantrel
