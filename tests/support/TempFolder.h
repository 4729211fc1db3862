#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A fresh temporary folder made the working folder while the object lives; the
// previous working folder comes back and the folder is removed after it.
class C_TempWorkingFolder {
public:
    C_TempWorkingFolder() {
        m_previous = std::filesystem::current_path();
        char pattern[] = "/tmp/talvira_test_XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        m_folder = pattern;
        std::filesystem::current_path(m_folder);
    }
    ~C_TempWorkingFolder() {
        std::error_code error;
        std::filesystem::current_path(m_previous, error);
        std::filesystem::remove_all(m_folder, error);
    }
    C_TempWorkingFolder(const C_TempWorkingFolder&) = delete;
    C_TempWorkingFolder& operator=(const C_TempWorkingFolder&) = delete;

    const std::filesystem::path& Path() const { return m_folder; }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_folder;
};

class TempFolderFixture : public ::testing::Test {
protected:
    void SetUp() override { m_temp.emplace(); }
    void TearDown() override { m_temp.reset(); }
    std::optional<C_TempWorkingFolder> m_temp;
};

// The names in the working folder that begin with the prefix, such as the
// temporaries a save of one file makes.
inline std::vector<std::string> WorkingFolderEntriesStartingWith(const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    return names;
}
