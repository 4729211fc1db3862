#include "tools/databuild/Images.h"

#include <algorithm>
#include <cmath>

#include "tools/databuild/Canvas.h"
#include "tools/databuild/Glyphs.h"
#include "tools/databuild/Random.h"

namespace DataBuild {

namespace {

constexpr float kPi = 3.14159265f;
const S_Rgba kWhite = Rgb(255, 255, 255);
const S_Rgba kInk = Rgb(16, 12, 24);

// The image at path (without ".png"); resource is the name the scripts register
// it under, empty for what the game loads itself.
bool Save(const C_Canvas& canvas, const std::string& root, const std::string& path, const std::string& resource,
          C_Manifest& manifest, const std::string& what) {
    const std::string named = resource.empty() ? "" : ", name \"" + resource + "\"";
    manifest.Line(Format("- `%s.png`%s (%d x %d): %s", path.c_str(), named.c_str(), canvas.Width(), canvas.Height(),
                         what.c_str()));
    return canvas.WritePng(root + "/" + path + ".png");
}

// Character c at (x, y), each glyph dot a scale_x x scale_y block; the colour of
// a dot row may vary from top to bottom.
template <typename RowColour>
void DrawGlyph(C_Canvas& canvas, int c, int x, int y, int scale_x, int scale_y, RowColour colour) {
    const GlyphRows& rows = GlyphOf(c);
    for (int gy = 0; gy < kGlyphHeight; ++gy)
        for (int gx = 0; gx < kGlyphWidth; ++gx)
            if (rows[static_cast<std::size_t>(gy)][gx] == '#')
                canvas.FillRect(x + gx * scale_x, y + gy * scale_y, scale_x, scale_y, colour(gy));
}

void DrawText(C_Canvas& canvas, const char* text, int x, int y, int scale, S_Rgba top, S_Rgba bottom) {
    for (const char* p = text; *p != 0; ++p, x += (kGlyphWidth + 1) * scale)
        DrawGlyph(canvas, *p, x, y, scale, scale,
                  [&](int row) { return Mix(top, bottom, row / static_cast<float>(kGlyphHeight - 1)); });
}

}  // namespace

// Four sets of 64 characters (codes 32 to 95), 16 to a row, all white so the
// text colour tints them: set 0 large with a dark rim, set 1 large and shaded
// for titles, set 2 small and plain, set 3 small with a drop shadow.
bool MakeFontImage(const std::string& root, C_Manifest& manifest) {
    C_Canvas font(256, 256);
    for (int j = 0; j < kGlyphCount; ++j) {
        const int c = kFirstGlyph + j;
        const int column = j % 16;
        const int row = j / 16;
        // Set 0: 16 x 16 cells from y 0.
        C_Canvas cell(16, 16);
        DrawGlyph(cell, c, 3, 1, 2, 2, [](int) { return kWhite; });
        cell.Outline(kInk);
        // Set 1: 16 x 16 cells from y 64, bold strokes shaded downwards.
        C_Canvas bold(16, 16);
        auto shade = [](int r) { return Mix(kWhite, Rgb(176, 176, 176), r / 6.0f); };
        DrawGlyph(bold, c, 2, 1, 2, 2, shade);
        DrawGlyph(bold, c, 3, 1, 2, 2, shade);
        bold.Outline(kInk);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                font.Set(column * 16 + x, row * 16 + y, cell.Get(x, y));
                font.Set(column * 16 + x, 64 + row * 16 + y, bold.Get(x, y));
            }
        // Set 2: 8 x 8 cells from y 128; set 3: 8 x 8 cells from y 168, shadowed.
        DrawGlyph(font, c, column * 8 + 1, 128 + row * 8, 1, 1, [](int) { return kWhite; });
        DrawGlyph(font, c, column * 8 + 2, 168 + row * 8 + 1, 1, 1, [](int) { return kInk; });
        DrawGlyph(font, c, column * 8 + 1, 168 + row * 8, 1, 1, [](int) { return kWhite; });
    }
    return Save(font, root, "data/graph/font", "", manifest,
                "the text font; sets 0 and 1 are 16 x 16 cells at y 0 and 64, sets 2 and 3 are 8 x 8 cells at "
                "y 128 and 168; codes 32 to 95, 16 to a row, white (tint with the text colour)");
}

