// Tab and Shift+Tab: the keyboard focus moves through the tab stops of the
// active window, wrapping at the ends.
#pragma once

namespace vantrel {

void FocusNextTabStop();
void FocusPreviousTabStop();

}  // namespace vantrel
