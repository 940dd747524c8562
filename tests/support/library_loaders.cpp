#include "tests/support/library_loaders.h"

#include "vantrel/reslib.h"

using namespace vantrel;

namespace {

template <typename Handle>
void* AsPointer(Handle handle)
{
    return static_cast<void*>(handle);
}

}  // namespace

const Loader LOADERS[LOADER_COUNT] = {
    {LoadedKind::Menu, "menu", "LoadMenuResource", "Das angegeben Menu >>",
     [](int32_t n, const char* name, int32_t report, const char* file) {
         return AsPointer(LoadMenuResource(n, name, report, file));
     },
     [](int32_t n, const char* name, int32_t report) { return AsPointer(LoadMenuResource(n, name, report)); },
     [](HMODULE module, LPCSTR name) { return AsPointer(LoadMenuA(module, name)); },
     [](void* handle) { DestroyMenu(static_cast<HMENU>(handle)); }, nullptr, 0, 4},
    {LoadedKind::Icon, "icon", "LoadIconResource", "Das angegeben Icon >>",
     [](int32_t n, const char* name, int32_t report, const char* file) {
         return AsPointer(LoadIconResource(n, name, report, file));
     },
     [](int32_t n, const char* name, int32_t report) { return AsPointer(LoadIconResource(n, name, report)); },
     [](HMODULE module, LPCSTR name) { return LoadImageA(module, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE); },
     [](void* handle) { DestroyIcon(static_cast<HICON>(handle)); }, ICON_SYSTEM_RANGES, RangeCount(ICON_SYSTEM_RANGES), 14},
    {LoadedKind::Bitmap, "bitmap", "LoadBitmapResource", "Das angegeben Bitmap >>",
     [](int32_t n, const char* name, int32_t report, const char* file) {
         return AsPointer(LoadBitmapResource(n, name, report, file));
     },
     [](int32_t n, const char* name, int32_t report) { return AsPointer(LoadBitmapResource(n, name, report)); },
     [](HMODULE module, LPCSTR name) { return AsPointer(LoadBitmapA(module, name)); },
     [](void* handle) { DeleteObject(static_cast<HGDIOBJ>(handle)); }, BITMAP_SYSTEM_RANGES, RangeCount(BITMAP_SYSTEM_RANGES), 2},
    {LoadedKind::Cursor, "cursor", "LoadCursorResource", "Der angegebe Cursor >>",
     [](int32_t n, const char* name, int32_t report, const char* file) {
         return AsPointer(LoadCursorResource(n, name, report, file));
     },
     [](int32_t n, const char* name, int32_t report) { return AsPointer(LoadCursorResource(n, name, report)); },
     [](HMODULE module, LPCSTR name) { return LoadImageA(module, name, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE); },
     [](void* handle) { DestroyCursor(static_cast<HCURSOR>(handle)); }, CURSOR_SYSTEM_RANGES, RangeCount(CURSOR_SYSTEM_RANGES), 12},
    {LoadedKind::String, "string", "LoadStringResource", "Der angegeben String >>", nullptr, nullptr, nullptr,
     nullptr, nullptr, 0, 6},
};

const Loader& LoaderOf(LoadedKind kind)
{
    return LOADERS[static_cast<int>(kind)];
}

LoaderList HandleLoaders()
{
    return {LOADERS, LOADERS + HANDLE_LOADER_COUNT};
}

bool IsSystemNumber(LoadedKind kind, int32_t number)
{
    const Loader& loader = LoaderOf(kind);
    return InRanges(loader.systemRanges, loader.systemRangeCount, number);
}

Loaded LibraryLoad(LoadedKind kind, int32_t number, const char* name, int32_t reportFlag, const char* fileName,
                   int32_t maximumLength)
{
    Loaded loaded;
    if (kind != LoadedKind::String) {
        loaded.handle = LoaderOf(kind).full(number, name, reportFlag, fileName);
        return loaded;
    }
    char* start = WorkCursor;
    loaded.text = LoadStringResource(start, number, maximumLength, reportFlag, fileName);
    WorkCursor = start;
    return loaded;
}

Loaded PlainLoad(LoadedKind kind, HMODULE module, int32_t number, const char* name, int32_t maximumLength)
{
    Loaded loaded;
    if (kind != LoadedKind::String) {
        loaded.handle = LoaderOf(kind).plain(module, number >= 0 ? MAKEINTRESOURCEA(number) : name);
        return loaded;
    }
    std::string buffer(static_cast<size_t>(maximumLength) + 1, '\0');
    LoadStringA(module, static_cast<UINT>(number), &buffer[0], maximumLength + 1);
    loaded.text = buffer.c_str();
    return loaded;
}

void ReleaseLoaded(LoadedKind kind, Loaded& loaded)
{
    if (loaded.handle && kind != LoadedKind::String) LoaderOf(kind).destroy(loaded.handle);
    loaded.handle = nullptr;
}

HMODULE MapResourceFile(const char* path)
{
    return LoadLibraryExA(path, nullptr, DATA_FILE_MAPPING);
}