namespace {

C_Canvas WhiteTexel() { return C_Canvas(1, 1, kWhite); }

C_Canvas Logo() {
    C_Canvas logo(512, 256);
    // A ring behind the name, and a blade through it.
    const S_Rgba gold = Rgb(236, 188, 72);
    for (int i = 0; i < 64; ++i) {
        const float a = 2.0f * kPi * i / 64.0f;
        logo.Line(256 + 112 * std::cos(a), 112 + 92 * std::sin(a), 256 + 112 * std::cos(a + kPi / 32),
                  112 + 92 * std::sin(a + kPi / 32), 10, Rgb(96, 40, 140));
    }
    logo.Line(256, 8, 256, 224, 14, Rgb(200, 210, 230));
    logo.Line(216, 184, 296, 184, 12, gold);
    logo.Outline(kInk);
    C_Canvas name(512, 256);
    DrawText(name, "TALVIRA", 256 - (7 * 6 * 8 - 8) / 2, 84, 8, Rgb(255, 244, 200), gold);
    name.Outline(kInk);
    name.Outline(kInk);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x)
            if (name.Get(x, y).a != 0) logo.Set(x, y, name.Get(x, y));
    return logo;
}

C_Canvas MenuBackground() {
    C_Canvas back(1280, 720);
    C_Random random(0x4D454E55u);
    for (int y = 0; y < 720; ++y) back.FillRect(0, y, 1280, 1, Mix(Rgb(10, 12, 40), Rgb(70, 36, 90), y / 719.0f));
    for (int i = 0; i < 400; ++i) {
        const int x = static_cast<int>(random.Range(0, 1280));
        const int y = static_cast<int>(random.Range(0, 460));
        const float glow = random.Range(0.4f, 1.0f);
        back.Set(x, y, Shade(Rgb(255, 250, 230), glow));
    }
    // The moon keeps to the top right corner, clear of the panels that the menu's
    // key configuration and the result lay over the middle.
    // The shadow that makes it a crescent falls on the lit disc only: past the
    // disc's edge it would show as a darker ring on the sky.
    constexpr float kMoonX = 1190, kMoonY = 100, kMoonRadius = 52;
    constexpr float kShadowX = 1208, kShadowY = 88, kShadowRadius = 48;
    back.FillEllipse(kMoonX, kMoonY, kMoonRadius, kMoonRadius, Rgb(250, 236, 200));
    for (int y = static_cast<int>(kShadowY - kShadowRadius); y <= static_cast<int>(kShadowY + kShadowRadius); ++y)
        for (int x = static_cast<int>(kShadowX - kShadowRadius); x <= static_cast<int>(kShadowX + kShadowRadius); ++x) {
            const float mx = x + 0.5f - kMoonX, my = y + 0.5f - kMoonY;
            const float sx = x + 0.5f - kShadowX, sy = y + 0.5f - kShadowY;
            if (mx * mx + my * my <= kMoonRadius * kMoonRadius && sx * sx + sy * sy <= kShadowRadius * kShadowRadius)
                back.Blend(x, y, Rgb(40, 26, 70, 200));
        }
    // Two ranges of hills, the nearer darker.
    for (int x = 0; x < 1280; ++x) {
        const float far = 470 + 40 * std::sin(x * 0.007f) + 18 * std::sin(x * 0.023f + 1.0f);
        const float near = 560 + 30 * std::sin(x * 0.011f + 2.0f) + 12 * std::sin(x * 0.041f);
        for (int y = static_cast<int>(far); y < 720; ++y) back.Set(x, y, Rgb(42, 30, 70));
        for (int y = static_cast<int>(near); y < 720; ++y) back.Set(x, y, Rgb(20, 14, 36));
    }
    // A keep on the near hill.
    back.FillRect(180, 430, 120, 150, Rgb(20, 14, 36));
    back.FillRect(160, 400, 40, 180, Rgb(20, 14, 36));
    back.FillRect(280, 390, 40, 190, Rgb(20, 14, 36));
    for (int i = 0; i < 3; ++i) back.FillRect(166 + i * 12, 392, 8, 8, Rgb(20, 14, 36));
    for (int i = 0; i < 3; ++i) back.FillRect(286 + i * 12, 382, 8, 8, Rgb(20, 14, 36));
    back.FillRect(232, 470, 12, 18, Rgb(255, 200, 90));
    back.FillRect(172, 430, 8, 12, Rgb(255, 200, 90));
    return back;
}

