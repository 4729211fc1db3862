#pragma once

#include <array>

namespace DataBuild {

// The house 5 x 7 letter forms of the characters 32 (space) to 95 (underscore):
// seven rows of five columns, '#' set.
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kFirstGlyph = 32;
constexpr int kGlyphCount = 64;

using GlyphRows = std::array<const char*, kGlyphHeight>;

// The rows of character c, 32 <= c < 96.
const GlyphRows& GlyphOf(int c);

}  // namespace DataBuild
