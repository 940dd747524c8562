#include "app/program_main.h"

#include "app/demo_event_loop.h"
#include "app/demo_state.h"
#include "app/demo_window.h"
#include "reslib/reslib.h"
#include "runtime/heaps.h"
#include "runtime/module_table.h"
#include "runtime/program_instance.h"
#include "runtime/work_area.h"
#include "ui/controls/control_table.h"
#include "ui/windows/window_system.h"


// The program starts here, without the C runtime's start-up code: nothing
// of the program needs static constructors.
extern "C" void __stdcall ProgramEntry()
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    LPSTR commandLine = GetCommandLineA();
    ProgramMain(instance, nullptr, commandLine, SW_SHOWDEFAULT);
}

// Only the instance is used: the program takes no arguments and reads no
// settings. Each start-up step may rely on every earlier one.
void ProgramMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    MainHeap = nullptr;
    ProgramInstance = nullptr;
    DemoState = DemoRecord{};
    ProgramInstance = instance;
    MainHeap = HeapCreate(0, MAIN_HEAP_INITIAL_SIZE, 0);
    NodeHeapCreate();
    InitWindowSystem();
    ControlsInit();
    ModuleTableInit();
    LibraryStartup();
    WorkAreaInit();
    LoadDemoCursors();
    BuildDemoWindow();

    RunDemoEventLoop();

    // The window still exists here, with its menu and images attached, and
    // no message is dispatched before it goes: nothing draws with what is
    // released now.
    ReleaseDemoResources();
    RuntimeShutdown();
    HeapDestroy(MainHeap);
    ExitProcess(0);
}

void RuntimeShutdown()
{
    LibraryShutdown();
    ModuleCloseAll();
    DestroyAllWindows();
    NodeHeapDestroy();
}
