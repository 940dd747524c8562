// The runtime's start-up and shutdown, each in its one order, for the demo
// program and for any program that uses the library.
//
//     ProgramInstance = GetModuleHandleA(nullptr);  // windows are registered under it
//     RuntimeStartup();
//     ... library calls, windows, controls ...
//     RuntimeShutdown();
//     HeapDestroy(MainHeap);  // the main heap last: the caller created nothing in it
#pragma once

#include "runtime/heaps.h"             // MainHeap, which the caller destroys last
#include "runtime/program_instance.h"  // ProgramInstance, which the caller sets first

// Creates the main heap and the node heap, then sets up the window table and
// class, the control table, the module table, the library and the work area.
// Each step relies on every earlier one.
void RuntimeStartup();

// Ends the library, closes every module, destroys every window (its
// controls free their records as they go) and then the node heap. The main
// heap is left to the caller, who destroys it last.
void RuntimeShutdown();
