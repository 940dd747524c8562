#include "app/program_main.h"

#include "app/demo_state.h"
#include "runtime/heaps.h"
#include "runtime/program_instance.h"

DemoRecord DemoState;

// The program starts here, without the C runtime's start-up code: nothing
// of the program needs static constructors.
extern "C" void __stdcall ProgramEntry()
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    LPSTR commandLine = GetCommandLineA();
    ProgramMain(instance, nullptr, commandLine, SW_SHOWDEFAULT);
}

void ProgramMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    // Start-up; each step may rely on every earlier one.
    MainHeap = nullptr;
    ProgramInstance = nullptr;
    DemoState = DemoRecord{};
    ProgramInstance = instance;
    MainHeap = HeapCreate(0, MAIN_HEAP_INITIAL_SIZE, 0);
    NodeHeapCreate();

    // Shutdown.
    ReleaseDemoResources();
    RuntimeShutdown();
    HeapDestroy(MainHeap);
    ExitProcess(0);
}

void ReleaseDemoResources()
{
    DestroyMenu(DemoState.menu);
    DestroyIcon(DemoState.iconByNumber);
    DestroyIcon(DemoState.iconByName);
    DeleteObject(DemoState.bitmapByNumber);
    DeleteObject(DemoState.bitmapByName);
    for (HCURSOR cursor : DemoState.regionCursor) DestroyCursor(cursor);
}

void RuntimeShutdown()
{
    NodeHeapDestroy();
}
