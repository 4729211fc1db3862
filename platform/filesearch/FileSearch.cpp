#include "platform/filesearch/FileSearch.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Platform {

bool ListFiles(const char* folder, std::vector<std::string>& names) {
    names.clear();
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error) return false;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        std::error_code type_error;
        if (it->is_directory(type_error) && !type_error) continue;
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return true;
}

bool IsRegularFile(const char* path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && !error;
}

bool IsFolder(const char* path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error) && !error;
}

}  // namespace Platform
