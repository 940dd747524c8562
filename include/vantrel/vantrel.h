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
// every earlier one.
void RuntimeStartup();
// The library, every module, every window (controls free their records as
// they go), then the node heap. The main heap is left to the caller, who
// destroys it last; the work area in it is forgotten, a second shutdown
// ends nothing and a later RuntimeStartup sets everything up afresh.
// Called while either pair is set up, RuntimeStartup changes nothing, and
// RuntimeShutdown ends only what RuntimeStartup set up, on that thread. (The
// start-up does not report a refusal of the system yet.)
void RuntimeShutdown();

}  // namespace vantrel
