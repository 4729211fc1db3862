#pragma once

namespace Orvin::Input {

// Whether the main window has the input focus; false while there is no main window.
bool MainWindowHasInputFocus();

}  // namespace Orvin::Input
