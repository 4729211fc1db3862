/*
 * Names the bits of the 32-bit word that stands before each part's values in a frame list of the
 * animation data. The hidden and flip bits are values in themselves and bring no bytes. A set bit
 * elsewhere says that a value or block follows, and a clear one that the reader falls back to a
 * default.
 */
#pragma once

#include <cstdint>

namespace Orvin::SpriteStudio {

// Per-frame field flags of the animation data file, in the order the fields are
// stored; shared by the loader and the data kit's writer.
constexpr std::uint32_t kFlagHidden = 0x00000001;
constexpr std::uint32_t kFlagFlipH = 0x00000002;
constexpr std::uint32_t kFlagFlipV = 0x00000004;
constexpr std::uint32_t kFlagCellIndex = 0x00000008;
constexpr std::uint32_t kFlagPositionX = 0x00000010;
constexpr std::uint32_t kFlagPositionY = 0x00000020;
constexpr std::uint32_t kFlagPositionZ = 0x00000040;
constexpr std::uint32_t kFlagPivotX = 0x00000080;
constexpr std::uint32_t kFlagPivotY = 0x00000100;
constexpr std::uint32_t kFlagRotationX = 0x00000200;
constexpr std::uint32_t kFlagRotationY = 0x00000400;
constexpr std::uint32_t kFlagRotationZ = 0x00000800;
constexpr std::uint32_t kFlagScaleX = 0x00001000;
constexpr std::uint32_t kFlagScaleY = 0x00002000;
constexpr std::uint32_t kFlagOpacity = 0x00004000;
// The loader reads this block after the vertex block, the size and the bounding radius, although
// their bits are higher.
constexpr std::uint32_t kFlagColorBlock = 0x00008000;
constexpr std::uint32_t kFlagVertexBlock = 0x00010000;
constexpr std::uint32_t kFlagWidth = 0x00020000;
constexpr std::uint32_t kFlagHeight = 0x00040000;
constexpr std::uint32_t kFlagBoundingRadius = 0x01000000;
// The instance bits count only for parts of type kInstancePartType.
constexpr std::uint32_t kFlagInstanceFirst = 0x02000000;
constexpr std::uint32_t kFlagInstanceSecond = 0x04000000;
constexpr std::uint32_t kFlagInstanceThird = 0x08000000;
constexpr std::uint32_t kFlagInstanceFourth = 0x10000000;
constexpr std::uint32_t kFlagInstanceFifth = 0x20000000;
constexpr std::uint32_t kFlagInstanceFlags = 0x40000000;

}  // namespace Orvin::SpriteStudio
