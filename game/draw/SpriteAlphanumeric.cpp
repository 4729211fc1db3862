/*
 * Turns the strings queued for a frame into glyph sprites. The constructor cuts the font image
 * into a flat table of glyph textures. AddString fills the next item slot, Draw passes the filled
 * slots to DrawString in that order, and the sprite drawer then draws the whole batch. Draw
 * empties neither list, so a new frame needs ResetTextCount and the sprite drawer's Clear. The
 * sprite drawer must also have been through Initialize, or the batch draws nothing.
 */
#include "game/draw/SpriteAlphanumeric.h"

#include <cstring>

#include "engine/utility/DebugPrint.h"

namespace Game::Draw {

using namespace Orvin;
using Math::S_Vector2;
using Math::S_Vector3;
using Math::S_Vector4;
using Resource::TextureManager::TextureHandlePtr;

namespace {

struct S_GlyphSet {
    std::int32_t m_top;
    std::int32_t m_cell_size;
};

// Set 3 starts at 168, below a gap after set 2.
const S_GlyphSet kSetLayout[C_SpriteAlphanumeric::kGlyphSets] = {{0, 16}, {64, 16}, {128, 8}, {168, 8}};

}  // namespace

// Both vectors get their size here because later code writes them by index. The text items are
// then reused from frame to frame.
C_SpriteAlphanumeric::C_SpriteAlphanumeric() : m_glyphs(kGlyphCount), m_text_items(kTextItems) {
    m_font_texture = Resource::TextureManager::LoadTexture("data/graph/font");
    // Without it every text is left out of the screen, so it is said as every image the scripts load is.
    if (!m_font_texture || m_font_texture->GetShaderResourceView() == nullptr) {
        DebugPrint("cannot load image data/graph/font.png\n");
    }
    for (int set = 0; set < kGlyphSets; ++set) {
        TextureHandlePtr cells[kGlyphsPerSet];
        Resource::TextureManager::CreateSubTextureGrid(m_font_texture, kSetLayout[set].m_top,
                                                       kSetLayout[set].m_cell_size, kSetLayout[set].m_cell_size,
                                                       cells);
        // The sets lie end to end in the table: glyph 5 of set 2 goes to 2 * 64 + 5 = 133.
        for (int i = 0; i < kGlyphsPerSet; ++i) m_glyphs[static_cast<std::size_t>(set * kGlyphsPerSet + i)] = cells[i];
    }
}

C_SpriteAlphanumeric::~C_SpriteAlphanumeric() {
    m_font_texture.Reset();
    m_text_items.clear();
    m_glyphs.clear();
}

void C_SpriteAlphanumeric::AddString(const char* text, std::int32_t font, const S_Vector2<float>& position,
                                     const S_Vector2<float>& scale, const S_Vector4<float>& color,
                                     std::int32_t alignment) {
    // The count is a public field, and a negative value cast to size_t would become a huge index.
    if (m_text_count < 0) m_text_count = 0;
    const auto at = static_cast<std::size_t>(m_text_count);
    // With 64 slots filled, at is 64 and the store grows to 65 items, a size it keeps for later
    // frames.
    if (at >= m_text_items.size()) m_text_items.resize(at + 1);
    S_TextItem& item = m_text_items[at];
    // Null becomes an empty text, which takes a slot but yields no sprites.
    item.m_text = text != nullptr ? text : "";
    item.m_font = font;
    item.m_position = position;
    item.m_scale = scale;
    item.m_color = color;
    item.m_alignment = alignment;
    ++m_text_count;
}

// Slots from m_text_count upwards can hold strings of earlier frames and are passed over. Glyphs
// added by a direct DrawString call are already in the batch and go out with it.
void C_SpriteAlphanumeric::Draw() {
    for (std::int32_t i = 0; i < m_text_count; ++i) {
        const S_TextItem& item = m_text_items[static_cast<std::size_t>(i)];
        DrawString(item.m_text.c_str(), item.m_font, item.m_position, item.m_scale, item.m_color, item.m_alignment);
    }
    m_sprite_drawer.Draw();
}

void C_SpriteAlphanumeric::DrawString(const char* text, std::int32_t font, const S_Vector2<float>& position,
                                      const S_Vector2<float>& scale, const S_Vector4<float>& color,
                                      std::int32_t alignment) {
    if (text == nullptr || font < 0 || font >= kGlyphSets) return;
    // The first glyph's size stands for its whole set, so the text is monospaced. An empty handle
    // gives size 0.
    const TextureHandlePtr& first_glyph = m_glyphs[static_cast<std::size_t>(font * kGlyphsPerSet)];
    const std::int32_t w = first_glyph ? first_glyph->GetWidth() : 0;
    const std::int32_t h = first_glyph ? first_glyph->GetHeight() : 0;
    const float half_w = static_cast<float>(w / 2);
    const float half_h = static_cast<float>(h / 2);

    S_SpriteRecord record;
    record.m_position = S_Vector3<float>(position.m_x, position.m_y, -0.01f);
    record.m_rotation = S_Vector3<float>(0.0f, 0.0f, 0.0f);
    record.m_scale = S_Vector3<float>(scale.m_x, scale.m_y, 0.0f);
    // The corners are symmetric about zero, so this pivot shifts nothing and the pen position is
    // the glyph's centre.
    record.m_origin = S_Vector2<float>(0.5f, 0.5f);
    const S_Vector3<float> corners[4] = {
        S_Vector3<float>(-half_w, -half_h, -0.1f), S_Vector3<float>(half_w, -half_h, -0.1f),
        S_Vector3<float>(-half_w, half_h, -0.1f), S_Vector3<float>(half_w, half_h, -0.1f)};
    for (int i = 0; i < 4; ++i) {
        record.m_vertices[i].m_position = corners[i];
        record.m_vertices[i].m_color = color;
    }
    record.m_blend_mode = IC_SpriteDrawer::BLEND_NORMAL;
    record.m_is_reverse_drawing_x = false;
    // The projection's y grows downwards: flipped, the glyphs stand upright.
    record.m_is_reverse_drawing_y = true;

    const float advance = static_cast<float>(w) * scale.m_x;
    const std::size_t length = std::strlen(text);
    // The pen moves back before the first glyph. Five 16-pixel glyphs at scale 1 and x 200 start
    // at 200 - 80 = 120 when right aligned, and at 200 - 40 = 160 when centred.
    if (alignment == 1) {
        record.m_position.m_x -= advance * static_cast<float>(length);
    } else if (alignment == 2) {
        record.m_position.m_x -= advance * static_cast<float>(length) * 0.5f;
    }
    // 'A' (65) in set 1 gives 64 + 65 - 32 = 97. Codes above 95 run on into the next set: 'a' (97)
    // in set 3 gives 257, which wraps to 1.
    for (const char* c = text; *c != '\0'; ++c) {
        // Wraps on 8 bits, so every code names a glyph of the table.
        const auto glyph = static_cast<std::uint8_t>(kGlyphsPerSet * font + static_cast<std::uint8_t>(*c) - 32);
        record.m_texture = m_glyphs[glyph];
        m_sprite_drawer.Add(record);
        record.m_position.m_x += advance;
    }
}

// The product is taken in 64 bits, so a large n cannot overflow before the range check.
TextureHandlePtr C_SpriteAlphanumeric::GetCharacterTexture(char c, std::int32_t n) const {
    const std::int64_t index = (static_cast<std::int64_t>(static_cast<signed char>(c)) - 32) * n;
    if (index < 0 || index >= kGlyphCount) return TextureHandlePtr();
    return m_glyphs[static_cast<std::size_t>(index)];
}

}  // namespace Game::Draw
