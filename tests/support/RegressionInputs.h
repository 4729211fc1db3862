#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Inputs that once made a loader fail, kept under tests/fuzz/regressions/<loader>/.
// The test's CMakeLists defines TALVIRA_REGRESSION_INPUTS as that folder.
struct S_RegressionInput {
    std::string m_name;  // file name without folder
    std::vector<std::uint8_t> m_bytes;
};

// Every input kept for the loader, by name.
inline std::vector<S_RegressionInput> RegressionInputs(const std::string& loader) {
    std::vector<S_RegressionInput> inputs;
    const std::filesystem::path folder = std::filesystem::path(TALVIRA_REGRESSION_INPUTS) / loader;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        S_RegressionInput input;
        input.m_name = entry.path().filename().string();
        input.m_bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        inputs.push_back(std::move(input));
    }
    std::sort(inputs.begin(), inputs.end(),
              [](const S_RegressionInput& a, const S_RegressionInput& b) { return a.m_name < b.m_name; });
    return inputs;
}
