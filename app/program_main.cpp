#include "app/program_main.h"

#include "app/demo_event_loop.h"
#include "app/demo_state.h"
#include "app/demo_window.h"
#include "runtime/heaps.h"
#include "vantrel/vantrel.h"

using namespace vantrel;

// The program starts here, without the C runtime's start-up code: nothing
// of the program needs static constructors.
extern "C" void __stdcall ProgramEntry()
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    LPSTR commandLine = GetCommandLineA();
    ProgramMain(instance, nullptr, commandLine, SW_SHOWDEFAULT);
}

// Only the instance is used: the program takes no arguments and reads no
// settings. Each start-up step may rely on every earlier one. The program
// ends at once, with EXIT_WITHOUT_WINDOW, when the system gives it no
// window to show (nothing could ever close it), and it ends with
// EXIT_EVENT_WAIT_FAILED when the system stops delivering messages; either
// way through the same shutdown, so that nothing it made is left.
void ProgramMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    MainHeap = nullptr;
    ProgramInstance = nullptr;
    DemoState = DemoRecord{};
    ProgramInstance = instance;
    // RuntimeStartup: the main heap (4000 bytes to start with) and the node
    // heap, InitWindowSystem, ControlsInit, ModuleTableInit, LibraryStartup,
    // WorkAreaInit.
    UINT exitCode = EXIT_WITHOUT_WINDOW;
    // Every later step allocates from both heaps and the tables.
    if (RuntimeStartup()) {
        // The demo's own texts in the active code page, before anything shows them.
        ConvertDemoWindowTexts();
        ConvertStatusTexts();
        LoadDemoCursors();
        BuildDemoWindow();
        if (CurrentWindowHandle()) {
            RunDemoEventLoop();
            exitCode = DemoState.lastEvent == EVENT_WAIT_FAILED ? EXIT_EVENT_WAIT_FAILED : EXIT_CLOSED;
        }
    }

    // The window, if any, still exists here, with its menu and images
    // attached, and no message is dispatched before it goes: nothing draws
    // with what is released now.
    ReleaseDemoResources();
    // RuntimeShutdown: LibraryShutdown, ModuleCloseAll, DestroyAllWindows,
    // NodeHeapDestroy.
    RuntimeShutdown();
    if (MainHeap) HeapDestroy(MainHeap);
    ExitProcess(exitCode);
}
