#include "ui/controls/control_table.h"

// Placeholder until the controls subsystem lands.
void ControlsInit() {}
