// The program's own module handle. Start-up sets it before anything else;
// window classes and every window of the runtime are registered under it.
#pragma once

#include <windows.h>

extern HINSTANCE ProgramInstance;
