#include "reslib/reslib.h"

// Placeholder until the library lands.
int32_t LibraryStartup() { return 0; }
int32_t LibraryShutdown() { return 0; }
