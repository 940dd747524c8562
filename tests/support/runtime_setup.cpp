#include "tests/support/runtime_setup.h"

#include "vantrel/vantrel.h"
#include "runtime/work_area.h"

using namespace vantrel;

void StartRuntimeAfresh()
{
    MainHeap = nullptr;
    ProgramInstance = GetModuleHandleA(nullptr);
    // WorkAreaInit keeps an existing cursor; every set-up starts without one.
    StringWorkArea = nullptr;
    WorkCursor = nullptr;
    RuntimeStartup();
}

void EndRuntimeAndMainHeap()
{
    RuntimeShutdown();
    HeapDestroy(MainHeap);
    MainHeap = nullptr;
    StringWorkArea = nullptr;
    WorkCursor = nullptr;
}
