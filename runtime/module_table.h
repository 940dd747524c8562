// The table of executable files loaded for resource access, each under a
// slot number or, with ID_AUTO, under the address of its dynamic record.
#pragma once

#include <windows.h>

#include "runtime/object_table.h"

namespace vantrel {

constexpr int32_t MODULE_TABLE_INITIAL_LIMIT = 10;

struct ModuleRecord {
    HMODULE module;  // null marks an empty slot
};
static_assert(sizeof(ModuleRecord) == 4, "a module slot is one 32-bit handle");

using ModuleTableType = ObjectTable<ModuleRecord, &ModuleRecord::module, false>;
extern ModuleTableType ModuleTable;

// Files are mapped for resource access only: none of their code runs (no
// DllMain, no imports resolved), and a file that is not a complete image
// is refused instead of being read past its end later.
constexpr DWORD MODULE_LOAD_FLAGS = LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE;
// Unmaps a file mapped with MODULE_LOAD_FLAGS, also where FreeLibrary
// refuses to; the table's own slots and the library's open files use it.
void ReleaseModule(HMODULE module);

void ModuleTableInit();
// The module handle, for ID_AUTO the new dynamic id, or 0 on failure (for
// a file that does not load, with LoadLibraryExA's last error; without room
// for its slot, ERROR_NOT_ENOUGH_MEMORY).
intptr_t ModuleOpen(ObjectId id, const char* fileName);
void ModuleClose(ObjectId id);
void ModuleCloseAll();

}  // namespace vantrel
