// Everything of Vantrel: the resource access library, the runtime core, and
// the windows, events and controls, with the full set-up pair:
//     vantrel::ProgramInstance = GetModuleHandleA(nullptr);  // windows are registered under it
//     if (!vantrel::RuntimeStartup()) return GetLastError();  // nothing was set up
//     ... library calls, windows, controls ...
//     vantrel::RuntimeShutdown();
//     HeapDestroy(vantrel::MainHeap);  // the main heap last
//     vantrel::MainHeap = nullptr;
// A program that only loads resources includes <vantrel/reslib.h> and uses
// vantrel::ReslibStartup and vantrel::ReslibShutdown. Either way all of it
// belongs to the thread that set it up (see <vantrel/reslib.h>), and either
// pair may be used again once it has ended.
#pragma once

#include "vantrel/core.h"
#include "vantrel/reslib.h"
#include "vantrel/ui.h"

namespace vantrel {

// ProgramInstance (when the caller has not set it), both heaps, the window
// table and class, the control table, the module table, the library and the
// work area, in that order: each step relies on every earlier one. 1 when
// all is set up (last error 0); 0 when the system refused a step, with its
// reason as the last error (ERROR_NOT_ENOUGH_MEMORY for a heap or a block)
// and nothing of it left, so the call may simply be made again. Called
// again while set up, it changes nothing: 1 on the thread that set it up,
// 0 on another (ERROR_INVALID_THREAD_ID) or while the library's own pair is
// up (ERROR_ALREADY_INITIALIZED).
int32_t RuntimeStartup();
// The library, every module, every window (controls free their records as
// they go), then the node heap. The main heap is left to the caller, who
// destroys it last, before any later RuntimeStartup. Only the thread that
// set the runtime up ends it; on any other thread, and when the runtime is
// not set up by RuntimeStartup, it does nothing.
void RuntimeShutdown();

}  // namespace vantrel
