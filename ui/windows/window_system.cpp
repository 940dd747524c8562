#include "ui/windows/window_system.h"

// Placeholder until the windows subsystem lands.
void InitWindowSystem() {}
void DestroyAllWindows() {}
