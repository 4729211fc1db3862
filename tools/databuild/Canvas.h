#pragma once

#include <cstdint>
#include <string>

#include "tools/common/FileWrite.h"

// The pixel art of the game's data is drawn by code onto RGBA canvases.
namespace DataBuild {

struct S_Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

constexpr S_Rgba Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) { return {r, g, b, a}; }

// Each channel scaled by f (alpha kept), clamped.
S_Rgba Shade(S_Rgba c, float f);
// c0 blended towards c1 by t in [0, 1], alpha included.
S_Rgba Mix(S_Rgba c0, S_Rgba c1, float t);

class C_Canvas {
public:
    C_Canvas(int width, int height, S_Rgba fill = {});

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    S_Rgba Get(int x, int y) const;
    // Writes are clipped to the canvas.
    void Set(int x, int y, S_Rgba c);
    // Source-over blending of c onto the pixel.
    void Blend(int x, int y, S_Rgba c);

    void FillRect(int x, int y, int w, int h, S_Rgba c);
    void FillEllipse(float cx, float cy, float rx, float ry, S_Rgba c);
    // A thick segment with round ends, blended.
    void Line(float x0, float y0, float x1, float y1, float width, S_Rgba c);
    // Every transparent pixel next to an opaque one becomes c: the dark rim of
    // the sprites' pixel art.
    void Outline(S_Rgba c, int x = 0, int y = 0, int w = -1, int h = -1);

    bool WritePng(const std::string& path) const;
    const DataKit::Bytes& Pixels() const { return m_pixels; }

private:
    int m_width;
    int m_height;
    DataKit::Bytes m_pixels;
};

}  // namespace DataBuild
