#include "engine/app/GameFolder.h"

#include <cstddef>
#include <cstdio>
#include <unordered_set>

#include "engine/file/ResourcePack.h"
#include "platform/filesearch/FileSearch.h"
#include "platform/filesearch/ProgramFolder.h"
#include "script/ScriptFiles.h"

namespace Orvin::Game {

namespace {

std::string DescribePackFault(const std::string& path, const File::S_PackCheck& check) {
    switch (check.m_fault) {
        case File::ePackFault::NONE:
            break;
        case File::ePackFault::CANNOT_OPEN:
            return path + " cannot be read";
        case File::ePackFault::NOT_A_PACK:
            return path + " is not a resource pack";
        case File::ePackFault::INDEX_CUT_SHORT:
            return path + " is cut short: its index runs past its end";
        case File::ePackFault::ENTRY_CUT_SHORT:
            return path + " is cut short: its entry " + check.m_entry + " runs past its end";
    }
    return std::string();
}

// Every pack of the folder must be whole, since the game reads them all; the
// names of their entries go to entries.
std::string CheckPacks(const std::string& folder, std::unordered_set<std::string>& entries) {
    std::vector<std::string> packs;
    if (!File::ListResourcePacks(folder.c_str(), packs)) return folder + " cannot be listed";
    for (const std::string& pack : packs) {
        const std::string path = folder + "/" + pack;
        const File::S_PackCheck check = File::CheckResourcePack(path.c_str());
        if (check.m_fault != File::ePackFault::NONE) return DescribePackFault(path, check);
        entries.insert(check.m_names.begin(), check.m_names.end());
    }
    return std::string();
}

std::string CheckScripts(const std::string& folder, const std::unordered_set<std::string>& entries) {
    std::size_t count = 0;
    const char* const* scripts = ::Game::Script::GetScriptFiles(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string loose = folder + "/" + scripts[i];
        if (entries.count(scripts[i]) == 0 && !Platform::IsRegularFile(loose.c_str())) {
            return loose + ", a script of the game, is missing (in no pack there and not a file)";
        }
    }
    return std::string();
}

void ReportNoGameData(const std::string& working_folder, const std::vector<std::string>& places) {
    std::string looked = working_folder.empty() ? "the working folder" : std::string();
    for (const std::string& place : places) {
        if (!looked.empty()) looked += place == places.back() ? " or " : ", ";
        looked += place;
    }
    std::fprintf(stderr,
                 "Talvira: found no game data (%s, or the game's scripts under data/script/) in %s; start the game "
                 "from the folder that holds %s, or put that folder beside the program as game/.\n",
                 kGamePackName, looked.c_str(), kGamePackName);
}

}  // namespace

std::vector<std::string> GameDataPlaces(const std::string& working_folder, const std::string& program_folder) {
    std::vector<std::string> places;
    const std::string candidates[] = {working_folder, program_folder.empty() ? std::string() : program_folder + "/game",
                                      program_folder};
    for (const std::string& candidate : candidates) {
        bool seen = candidate.empty();
        for (const std::string& place : places) seen = seen || place == candidate;
        if (!seen) places.push_back(candidate);
    }
    return places;
}

bool HoldsGameFiles(const std::string& folder) {
    if (folder.empty()) return false;
    std::vector<std::string> packs;
    if (File::ListResourcePacks(folder.c_str(), packs) && !packs.empty()) return true;
    return Platform::IsFolder((folder + "/data/script").c_str());
}

std::string CheckGameData(const std::string& folder) {
    std::unordered_set<std::string> entries;
    const std::string pack_fault = CheckPacks(folder, entries);
    return pack_fault.empty() ? CheckScripts(folder, entries) : pack_fault;
}

std::string FindGameFolder(const std::string& working_folder, const std::string& program_folder) {
    for (const std::string& place : GameDataPlaces(working_folder, program_folder)) {
        if (HoldsGameFiles(place)) return place;
    }
    return std::string();
}

bool EnterGameFolder() {
    const std::string working_folder = Platform::GetWorkingFolder();
    const std::string program_folder = Platform::GetProgramFolder();
    const std::string game_folder = FindGameFolder(working_folder, program_folder);
    if (game_folder.empty()) {
        ReportNoGameData(working_folder, GameDataPlaces(working_folder, program_folder));
        return false;
    }
    const std::string fault = CheckGameData(game_folder);
    if (!fault.empty()) {
        std::fprintf(stderr, "Talvira: %s; the game does not start.\n", fault.c_str());
        return false;
    }
    if (game_folder != working_folder && !Platform::SetWorkingFolder(game_folder.c_str())) {
        std::fprintf(stderr, "Talvira: the game's folder %s cannot be entered; start the game from inside it.\n",
                     game_folder.c_str());
        return false;
    }
    return true;
}

}  // namespace Orvin::Game
