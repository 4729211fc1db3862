/*
 * Draws simple shapes into a buffer of four bytes per pixel, row by row, and hands that buffer to
 * the PNG writer. Drawing goes through Set, directly or by way of Blend, so shapes may hang over
 * the edges. Ellipses and lines test pixel centres and have hard edges.
 */
#include "tools/databuild/Canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "tools/png/PngWriter.h"

namespace DataBuild {

namespace {

// Clamping first keeps the cast in range, and the added half rounds: 127.6 becomes 128, while 255
// becomes 255.5 and is cut back to 255.
std::uint8_t Clamp255(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

}  // namespace

S_Rgba Shade(S_Rgba c, float f) { return {Clamp255(c.r * f), Clamp255(c.g * f), Clamp255(c.b * f), c.a}; }

S_Rgba Mix(S_Rgba c0, S_Rgba c1, float t) {
    auto lerp = [t](std::uint8_t a, std::uint8_t b) { return Clamp255(a + (b - a) * t); };
    return {lerp(c0.r, c1.r), lerp(c0.g, c1.g), lerp(c0.b, c1.b), lerp(c0.a, c1.a)};
}

C_Canvas::C_Canvas(int width, int height, S_Rgba fill)
    : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width) * height * 4) {
    // Fills by replacing, so the fill's alpha is stored as given.
    FillRect(0, 0, width, height, fill);
}

S_Rgba C_Canvas::Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {};
    const std::uint8_t* p = &m_pixels[(static_cast<std::size_t>(y) * m_width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void C_Canvas::Set(int x, int y, S_Rgba c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    std::uint8_t* p = &m_pixels[(static_cast<std::size_t>(y) * m_width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void C_Canvas::Blend(int x, int y, S_Rgba c) {
    if (c.a == 255) {
        Set(x, y, c);
        return;
    }
    // Colour over what is there, with alpha kept separate from the channels. A value of 200 at
    // alpha 128 over an opaque 100 gives 200 * 0.502 + 100 * 0.498, stored as 150.
    const S_Rgba d = Get(x, y);
    const float sa = c.a / 255.0f;
    const float da = d.a / 255.0f * (1.0f - sa);
    const float out_a = sa + da;
    // Both pixels are fully transparent, and the division below would be by zero.
    if (out_a <= 0.0f) return;
    auto channel = [&](std::uint8_t s, std::uint8_t t) { return Clamp255((s * sa + t * da) / out_a); };
    Set(x, y, {channel(c.r, d.r), channel(c.g, d.g), channel(c.b, d.b), Clamp255(out_a * 255.0f)});
}

void C_Canvas::FillRect(int x, int y, int w, int h, S_Rgba c) {
    for (int j = std::max(y, 0); j < std::min(y + h, m_height); ++j)
        for (int i = std::max(x, 0); i < std::min(x + w, m_width); ++i) Set(i, j, c);
}

void C_Canvas::FillEllipse(float cx, float cy, float rx, float ry, S_Rgba c) {
    if (rx <= 0.0f || ry <= 0.0f) return;
    for (int y = static_cast<int>(std::floor(cy - ry)); y <= static_cast<int>(std::ceil(cy + ry)); ++y) {
        for (int x = static_cast<int>(std::floor(cx - rx)); x <= static_cast<int>(std::ceil(cx + rx)); ++x) {
            // Scaling by the radii turns the ellipse into a unit circle. With centre 2 and radius
            // 2, pixel 0 lies at -0.75, inside, and pixel 4 at 1.25, outside.
            const float dx = (x + 0.5f - cx) / rx;
            const float dy = (y + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f) Blend(x, y, c);
        }
    }
}

void C_Canvas::Line(float x0, float y0, float x1, float y1, float width, S_Rgba c) {
    const float r = width * 0.5f;
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float length2 = dx * dx + dy * dy;
    const int left = static_cast<int>(std::floor(std::min(x0, x1) - r));
    const int right = static_cast<int>(std::ceil(std::max(x0, x1) + r));
    const int top = static_cast<int>(std::floor(std::min(y0, y1) - r));
    const int bottom = static_cast<int>(std::ceil(std::max(y0, y1) + r));
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const float px = x + 0.5f - x0;
            const float py = y + 0.5f - y0;
            // The nearest point on the segment, as a fraction of its length. Clamping it rounds
            // the ends, and a line of no length becomes a dot.
            const float t = length2 > 0.0f ? std::clamp((px * dx + py * dy) / length2, 0.0f, 1.0f) : 0.0f;
            const float ex = px - t * dx;
            const float ey = py - t * dy;
            if (ex * ex + ey * ey <= r * r) Blend(x, y, c);
        }
    }
}

void C_Canvas::Outline(S_Rgba c, int x, int y, int w, int h) {
    // A negative size reaches to the canvas edge.
    if (w < 0) w = m_width - x;
    if (h < 0) h = m_height - y;
    // Marks first, so the rim does not grow from pixels it has just drawn.
    std::vector<std::pair<int, int>> rim;
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) {
            if (Get(i, j).a != 0) continue;
            // Neighbours count only within the rectangle, so a shape beside it leaves no rim
            // inside. Diagonal and half-transparent neighbours do not count either.
            const bool next_to_opaque = (i > x && Get(i - 1, j).a == 255) ||
                                        (i + 1 < x + w && Get(i + 1, j).a == 255) ||
                                        (j > y && Get(i, j - 1).a == 255) || (j + 1 < y + h && Get(i, j + 1).a == 255);
            if (next_to_opaque) rim.emplace_back(i, j);
        }
    }
    for (const auto& [i, j] : rim) Set(i, j, c);
}

bool C_Canvas::WritePng(const std::string& path) const {
    return DataKit::WritePngFile(path, DataKit::MakeRgbaPng(static_cast<std::uint32_t>(m_width),
                                                            static_cast<std::uint32_t>(m_height), m_pixels));
}

}  // namespace DataBuild
