/*
 * Runs a block's calls through the library or through plain loads, counting those that loaded
 * something. The library route passes the path to each call, while the plain route maps the file
 * once for all of them.
 */
#include "tests/fuzz/route_calls.h"

bool IsSystemNumber(const LoaderCall& call)
{
    return IsSystemNumber(call.kind, call.number);
}

Loaded LibraryLoad(const LoaderCall& call, const char* path)
{
    return LibraryLoad(call.kind, call.number, call.name, 0, path, STRING_CALL_MAXIMUM);
}

Loaded PlainLoad(const LoaderCall& call, HMODULE module)
{
    return PlainLoad(call.kind, module, call.number, call.name, STRING_CALL_MAXIMUM);
}

int32_t RunLibraryRoute(ChannelBlock& block)
{
    int32_t loaded = 0;
    for (int32_t i = 0; i < block.callCount; ++i) {
        // Written before the call, so if the call never returns the block still tells which one
        // was running.
        block.callsStarted = i + 1;
        Loaded result = LibraryLoad(block.calls[i], block.path);
        if (result.Any()) ++loaded;
        ReleaseLoaded(block.calls[i].kind, result);
    }
    return loaded;
}

int32_t RunPlainRoute(ChannelBlock& block)
{
    // Set before mapping, so a stop while mapping counts against the first call.
    block.callsStarted = 1;
    HMODULE module = MapResourceFile(block.path);
    if (!module) return 0;
    int32_t loaded = 0;
    for (int32_t i = 0; i < block.callCount; ++i) {
        block.callsStarted = i + 1;
        Loaded result = PlainLoad(block.calls[i], module);
        if (result.Any()) ++loaded;
        ReleaseLoaded(block.calls[i].kind, result);
    }
    FreeLibrary(module);
    return loaded;
}
