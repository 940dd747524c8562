/* A DLL with code that leaves a mark in the process that runs it, so a
   test can tell whether mapping the file ran anything of it. The mark is a
   named event "VantrelFixtureCodeRan-<process id in hex>", held until the
   process ends; making it takes no lock of the process. It carries the
   first fixture file's resources. */
#include <windows.h>

static char MarkName[] = "VantrelFixtureCodeRan-00000000";

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        DWORD id = GetCurrentProcessId();
        char* digit = MarkName + sizeof(MarkName) - 2;
        for (int i = 0; i < 8; ++i, id >>= 4) *digit-- = "0123456789ABCDEF"[id & 0xF];
        CreateEventA(NULL, TRUE, FALSE, MarkName);
    }
    return TRUE;
}