// Two rows of eight 64 x 64 frames: a spark burst, then a hit flash ring.
C_Canvas Effects() {
    C_Canvas effects(512, 128);
    C_Random random(0x53504B31u);
    float angles[10];
    // Evenly round the centre, each ray a little off its place.
    for (int i = 0; i < 10; ++i) angles[i] = 2 * kPi * (i + random.Range(-0.3f, 0.3f)) / 10;
    for (int f = 0; f < 8; ++f) {
        const float t = f / 8.0f;  // the last frame still shows
        const float cx = f * 64 + 32.0f;
        const std::uint8_t fade = static_cast<std::uint8_t>(255 * (1.0f - t * t));
        // Spark: rays that shoot out and thin away.
        for (float a : angles) {
            const float inner = 4 + 20 * t;
            const float outer = 10 + 22 * std::sqrt(t) + 4;
            effects.Line(cx + inner * std::cos(a), 32 + inner * std::sin(a), cx + outer * std::cos(a),
                         32 + outer * std::sin(a), 3.5f * (1 - t) + 1, Rgb(255, 236, 140, fade));
        }
        effects.FillEllipse(cx, 32, 10 * (1 - t) + 1, 10 * (1 - t) + 1, Rgb(255, 255, 255, fade));
        // Flash: a ring that grows and fades.
        const float radius = 6 + 24 * t;
        for (int i = 0; i < 48; ++i) {
            const float a = 2 * kPi * i / 48;
            const float b = 2 * kPi * (i + 1) / 48;
            effects.Line(cx + radius * std::cos(a), 96 + radius * std::sin(a), cx + radius * std::cos(b),
                         96 + radius * std::sin(b), 5 * (1 - t) + 1.5f, Rgb(255, 255, 255, fade));
        }
        effects.FillEllipse(cx, 96, radius * 0.5f, radius * 0.5f,
                            Rgb(255, 250, 220, static_cast<std::uint8_t>(fade / 3)));
    }
    return effects;
}

// The band of the stage-end cut-in: white, so the script tints it, with speed
// lines and soft top and bottom edges.
C_Canvas CutinBand() {
    C_Canvas band(1280, 192);
    C_Random random(0x43555449u);
    for (int y = 0; y < 192; ++y) {
        const float edge = std::min(y, 191 - y) / 24.0f;
        const std::uint8_t alpha = static_cast<std::uint8_t>(255 * std::min(edge, 1.0f));
        band.FillRect(0, y, 1280, 1, Rgb(255, 255, 255, alpha));
    }
    for (int i = 0; i < 40; ++i) {
        const float y = random.Range(30, 162);
        const float x = random.Range(-200, 1280);
        band.Line(x, y, x + random.Range(120, 400), y, random.Range(1, 3), Rgb(190, 196, 210, 255));
    }
    band.FillRect(0, 26, 1280, 4, Rgb(120, 120, 140));
    band.FillRect(0, 162, 1280, 4, Rgb(120, 120, 140));
    return band;
}

}  // namespace

bool MakeScreenImages(const std::string& root, C_Manifest& manifest) {
    bool ok = Save(WhiteTexel(), root, "data/graph/white", "white", manifest,
                   "one white texel for panels, fades and bars (scale and tint it)");
    ok = Save(Logo(), root, "data/graph/logo", "logo", manifest, "the title logo on a transparent ground") && ok;
    ok = Save(MenuBackground(), root, "data/graph/menu_back", "menu_back", manifest,
              "the menu's full-screen night landscape") &&
         ok;
    ok = Save(Effects(), root, "data/graph/effect", "effect", manifest,
              "effect frames, 64 x 64 each: row 0 (y 0) an eight-frame spark burst, row 1 (y 64) an eight-frame hit "
              "flash ring; cut with LoadDivGraph(prefix, 0, 0, 64, 64, 8, 2, 16, source): frames 00-07 spark, "
              "08-15 flash; drawn best with additive blending") &&
         ok;
    ok = Save(CutinBand(), root, "data/graph/cutin", "cutin", manifest,
              "the stage-end cut-in band, white with grey speed lines and soft edges (tint it)") &&
         ok;
    return ok;
}

}  // namespace DataBuild
