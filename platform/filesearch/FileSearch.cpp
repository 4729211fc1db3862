/*
 * Answers questions about folders and paths through std::filesystem, using the error-code forms
 * throughout so that a failed look-up throws nothing.
 */
#include "platform/filesearch/FileSearch.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Platform {

bool ListFiles(const char* folder, std::vector<std::string>& names, std::vector<std::string>* folders) {
    names.clear();
    if (folders != nullptr) folders->clear();
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error) return false;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        std::error_code type_error;
        // Each entry has an error code of its own, so one that cannot be looked up, such as a link
        // to nothing, is listed among the names and does not end the loop.
        const bool is_folder = it->is_directory(type_error) && !type_error;
        if (!is_folder) {
            names.push_back(it->path().filename().string());
        } else if (folders != nullptr) {
            folders->push_back(it->path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    if (folders != nullptr) std::sort(folders->begin(), folders->end());
    return true;
}

bool IsRegularFile(const char* path) {
    int error = 0;
    return IsRegularFile(path, error);
}

bool IsRegularFile(const char* path, int& error) {
    std::error_code look_up;
    const bool regular = std::filesystem::is_regular_file(path, look_up) && !look_up;
    // A folder gives false with 0, as the look-up itself succeeded; a missing path gives false
    // with the system's number.
    error = regular ? 0 : look_up.value();
    return regular;
}

bool IsFolder(const char* path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error) && !error;
}

}  // namespace Platform
