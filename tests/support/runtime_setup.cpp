#include "tests/support/runtime_setup.h"

#include "reslib/reslib.h"
#include "runtime/heaps.h"
#include "runtime/module_table.h"
#include "runtime/program_instance.h"
#include "runtime/work_area.h"
#include "ui/controls/control_table.h"
#include "ui/windows/window_system.h"

// The program's start-up steps 1 to 9, for this test program's module.
void RuntimeStartUp()
{
    MainHeap = nullptr;
    ProgramInstance = GetModuleHandleA(nullptr);
    MainHeap = HeapCreate(0, MAIN_HEAP_INITIAL_SIZE, 0);
    NodeHeapCreate();
    InitWindowSystem();
    ControlsInit();
    ModuleTableInit();
    LibraryStartup();
    // WorkAreaInit keeps an existing cursor; every set-up starts without one.
    StringWorkArea = nullptr;
    WorkCursor = nullptr;
    WorkAreaInit();
}

// The program's shutdown steps 14 and 15.
void RuntimeTearDown()
{
    LibraryShutdown();
    ModuleCloseAll();
    DestroyAllWindows();
    NodeHeapDestroy();
    HeapDestroy(MainHeap);
    MainHeap = nullptr;
    StringWorkArea = nullptr;
    WorkCursor = nullptr;
}
