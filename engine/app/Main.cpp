#include "engine/app/Application.h"

// The window object lives until the process ends.
int main() { return Orvin::Game::RunApplication(new Orvin::Game::C_MainWindow()); }
