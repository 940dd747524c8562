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

void ModuleTableInit();
// The module handle, for ID_AUTO the new dynamic id, or 0 on failure (for
// a file that does not load, with LoadLibraryExA's last error; without room
// for its slot, ERROR_NOT_ENOUGH_MEMORY).
intptr_t ModuleOpen(ObjectId id, const char* fileName);
void ModuleClose(ObjectId id);
void ModuleCloseAll();

}  // namespace vantrel
