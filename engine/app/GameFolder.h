#pragma once

#include <string>

namespace Orvin::Game {

// The resource pack that the build lays out in the game's folder.
constexpr const char* kGamePackName = "talvira.ovpak";

// True when the folder holds the game's data: a resource pack, or the scripts as
// loose files under "data/script/".
bool HoldsGameData(const std::string& folder);

// The folder the game runs in: the working folder when it holds the data;
// otherwise the program's own folder or its "game" sub-folder (where the build
// lays the data out beside the program), the first that holds it; empty when
// none does. An empty folder name is never looked in.
std::string FindGameFolder(const std::string& working_folder, const std::string& program_folder);

// To be called before the window opens: makes the game's folder the working
// folder, so that the data is read from it and "config" and "record" are written
// into it and nowhere else. When there is none, writes one line to standard
// error that says what is missing and how to start the game, and returns false.
bool EnterGameFolder();

}  // namespace Orvin::Game
