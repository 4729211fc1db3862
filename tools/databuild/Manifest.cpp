/*
 * Gathers the lines that describe a build's output and joins them into one text, with a
 * printf-style helper for wording them.
 */
#include "tools/databuild/Manifest.h"

#include <cstdarg>
#include <cstdio>

namespace DataBuild {

void C_Manifest::Section(const std::string& title) {
    if (!m_lines.empty()) m_lines.emplace_back();
    m_lines.push_back("## " + title);
    m_lines.emplace_back();
}

void C_Manifest::Line(const std::string& text) { m_lines.push_back(text); }

std::string C_Manifest::Text() const {
    std::string text;
    for (const std::string& line : m_lines) text += line + "\n";
    return text;
}

std::string Format(const char* format, ...) {
    // Longer results are cut to 1023 characters, leaving room for the terminator.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

}  // namespace DataBuild
