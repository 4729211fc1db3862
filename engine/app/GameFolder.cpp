#include "engine/app/GameFolder.h"

#include <lua.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/file/FileReader.h"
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
            if (check.m_error == 0) return path + " is not a file, so not a resource pack";
            return path + " cannot be read (" + std::strerror(check.m_error) + ")";
        case File::ePackFault::NOT_A_PACK:
            return path + " is not a resource pack";
        case File::ePackFault::INDEX_CUT_SHORT:
            return path + " is cut short: its index runs past its end";
        case File::ePackFault::ENTRY_CUT_SHORT:
            return path + " is cut short: its entry " + check.m_entry + " runs past its end";
    }
    return std::string();
}

// Where the game will read one of its scripts from: the first pack listed that
// holds it.
struct S_PackSource {
    std::string m_pack_path;
    std::uint32_t m_offset;
    std::uint32_t m_size;
};

using PackSources = std::unordered_map<std::string, S_PackSource>;

bool IsGameScript(const std::string& name) {
    std::size_t count = 0;
    const char* const* scripts = ::Game::Script::GetScriptFiles(count);
    return std::find(scripts, scripts + count, name) != scripts + count;
}

// Whatever bears a pack's name was put there for the game to read, so each
// must be a whole pack it can read: the scan would pass a folder, a link to
// nothing or a file it may not open over without a word, and the game would run
// without that data. Where each script will be read from goes to sources (only
// those: a pack's index may be large).
std::string CheckPacks(const std::string& folder, const File::S_PackListing& listing, PackSources& sources) {
    if (!listing.m_folders.empty()) {
        return folder + "/" + listing.m_folders.front() + " is a folder, not a resource pack";
    }
    for (const std::string& pack : listing.m_packs) {
        const std::string path = folder + "/" + pack;
        const File::S_PackCheck check = File::CheckResourcePack(path.c_str());
        if (check.m_fault != File::ePackFault::NONE) return DescribePackFault(path, check);
        for (const File::S_PackRecord& record : check.m_records) {
            if (IsGameScript(record.m_name)) {
                sources.emplace(record.m_name, S_PackSource{path, record.m_offset, record.m_size});
            }
        }
    }
    if (!listing.m_long_names.empty()) {
        return folder + "/" + listing.m_long_names.front() +
               " is not read as a pack: its name has 64 characters or more";
    }
    return std::string();
}

// The names in a folder that look like a pack's but are not read as one, said
// where the data is found missing, since the user may have meant them.
std::string DescribeLookAlikes(const std::string& folder, const File::S_PackListing& listing) {
    std::string said;
    for (const std::string& name : listing.m_look_alikes) {
        said += "; " + folder + "/" + name +
                " is not read as a pack (a pack's name ends in \".ovpak\", in small letters, with no other dot)";
    }
    return said;
}

// The compiler's message may quote the script's own bytes; the line stays one
// line of text.
std::string Printable(const char* text, std::size_t length) {
    std::string printable;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7f) {
            printable += "\\" + std::to_string(byte);
        } else {
            printable += text[i];
        }
    }
    return printable;
}

// The script compiled, not run, as the game will load it; the compiler's
// message when it does not compile.
std::string CompileScript(lua_State* state, File::C_FileReader& reader, const char* name) {
    const File::S_FileData data = reader.ReadAll();
    if (data.m_data == nullptr) return "cannot be read";
    // Nothing compiles, and the game would then run without anything it calls:
    // a script cut to nothing is as damaged as one that does not compile.
    if (data.m_size == 0) return "is empty";
    std::string error;
    if (luaL_loadbuffer(state, reinterpret_cast<const char*>(data.m_data), data.m_size, name) != LUA_OK) {
        std::size_t length = 0;
        const char* message = lua_tolstring(state, -1, &length);
        error = "does not compile: " + (message != nullptr ? Printable(message, length) : std::string("no message"));
    }
    lua_pop(state, 1);
    return error;
}

std::string CheckScripts(const std::string& folder, const File::S_PackListing& listing,
                         const PackSources& sources) {
    std::unique_ptr<lua_State, void (*)(lua_State*)> state(luaL_newstate(), lua_close);
    if (!state) return "no Lua state can be made to compile the game's scripts";
    std::size_t count = 0;
    const char* const* scripts = ::Game::Script::GetScriptFiles(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string loose = folder + "/" + scripts[i];
        File::C_FileReader reader;
        const auto packed = sources.find(scripts[i]);
        if (packed != sources.end()) {
            reader.OpenInPack(packed->second.m_pack_path.c_str(), packed->second.m_offset, packed->second.m_size);
        } else if (Platform::IsRegularFile(loose.c_str())) {
            reader.Open(loose.c_str());
        } else {
            return loose + ", a script of the game, is missing (in no pack there and not a file)" +
                   DescribeLookAlikes(folder, listing);
        }
        const std::string fault = CompileScript(state.get(), reader, scripts[i]);
        if (!fault.empty()) {
            const std::string where =
                packed != sources.end() ? std::string(scripts[i]) + " in " + packed->second.m_pack_path : loose;
            return where + ", a script of the game, " + fault;
        }
    }
    return std::string();
}

void ReportNoGameData(const std::string& working_folder, const std::vector<std::string>& places) {
    std::string looked = working_folder.empty() ? "the working folder" : std::string();
    std::string look_alikes;
    for (const std::string& place : places) {
        if (!looked.empty()) looked += place == places.back() ? " or " : ", ";
        looked += place;
        File::S_PackListing listing;
        if (File::ListResourcePacks(place.c_str(), listing)) look_alikes += DescribeLookAlikes(place, listing);
    }
    std::fprintf(stderr,
                 "Talvira: found no game data (%s, or the game's scripts under data/script/) in %s%s; start the game "
                 "from the folder that holds %s, or put that folder beside the program as game/.\n",
                 kGamePackName, looked.c_str(), look_alikes.c_str(), kGamePackName);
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
    File::S_PackListing listing;
    if (File::ListResourcePacks(folder.c_str(), listing) &&
        (!listing.m_packs.empty() || !listing.m_long_names.empty() || !listing.m_folders.empty())) {
        return true;
    }
    return Platform::IsFolder((folder + "/data/script").c_str());
}

std::string CheckGameData(const std::string& folder) {
    File::S_PackListing listing;
    if (!File::ListResourcePacks(folder.c_str(), listing)) return folder + " cannot be listed";
    PackSources sources;
    const std::string pack_fault = CheckPacks(folder, listing, sources);
    return pack_fault.empty() ? CheckScripts(folder, listing, sources) : pack_fault;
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
