#pragma once

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

// Small binary files for the tests of the game's saved files.

// The file's bytes; none when it cannot be read.
inline std::vector<std::uint8_t> ReadFileBytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file's text as it is; empty when it cannot be read.
inline std::string ReadFileText(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFileBytes(const char* name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// 32-bit words, signed or not, as little-endian bytes.
inline std::vector<std::uint8_t> LittleEndianWords(std::initializer_list<std::int64_t> words) {
    std::vector<std::uint8_t> bytes;
    for (std::int64_t w : words) {
        const std::uint32_t word = static_cast<std::uint32_t>(w);
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(word >> (8 * k)));
    }
    return bytes;
}
