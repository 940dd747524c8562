// Everything of Vantrel: the resource access library, the runtime core, and
// the windows, events and controls, with the full set-up pair:
//     vantrel::ProgramInstance = GetModuleHandleA(nullptr);  // windows are registered under it
//     vantrel::RuntimeStartup();
//     ... library calls, windows, controls ...
//     vantrel::RuntimeShutdown();
//     HeapDestroy(vantrel::MainHeap);  // the main heap last
//     vantrel::MainHeap = nullptr;
// A program that only loads resources includes <vantrel/reslib.h> and uses
// vantrel::ReslibStartup and vantrel::ReslibShutdown. Either way all of it
// belongs to the thread that set it up (see <vantrel/reslib.h>).
#pragma once

#include "vantrel/core.h"
#include "vantrel/reslib.h"
#include "vantrel/ui.h"

namespace vantrel {

// Both heaps, the window table and class, the control table, the module
// table, the library and the work area, in that order: each step relies on
// every earlier one. Gives 1, with the last error 0, when all of it was
// set up; 0 with ERROR_NOT_ENOUGH_MEMORY when the system refused a heap or
// a table's block, and then nothing of it is left (the main heap neither)
// and a later call may try again. Called again while it is set up, it
// changes nothing: 1 with ERROR_ALREADY_INITIALIZED on its own thread, 0
// with that reason while the library's pair is set up, or with
// ERROR_INVALID_THREAD_ID on another thread.
int32_t RuntimeStartup();
// The library, every module, every window (controls free their records as
// they go), then the node heap. The main heap is left to the caller, who
// destroys it last; the work area in it is forgotten, a second shutdown
// ends nothing and a later RuntimeStartup sets everything up afresh.
// Called while either pair is set up, RuntimeStartup changes nothing, and
// RuntimeShutdown ends only what RuntimeStartup set up, on that thread.
void RuntimeShutdown();

}  // namespace vantrel
