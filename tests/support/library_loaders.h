// The library's four handle loaders as one table, for tests that call each
// of them alike: by number or name, from a named file or the own module.
#pragma once

#include <stdint.h>

enum class ResourceKind { Menu, Icon, Bitmap, Cursor };

struct Loader {
    const char* name;      // "menu", for messages
    const char* function;  // "LoadMenuResource"
    ResourceKind kind;
    void* (*full)(int32_t number, const char* name, int32_t reportFlag, const char* fileName);
    void* (*own)(int32_t number, const char* name, int32_t reportFlag);
    const char* reportPrefix;  // the report's text before the name
};
// In the order of ResourceKind.
extern const Loader LOADERS[4];
const Loader& LoaderOf(ResourceKind kind);
