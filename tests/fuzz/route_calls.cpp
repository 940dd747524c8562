#include "tests/fuzz/route_calls.h"

#include "vantrel/reslib.h"
#include "runtime/work_area.h"

using namespace vantrel;

namespace {

struct NumberRange {
    LoaderKind kind;
    int32_t first;
    int32_t last;
};
// The library's system numbers: icons IDI_APPLICATION..IDI_WINLOGO,
// bitmaps OBM_*, and its three cursor ranges.
constexpr NumberRange SYSTEM_NUMBERS[] = {
    {LoaderKind::Icon, 32512, 32517},   {LoaderKind::Bitmap, 32734, 32767},
    {LoaderKind::Cursor, 32512, 32516}, {LoaderKind::Cursor, 32642, 32646},
    {LoaderKind::Cursor, 32648, 32663},
};

LPCSTR ResourceName(const LoaderCall& call)
{
    return call.number >= 0 ? MAKEINTRESOURCEA(call.number) : call.name;
}

}  // namespace

bool IsSystemNumber(const LoaderCall& call)
{
    for (const NumberRange& r : SYSTEM_NUMBERS)
        if (r.kind == call.kind && call.number >= r.first && call.number <= r.last) return true;
    return false;
}

Loaded LibraryLoad(const LoaderCall& call, const char* path)
{
    Loaded loaded;
    switch (call.kind) {
    case LoaderKind::Menu: loaded.handle = LoadMenuResource(call.number, call.name, 0, path); break;
    case LoaderKind::Icon: loaded.handle = LoadIconResource(call.number, call.name, 0, path); break;
    case LoaderKind::Bitmap: loaded.handle = LoadBitmapResource(call.number, call.name, 0, path); break;
    case LoaderKind::Cursor: loaded.handle = LoadCursorResource(call.number, call.name, 0, path); break;
    case LoaderKind::String: {
        StringVariable text = nullptr;
        StringAssignFromWork(&text, LoadStringResource(WorkCursor, call.number, STRING_CALL_MAXIMUM, 0, path));
        if (text) loaded.text = text;
        StringFree(text);
        break;
    }
    }
    return loaded;
}

Loaded PlainLoad(const LoaderCall& call, HMODULE module)
{
    Loaded loaded;
    const LPCSTR name = ResourceName(call);
    switch (call.kind) {
    case LoaderKind::Menu: loaded.handle = LoadMenuA(module, name); break;
    // LoadIconA and LoadCursorA would keep a shared image for good on each
    // call; the same parse, unshared, can be released.
    case LoaderKind::Icon: loaded.handle = LoadImageA(module, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE); break;
    case LoaderKind::Cursor: loaded.handle = LoadImageA(module, name, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE); break;
    case LoaderKind::Bitmap: loaded.handle = LoadBitmapA(module, name); break;
    case LoaderKind::String: {
        static char buffer[STRING_CALL_MAXIMUM + 1];
        buffer[0] = '\0';
        LoadStringA(module, static_cast<UINT>(call.number), buffer, STRING_CALL_MAXIMUM + 1);
        loaded.text = buffer;
        break;
    }
    }
    return loaded;
}

void ReleaseLoaded(LoaderKind kind, Loaded& loaded)
{
    if (!loaded.handle) return;
    switch (kind) {
    case LoaderKind::Menu: DestroyMenu(static_cast<HMENU>(loaded.handle)); break;
    case LoaderKind::Icon: DestroyIcon(static_cast<HICON>(loaded.handle)); break;
    case LoaderKind::Cursor: DestroyCursor(static_cast<HCURSOR>(loaded.handle)); break;
    case LoaderKind::Bitmap: DeleteObject(static_cast<HGDIOBJ>(loaded.handle)); break;
    case LoaderKind::String: break;
    }
    loaded.handle = nullptr;
}

HMODULE MapResourceFile(const char* path)
{
    return LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
}

int32_t RunLibraryRoute(ChannelBlock& block)
{
    int32_t loaded = 0;
    for (int32_t i = 0; i < block.callCount; ++i) {
        block.callsStarted = i + 1;
        Loaded result = LibraryLoad(block.calls[i], block.path);
        if (result.Any()) ++loaded;
        ReleaseLoaded(block.calls[i].kind, result);
    }
    return loaded;
}

int32_t RunPlainRoute(ChannelBlock& block)
{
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
