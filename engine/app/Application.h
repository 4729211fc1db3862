#pragma once

#include "engine/app/MainWindow.h"

namespace Orvin::Game {

// Engine start-up. A step that fails ends it: what had started is shut down
// again in reverse order, a message goes to standard error, and false returns.
bool InitializeEngine();
// Engine shutdown: every subsystem released in the reverse order of start-up,
// the general pool last.
void ShutdownEngine();

// The whole program on the given window object, which becomes g_main_window:
// start-up, the frame loop, the game's end and the engine's shutdown. Returns
// the process's exit status: 0 after a normal run, non-zero when start-up failed.
int RunApplication(C_MainWindow* window);

}  // namespace Orvin::Game
