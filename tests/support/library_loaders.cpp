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

const Loader LOADERS[4] = {
    {"menu", "LoadMenuResource", ResourceKind::Menu,
     [](int32_t n, const char* name, int32_t report, const char* file) {
         return AsPointer(LoadMenuResource(n, name, report, file));
     },
     [](int32_t n, const char* name, int32_t report) { return AsPointer(LoadMenuResource(n, name, report)); },
     "Das angegeben Menu >>"},
    {"icon", "LoadIconResource", ResourceKind::Icon,
     [](int32_t n, const char* name, int32_t report, const char* file) {
         return AsPointer(LoadIconResource(n, name, report, file));
     },
     [](int32_t n, const char* name, int32_t report) { return AsPointer(LoadIconResource(n, name, report)); },
     "Das angegeben Icon >>"},
    {"bitmap", "LoadBitmapResource", ResourceKind::Bitmap,
     [](int32_t n, const char* name, int32_t report, const char* file) {
         return AsPointer(LoadBitmapResource(n, name, report, file));
     },
     [](int32_t n, const char* name, int32_t report) { return AsPointer(LoadBitmapResource(n, name, report)); },
     "Das angegeben Bitmap >>"},
    {"cursor", "LoadCursorResource", ResourceKind::Cursor,
     [](int32_t n, const char* name, int32_t report, const char* file) {
         return AsPointer(LoadCursorResource(n, name, report, file));
     },
     [](int32_t n, const char* name, int32_t report) { return AsPointer(LoadCursorResource(n, name, report)); },
     "Der angegebe Cursor >>"},
};

const Loader& LoaderOf(ResourceKind kind)
{
    return LOADERS[static_cast<int>(kind)];
}
