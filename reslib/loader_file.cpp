// Opening the file a loader call names, with the reason when it does not
// open. Linked only through the forms that take a file name.
#include "reslib/loader_module.h"

#include "vantrel/reslib.h"
#include "runtime/module_table.h"

namespace vantrel {

HMODULE OpenLoaderFile(const char* fileCopy, DWORD& reason)
{
    HMODULE module = reinterpret_cast<HMODULE>(ModuleOpen(LOADER_MODULE_SLOT, fileCopy));
    if (module) return module;
    // The opening's own reason, except that a file mapped as data is "not
    // found" whether the file or its folder is missing (and "module not
    // found" on some systems): the file system tells the two apart.
    reason = GetLastError();
    if (reason == ERROR_FILE_NOT_FOUND || reason == ERROR_PATH_NOT_FOUND || reason == ERROR_MOD_NOT_FOUND) {
        if (GetFileAttributesA(fileCopy) == INVALID_FILE_ATTRIBUTES) reason = GetLastError();
    }
    if (!reason) reason = ERROR_MOD_NOT_FOUND;
    return nullptr;
}

}  // namespace vantrel
