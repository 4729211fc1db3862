/*
 * Answers the pads' focus question; the null test comes first because the window supplies the
 * handle.
 */
#include "engine/input/GamepadFocus.h"

#include "engine/app/MainWindow.h"
#include "platform/window/Window.h"

namespace Orvin::Input {

bool MainWindowHasInputFocus() {
    const Game::C_MainWindow* window = Game::g_main_window;
    return window != nullptr && Platform::HasInputFocus(window->GetWindowHandle());
}

}  // namespace Orvin::Input
