#pragma once

#include <cstdint>

namespace Platform::Image {

// Result codes of the imaging layer: 0 is success, every failure is negative.
using ImageResult = std::int32_t;

constexpr ImageResult kImageOk = 0;
constexpr ImageResult kImageInvalidArgument = static_cast<ImageResult>(0x80070057u);
constexpr ImageResult kImageOutOfMemory = static_cast<ImageResult>(0x8007000Eu);
// The bytes are not an image format the layer knows.
constexpr ImageResult kImageUnknownFormat = static_cast<ImageResult>(0x88982F50u);
// The bytes claim to be an image but cannot be decoded (truncated, corrupt).
constexpr ImageResult kImageBadImage = static_cast<ImageResult>(0x88982F60u);
// The converter has no path between the two formats.
constexpr ImageResult kImageUnsupportedConversion = static_cast<ImageResult>(0x88982F80u);

inline bool Succeeded(ImageResult result) { return result >= 0; }

}  // namespace Platform::Image
