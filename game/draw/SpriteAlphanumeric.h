#pragma once

#include <cstdint>

#include "engine/math/Vector.h"
#include "engine/memory/Allocator.h"
#include "engine/resource/texture/TextureHandle.h"
#include "game/draw/SpriteDrawer.h"

namespace Game::Draw {

// One string queued for this frame.
struct S_TextItem {
    Orvin::String m_text;
    std::int32_t m_font = 0;
    Orvin::Math::S_Vector2<float> m_position;  // screen pixels
    Orvin::Math::S_Vector2<float> m_scale;
    Orvin::Math::S_Vector4<float> m_color;
    std::int32_t m_alignment = 0;  // 0 left, 1 right, 2 centred
};

// Text in screen pixels from the bitmap font "data/graph/font": four glyph sets
// of 64 glyphs for the codes 32 to 95, drawn as one instancing sprite batch.
class C_SpriteAlphanumeric {
public:
    static constexpr int kGlyphsPerSet = 64;
    static constexpr int kGlyphSets = 4;
    static constexpr int kGlyphCount = kGlyphsPerSet * kGlyphSets;
    static constexpr std::size_t kTextItems = 64;

    // Loads the font image and cuts the four glyph sets from it.
    C_SpriteAlphanumeric();
    ~C_SpriteAlphanumeric();
    C_SpriteAlphanumeric(const C_SpriteAlphanumeric&) = delete;
    C_SpriteAlphanumeric& operator=(const C_SpriteAlphanumeric&) = delete;

    // Queues a string for this frame. Past the 64 items of a frame the store grows.
    void AddString(const char* text, std::int32_t font, const Orvin::Math::S_Vector2<float>& position,
                   const Orvin::Math::S_Vector2<float>& scale, const Orvin::Math::S_Vector4<float>& color,
                   std::int32_t alignment);
    // Every queued string as glyph sprites, then the sprite batch.
    void Draw();
    // One sprite per character, centred on its pen position. A glyph set outside
    // 0 to 3 has no cell size and queues nothing.
    void DrawString(const char* text, std::int32_t font, const Orvin::Math::S_Vector2<float>& position,
                    const Orvin::Math::S_Vector2<float>& scale, const Orvin::Math::S_Vector4<float>& color,
                    std::int32_t alignment);
    // Glyph (c - 32) * n, c as a signed byte; an empty texture outside the table.
    Orvin::Resource::TextureManager::TextureHandlePtr GetCharacterTexture(char c, std::int32_t n) const;

    void ResetTextCount() { m_text_count = 0; }
    std::int32_t GetTextCount() const { return m_text_count; }

    C_InstancingSpriteDrawer m_sprite_drawer;
    Orvin::Vector<Orvin::Resource::TextureManager::TextureHandlePtr> m_glyphs;
    Orvin::Vector<S_TextItem> m_text_items;
    Orvin::Resource::TextureManager::TextureHandlePtr m_font_texture;
    std::int32_t m_text_count = 0;
};

}  // namespace Game::Draw
