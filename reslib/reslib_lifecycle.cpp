// The library's own start-up and shutdown, for a program that loads
// resources and has no windows of the runtime.
#include "vantrel/reslib.h"

#include "runtime/heaps.h"
#include "runtime/module_table.h"
#include "runtime/runtime_thread.h"
#include "runtime/work_area.h"

namespace vantrel {

int32_t ReslibStartup()
{
    if (RuntimeSetUpBy != SetUpPair::NONE) return StartUpAgain(SetUpPair::LIBRARY);
    // A DLL sets its own instance first; only a program's is taken here.
    if (!ProgramInstance) ProgramInstance = GetModuleHandleA(nullptr);
    // Both heaps first: the module table and the work area live in the
    // main heap. The library and the work area before the first load.
    StartUpHeaps();
    if (NodeHeap) {
        ModuleTableInit();
        LibraryStartup();
        // A work area another pair's end left behind is not this heap's.
        WorkCursor = nullptr;
        WorkAreaInit();
    }
    // A refused heap or block leaves nothing: the caller may simply try again.
    const int32_t made = StartUpEnd(SetUpPair::LIBRARY, true);
    if (!made) LibraryShutdown();
    return made;
}

void ReslibShutdown()
{
    if (!MayShutDown(SetUpPair::LIBRARY)) return;
    LibraryShutdown();
    // Before the node heap goes: modules opened under ID_AUTO are known
    // by their list nodes there.
    ModuleCloseAll();
    // The work area and every string variable go with the main heap; a
    // later start-up begins afresh.
    RuntimeCoreEnd(false);
}

}  // namespace vantrel
