/*
 * Checks how strings become sprite records, and how the model drawer turns its light into view
 * space. The text tests give the glyph table one distinct texture handle per entry, draw a string,
 * and trace each queued record's texture back to its table index, so no font image is needed.
 * DrawString queues its records at once, while AddString keeps a counted item. The light test
 * stands apart and makes its own pool.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/resource/texture/TextureHandle.h"
#include "game/draw/ModelDataListDrawer.h"
#include "game/draw/SpriteAlphanumeric.h"
#include "support/PoolFixture.h"

using namespace Game::Draw;
using Orvin::Math::S_Vector2;
using Orvin::Math::S_Vector4;
using Orvin::Resource::TextureManager::C_TextureHandle;
using Orvin::Resource::TextureManager::TextureHandlePtr;

namespace {

// Glyph sets as the font image gives them: 16 × 16 cells for sets 0 and 1,
// 8 × 8 for sets 2 and 3.
class SpriteAlphanumericTest : public PoolFixture {
protected:
    void SetUp() override {
        PoolFixture::SetUp();
        m_text.emplace();
        for (int i = 0; i < C_SpriteAlphanumeric::kGlyphCount; ++i) {
            auto glyph = Orvin::Utility::MakeShared<C_TextureHandle>();
            // A set holds 64 glyphs, so entries below 128 belong to sets 0 and 1.
            glyph->m_width = glyph->m_height = i < 128 ? 16 : 8;
            m_text->m_glyphs[static_cast<std::size_t>(i)] = glyph;
        }
    }
    void TearDown() override {
        // The text object and its handles go before the pool fixture is taken down.
        m_text.reset();
        PoolFixture::TearDown();
    }

    struct S_Glyph {
        std::size_t m_entry;
        float m_x, m_y;
    };

    // Turns the queued records back into table indices by comparing handles. The search ends at a
    // match, so a record must carry a texture from the table.
    std::vector<S_Glyph> Queued() {
        std::vector<S_Glyph> glyphs;
        for (const S_SpriteRecord& record : m_text->m_sprite_drawer.m_records) {
            std::size_t entry = 0;
            while (m_text->m_glyphs[entry] != record.m_texture) ++entry;
            glyphs.push_back({entry, record.m_position.m_x, record.m_position.m_y});
        }
        return glyphs;
    }

    // Clears the earlier records first, so Queued then shows this string alone.
    void Draw(const char* text, int font, int alignment, S_Vector2<float> scale = S_Vector2<float>(1.0f, 1.0f)) {
        m_text->m_sprite_drawer.m_records.clear();
        m_text->DrawString(text, font, S_Vector2<float>(100.0f, 50.0f), scale, S_Vector4<float>(1, 1, 1, 1),
                           alignment);
    }

    std::optional<C_SpriteAlphanumeric> m_text;
};

}  // namespace

TEST_F(SpriteAlphanumericTest, LayoutAndAlignment) {
    // Two 16-wide cells make 32: alignment 1 ends the text at the given x, 100 - 32 = 68, and 2
    // centres it, 100 - 16 = 84. The value 7 lays out like 0.
    struct S_Case {
        int m_alignment;
        float m_first_x;
    } cases[] = {{0, 100.0f}, {1, 68.0f}, {2, 84.0f}, {7, 100.0f}};
    for (const S_Case& c : cases) {
        Draw("A1", 0, c.m_alignment);
        const auto glyphs = Queued();
        ASSERT_EQ(glyphs.size(), 2u);
        // The entry is the code less 32: 'A' is 65 - 32 = 33 and '1' is 49 - 32 = 17.
        EXPECT_EQ(glyphs[0].m_entry, 33u);
        EXPECT_EQ(glyphs[1].m_entry, 17u);
        EXPECT_FLOAT_EQ(glyphs[0].m_x, c.m_first_x) << c.m_alignment;
        EXPECT_FLOAT_EQ(glyphs[1].m_x, c.m_first_x + 16.0f) << c.m_alignment;
        EXPECT_FLOAT_EQ(glyphs[0].m_y, 50.0f);
    }
    const S_SpriteRecord& record = m_text->m_sprite_drawer.m_records.front();
    EXPECT_TRUE(record.m_is_reverse_drawing_y);
    // The quad is centred on its position, half of 16 to either side.
    EXPECT_FLOAT_EQ(record.m_vertices[0].m_position.m_x, -8.0f);
    EXPECT_FLOAT_EQ(record.m_vertices[3].m_position.m_y, 8.0f);
    EXPECT_FLOAT_EQ(record.m_position.m_z, -0.01f);

    // Set 2 at scale 2: 8 × 8 cells drawn 16 × 16, pen advance 16.
    Draw("12", 2, 0, S_Vector2<float>(2.0f, 2.0f));
    const auto small = Queued();
    ASSERT_EQ(small.size(), 2u);
    EXPECT_EQ(small[0].m_entry, 128u + 17u);
    EXPECT_FLOAT_EQ(small[1].m_x - small[0].m_x, 16.0f);
}

// Codes outside 32 to 95 take a neighbouring set's glyph, wrapping in the table;
// a set outside 0 to 3 queues nothing.
TEST_F(SpriteAlphanumericTest, CodeMappingAndSetsOutsideTheTable) {
    // 'a' gives 97 - 32 = 65, in set 1; 31 gives -1, which wraps to 255; 0xFF gives 223 whether
    // char is signed or not.
    const char text[] = {'a', 31, static_cast<char>(0xFF), 0};
    Draw(text, 0, 0);
    const auto glyphs = Queued();
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[0].m_entry, 65u);
    EXPECT_EQ(glyphs[1].m_entry, 255u);
    EXPECT_EQ(glyphs[2].m_entry, (255u - 32u) & 0xFFu);
    for (int font : {-1, 4, 1000}) {
        Draw("A", font, 0);
        EXPECT_TRUE(Queued().empty()) << font;
    }
    Draw("", 0, 0);
    EXPECT_TRUE(Queued().empty());

    // Unlike DrawString, this lookup does not wrap. '7' with 1 is entry 55 - 32 = 23, while the
    // last three calls get an empty handle.
    EXPECT_EQ(m_text->GetCharacterTexture('7', 1), m_text->m_glyphs[23]);
    EXPECT_EQ(m_text->GetCharacterTexture('7', 0), m_text->m_glyphs[0]);
    EXPECT_EQ(m_text->GetCharacterTexture('-', 1), m_text->m_glyphs[13]);
    EXPECT_FALSE(m_text->GetCharacterTexture(' ' - 1, 1));
    EXPECT_FALSE(m_text->GetCharacterTexture('7', 100));
    EXPECT_FALSE(m_text->GetCharacterTexture(static_cast<char>(0x80), 1));
}

// The item store grows past 64 strings a frame; the count starts again each frame.
TEST_F(SpriteAlphanumericTest, MoreThanSixtyFourStringsAFrame) {
    for (int i = 0; i < 70; ++i) {
        m_text->AddString("A", 0, S_Vector2<float>(0, 0), S_Vector2<float>(1, 1), S_Vector4<float>(1, 1, 1, 1), 0);
    }
    EXPECT_EQ(m_text->GetTextCount(), 70);
    // The store may hold more slots than strings, so the count, not its size, tells how many are
    // in use.
    ASSERT_GE(m_text->m_text_items.size(), 70u);
    m_text->AddString("", 0, S_Vector2<float>(0, 0), S_Vector2<float>(1, 1), S_Vector4<float>(1, 1, 1, 1), 0);
    EXPECT_EQ(m_text->GetTextCount(), 71);  // an empty string takes an item too
    m_text->ResetTextCount();
    EXPECT_EQ(m_text->GetTextCount(), 0);
}

// The light reaches the pixel shader as a direction in view space: the view's
// rotation acts on it, its translation does not.
TEST(ModelDataListDrawerLight, LightIsAViewSpaceDirection) {
    Orvin::Memory::g_general_memory_pool = new Orvin::Memory::C_GeneralMemoryPool();
    {
        // The inner block destroys the drawer before the pool is released.
        C_ModelDataListDrawer drawer;
        drawer.m_light_vector = Orvin::Math::S_Vector3<float>(100.0f, 200.0f, 100.0f);
        auto light = drawer.ViewSpaceLight();
        EXPECT_EQ(light.m_x, 100.0f);
        EXPECT_EQ(light.m_y, 200.0f);
        EXPECT_EQ(light.m_z, 100.0f);
        EXPECT_EQ(light.m_w, 0.0f);
        Orvin::Math::S_Matrix4x4 view = Orvin::Math::MakeIdentityMatrix();
        // Row 3 holds the translation. The drawer keeps the view transposed, so the matrix is
        // transposed on its way in.
        view.m_elements[3][0] = 50.0f;
        view.m_elements[3][2] = -7.0f;
        drawer.m_view = Orvin::Math::Transpose(view);
        light = drawer.ViewSpaceLight();
        EXPECT_EQ(light.m_x, 100.0f);
        EXPECT_EQ(light.m_z, 100.0f);
        // The eye looks from x 0 to x 10 at one height, so the light's 100 along x becomes view z
        // -100 and its height of 200 stays.
        drawer.m_view = Orvin::Math::Transpose(
            Orvin::Math::MakeLookAtMatrix(Orvin::Math::S_Vector3<float>(0, 0, 10), Orvin::Math::S_Vector3<float>(10, 0, 10)));
        light = drawer.ViewSpaceLight();
        // Looking along +x: world x is the view's depth (towards -z).
        EXPECT_NEAR(light.m_z, -100.0f, 1e-3);
        EXPECT_NEAR(light.m_y, 200.0f, 1e-3);
    }
    Orvin::Memory::g_general_memory_pool->Release();
    Orvin::Memory::g_general_memory_pool = nullptr;
}
