#include "engine/input/GamepadFocus.h"

namespace Orvin::Input {

// The main window is not reachable from here yet: until it is, the gamepads
// read as if it had the focus.
bool MainWindowHasInputFocus() { return true; }

}  // namespace Orvin::Input
