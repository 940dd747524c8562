/* A DLL with code that leaves a mark in the process that runs it, so a
   test can tell whether mapping the file ran anything of it. It carries
   the first fixture file's resources. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) SetEnvironmentVariableA("VANTREL_FIXTURE_CODE_RAN", "1");
    return TRUE;
}
