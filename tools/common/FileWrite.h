#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace DataKit {

using Bytes = std::vector<std::uint8_t>;

// Writes the bytes as the whole file, creating missing parent folders.
bool WriteWholeFile(const std::string& path, const Bytes& bytes);

// Little-endian appenders used by every binary writer.
void AppendU8(Bytes& out, std::uint8_t v);
void AppendU16(Bytes& out, std::uint16_t v);
void AppendU32(Bytes& out, std::uint32_t v);
void AppendI32(Bytes& out, std::int32_t v);
void AppendF32(Bytes& out, float v);
void AppendBytes(Bytes& out, const void* data, std::size_t size);

}  // namespace DataKit
