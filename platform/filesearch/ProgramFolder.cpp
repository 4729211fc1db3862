#include "platform/filesearch/ProgramFolder.h"

#include <SDL.h>

#include <filesystem>
#include <system_error>

namespace Platform {

std::string GetProgramFolder() {
    // SDL asks the system for the program's own file (on Linux /proc/self/exe)
    // and works before SDL_Init.
    char* base = SDL_GetBasePath();
    if (base == nullptr) return std::string();
    std::string folder(base);
    SDL_free(base);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string GetWorkingFolder() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}

bool SetWorkingFolder(const char* folder) {
    std::error_code error;
    std::filesystem::current_path(folder, error);
    return !error;
}

}  // namespace Platform
