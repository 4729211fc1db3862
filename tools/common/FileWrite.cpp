/*
 * Writes a finished byte buffer to disk and builds such buffers from numbers. Values are split by
 * shifting, so the output is little-endian on any host.
 */
#include "tools/common/FileWrite.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace DataKit {

bool WriteWholeFile(const std::string& path, const Bytes& bytes) {
    // With an error code the folder creation does not throw; a folder that is still missing makes
    // the open below fail.
    std::error_code ec;
    const std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream file(p, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

void AppendU8(Bytes& out, std::uint8_t v) { out.push_back(v); }
void AppendU16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void AppendU32(Bytes& out, std::uint32_t v) {
    // Lowest byte first: 0x12345678 becomes 78 56 34 12.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void AppendI32(Bytes& out, std::int32_t v) { AppendU32(out, static_cast<std::uint32_t>(v)); }
void AppendF32(Bytes& out, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    AppendU32(out, bits);
}
void AppendBytes(Bytes& out, const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    // The data must not lie inside out itself, as insert forbids that.
    out.insert(out.end(), p, p + size);
}

}  // namespace DataKit
