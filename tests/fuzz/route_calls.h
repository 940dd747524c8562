// One loader call made through either route. Handles are the caller's to
// release with ReleaseLoaded; strings come back as text.
#pragma once

#include <windows.h>

#include <string>

#include "tests/fuzz/channel.h"

// Long enough for every entry of the prefix's files, which the corpus
// compares whole.
constexpr int32_t STRING_CALL_MAXIMUM = 4000;

// The numbers the library takes from the system, whatever the file holds.
bool IsSystemNumber(const LoaderCall& call);

struct Loaded {
    void* handle = nullptr;
    std::string text;
    bool Any() const { return handle || !text.empty(); }
};

Loaded LibraryLoad(const LoaderCall& call, const char* path);
// On a module mapped with LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE.
Loaded PlainLoad(const LoaderCall& call, HMODULE module);
void ReleaseLoaded(LoaderKind kind, Loaded& loaded);

HMODULE MapResourceFile(const char* path);

// Every call of the block's request; the count of calls that loaded something.
int32_t RunLibraryRoute(ChannelBlock& block);
int32_t RunPlainRoute(ChannelBlock& block);
