#pragma once

#include <cstdint>

namespace Platform::Image {

// Result codes of the imaging layer: 0 is success, every failure is negative.
using T_ImageResult = std::int32_t;

constexpr T_ImageResult kImageOk = 0;
constexpr T_ImageResult kImageInvalidArgument = static_cast<T_ImageResult>(0x80070057u);
constexpr T_ImageResult kImageOutOfMemory = static_cast<T_ImageResult>(0x8007000Eu);
// The bytes are not an image format the layer knows.
constexpr T_ImageResult kImageUnknownFormat = static_cast<T_ImageResult>(0x88982F50u);
// The bytes claim to be an image but cannot be decoded (truncated, corrupt).
constexpr T_ImageResult kImageBadImage = static_cast<T_ImageResult>(0x88982F60u);
// The converter has no path between the two formats.
constexpr T_ImageResult kImageUnsupportedConversion = static_cast<T_ImageResult>(0x88982F80u);

inline bool Succeeded(T_ImageResult result) { return result >= 0; }

}  // namespace Platform::Image
