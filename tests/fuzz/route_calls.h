// One loader call made through either route (the loaders' table of
// tests/support). Handles are the caller's to release with ReleaseLoaded;
// strings come back as text.
#pragma once

#include <windows.h>

#include "tests/fuzz/channel.h"

// Long enough for every entry of the prefix's files, which the corpus
// compares whole.
constexpr int32_t STRING_CALL_MAXIMUM = 4000;

// The numbers the library takes from the system, whatever the file holds.
bool IsSystemNumber(const LoaderCall& call);

Loaded LibraryLoad(const LoaderCall& call, const char* path);
// On a module mapped as the library maps a file (MapResourceFile).
Loaded PlainLoad(const LoaderCall& call, HMODULE module);

// Every call of the block's request; the count of calls that loaded something.
int32_t RunLibraryRoute(ChannelBlock& block);
int32_t RunPlainRoute(ChannelBlock& block);
