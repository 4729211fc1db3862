#pragma once

#include <string>
#include <vector>

namespace Orvin::Game {

// The resource pack that the build lays out in the game's folder.
constexpr const char* kGamePackName = "talvira.ovpak";

// Where the game's data is looked for, in this order, each place once: the
// working folder; the "game" folder beside the program, where the build lays the
// data out; the program's own folder. A place whose name is empty is left out.
std::vector<std::string> GameDataPlaces(const std::string& working_folder, const std::string& program_folder);

// True when the folder holds something meant as the game's data: a resource pack
// (by its name, as the pack scan lists it, a folder of that name too) or a
// "data/script" folder. Whether that data is whole is CheckGameData's to say.
bool HoldsGameFiles(const std::string& folder);

// What keeps the folder's data from being the game's, as a phrase naming the
// file: something named as a pack that cannot be read (with the system's
// reason), is a folder or no pack, is cut short or has a name the pack scan
// passes over; a script of the game that is neither in a pack nor a
// file under "data/script/" (with the names there that look like a pack's but
// are not one), or that does not compile as the game will read it (the first
// pack listed that holds it, else the file). Nothing is run. Empty when the
// data is whole.
std::string CheckGameData(const std::string& folder);

// The first of the places that holds game files; empty when none does.
std::string FindGameFolder(const std::string& working_folder, const std::string& program_folder);

// To be called before the window opens: makes the game's folder the working
// folder, so that the data is read from it and "config" and "record" are written
// into it and nowhere else. When no place holds game files, or the folder's data
// is not whole, writes one line to standard error that says what is missing or
// wrong, and returns false.
bool EnterGameFolder();

}  // namespace Orvin::Game
