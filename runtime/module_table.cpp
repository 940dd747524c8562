#include "runtime/module_table.h"

namespace vantrel {

ModuleTableType ModuleTable;

// The low bits that mark a module handle as a data-file mapping.
constexpr uintptr_t DATA_FILE_FLAGS = 3;

// FreeLibrary unmaps a data-file mapping only where it finds the file's
// headers at the view's start. A system may map a file one of whose
// sections lies over its headers (Wine does): then FreeLibrary refuses,
// and the view would stay until the process ends. It is unmapped here.
void ReleaseModule(HMODULE module)
{
    if (FreeLibrary(module)) return;
    const auto handle = reinterpret_cast<uintptr_t>(module);
    if (handle & DATA_FILE_FLAGS) UnmapViewOfFile(reinterpret_cast<void*>(handle & ~DATA_FILE_FLAGS));
}

// The slot an id names, or null for an id that names none. Dynamic ids are
// looked for in the dynamic list, so a value that was never handed out (or
// was closed already) is not taken for a record address.
static ModuleRecord* FindModuleSlot(ObjectId id)
{
    if (id >= 0 && id <= ModuleTable.limit) return ObjectTableSlot(ModuleTable, id);
    return ObjectTableFindDynamic(ModuleTable, id);
}

void ModuleTableInit()
{
    ObjectTableInit(ModuleTable, MODULE_TABLE_INITIAL_LIMIT);
}

intptr_t ModuleOpen(ObjectId id, const char* fileName)
{
    if (!fileName) return 0;
    // Slot numbers and ID_AUTO only; anything else would be taken for a
    // record address by the table.
    if (id != ID_AUTO && (id < 0 || id > MAX_NUMBERED_ID)) return 0;

    HMODULE module = LoadLibraryExA(fileName, nullptr, MODULE_LOAD_FLAGS);
    if (!module) return 0;

    // The old module of the slot goes only now that the new file has loaded.
    if (id != ID_AUTO && id <= ModuleTable.limit) ModuleClose(id);

    ModuleRecord* slot = ObjectTableObtain(ModuleTable, id);
    if (!slot) {
        // No room for the slot: keep nothing loaded that no slot holds.
        ReleaseModule(module);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    slot->module = module;
    return id == ID_AUTO ? reinterpret_cast<intptr_t>(slot) : reinterpret_cast<intptr_t>(module);
}

void ModuleClose(ObjectId id)
{
    ModuleRecord* slot = FindModuleSlot(id);
    if (!slot || !slot->module) return;
    ReleaseModule(slot->module);
    ObjectTableFree(ModuleTable, id);
}

void ModuleCloseAll()
{
    ObjectTableCloseAll(ModuleTable, ModuleClose);
}

}  // namespace vantrel
