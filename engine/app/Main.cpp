#include "engine/app/Application.h"
#include "engine/app/GameFolder.h"

// The window object lives until the process ends. Without the game's data there
// is nothing to run, and nothing is written where the data is not.
int main() {
    if (!Orvin::Game::EnterGameFolder()) return 1;
    return Orvin::Game::RunApplication(new Orvin::Game::C_MainWindow());
}
