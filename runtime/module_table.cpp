#include "runtime/module_table.h"

// Placeholder until the module table lands.
void ModuleTableInit() {}
void ModuleCloseAll() {}
