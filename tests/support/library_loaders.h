// The library's five loaders as one table, for every suite that calls each
// of them alike: by number or name, from a named file or the own module,
// with the plain Windows call each stands for beside it. The handle loaders
// come first, in the order of LoadedKind; the string loader last.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <string>

#include "reslib/system_numbers.h"
#include "tests/support/format_facts.h"

// What a loader loads; named apart from the product's own names of its kinds.
enum class LoadedKind : int32_t { Menu, Icon, Bitmap, Cursor, String };
constexpr int LOADER_COUNT = 5;
constexpr int HANDLE_LOADER_COUNT = 4;


struct Loader {
    LoadedKind kind;
    const char* name;          // "menu", for messages and the lists of calls
    const char* function;      // "LoadMenuResource"
    const char* reportPrefix;  // the report's text before the number or name
    // The handle loaders' full and short forms (null for the string loader).
    void* (*full)(int32_t number, const char* name, int32_t reportFlag, const char* fileName);
    void* (*own)(int32_t number, const char* name, int32_t reportFlag);
    // The plain call on a module, unshared (LoadImageA for icons and
    // cursors, whose LoadIconA and LoadCursorA keep an image for good).
    void* (*plain)(HMODULE module, LPCSTR name);
    // How a handle of the kind is released (null for strings).
    void (*destroy)(void* handle);
    // The numbers the library takes from the system.
    const vantrel::NumberRange* systemRanges;
    int32_t systemRangeCount;
    UINT resourceType;  // what FindResourceA looks for: RT_GROUP_ICON for icons, RT_STRING for strings
};

extern const Loader LOADERS[LOADER_COUNT];
const Loader& LoaderOf(LoadedKind kind);

// The four that give handles: for (const Loader& loader : HandleLoaders()).
struct LoaderList {
    const Loader* first;
    const Loader* last;
    const Loader* begin() const { return first; }
    const Loader* end() const { return last; }
};
LoaderList HandleLoaders();

bool IsSystemNumber(LoadedKind kind, int32_t number);

// What one call gave: a handle, or a text from the string loader.
struct Loaded {
    void* handle = nullptr;
    std::string text;
    bool Any() const { return handle || !text.empty(); }
};

// One call of the library's full form (the string loader with this maximum
// length), the work cursor back where it was.
Loaded LibraryLoad(LoadedKind kind, int32_t number, const char* name, int32_t reportFlag, const char* fileName,
                   int32_t maximumLength);
// The same resource through the plain call on a module mapped as the
// library maps a file (MapResourceFile).
Loaded PlainLoad(LoadedKind kind, HMODULE module, int32_t number, const char* name, int32_t maximumLength);
// Releases a handle of a named file or of the plain route (never shared).
void ReleaseLoaded(LoadedKind kind, Loaded& loaded);

// A file mapped as the library maps one: data file, image layout.
HMODULE MapResourceFile(const char* path);
