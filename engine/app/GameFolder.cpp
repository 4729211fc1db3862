#include "engine/app/GameFolder.h"

#include <cstdio>
#include <vector>

#include "engine/file/ResourcePack.h"
#include "platform/filesearch/FileSearch.h"
#include "platform/filesearch/ProgramFolder.h"

namespace Orvin::Game {

namespace {

bool HoldsResourcePack(const std::string& folder) {
    std::vector<std::string> names;
    if (!Platform::ListFiles(folder.c_str(), names)) return false;
    for (const std::string& name : names) {
        if (File::IsResourcePackName(name.c_str())) return true;
    }
    return false;
}

std::string GameFolderBeside(const std::string& program_folder) { return program_folder + "/game"; }

void ReportNoGameFolder(const std::string& working_folder, const std::string& program_folder) {
    const std::string here = working_folder.empty() ? "the working folder" : working_folder;
    const std::string beside =
        program_folder.empty() ? "beside the program" : "in " + GameFolderBeside(program_folder) + " beside the program";
    std::fprintf(stderr,
                 "Talvira: the game's data (%s) is neither in %s nor %s; start the game from the folder that holds "
                 "%s, or put that folder beside the program as game/.\n",
                 kGamePackName, here.c_str(), beside.c_str(), kGamePackName);
}

}  // namespace

bool HoldsGameData(const std::string& folder) {
    if (folder.empty()) return false;
    return HoldsResourcePack(folder) || Platform::IsFolder((folder + "/data/script").c_str());
}

std::string FindGameFolder(const std::string& working_folder, const std::string& program_folder) {
    if (HoldsGameData(working_folder)) return working_folder;
    if (program_folder.empty()) return std::string();
    for (const std::string& folder : {program_folder, GameFolderBeside(program_folder)}) {
        if (HoldsGameData(folder)) return folder;
    }
    return std::string();
}

bool EnterGameFolder() {
    const std::string working_folder = Platform::GetWorkingFolder();
    const std::string program_folder = Platform::GetProgramFolder();
    const std::string game_folder = FindGameFolder(working_folder, program_folder);
    if (game_folder.empty()) {
        ReportNoGameFolder(working_folder, program_folder);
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
