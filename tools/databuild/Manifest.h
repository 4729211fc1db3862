#pragma once

#include <string>
#include <vector>

namespace DataBuild {

// What one run made, written out as text for the people who write the scripts.
class C_Manifest {
public:
    void Section(const std::string& title);
    void Line(const std::string& text);
    std::string Text() const;

private:
    std::vector<std::string> m_lines;
};

// printf-style formatting into a string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace DataBuild
