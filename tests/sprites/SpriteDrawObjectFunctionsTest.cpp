/*
 * Drives the sprite object's Lua functions with short scripts and checks the C++ object behind
 * them: texture lists and their frame counter, colliders found by name, and the corners, colours
 * and drawing flags. The fixture hands the scripts a sprite, a player and a plain object as s, p
 * and o, the last two also serving as the wrong kind of object for a call. An empty string from
 * Run means that the script succeeded, and Value gives an expression's result as text. The Lua
 * helpers V2 and Q flatten vectors and quadrangles, so that one string comparison covers all the
 * corners.
 */
#include <string>

#include "engine/resource/texture/TextureHandle.h"
#include "game/collision/QuadrangleCollider.h"
#include "game/global/ResourceManager.h"
#include "game/object/Player.h"
#include "game/object/SpriteDrawObject.h"
#include "sprites/FigureFixture.h"
#include "support/ScriptInterfaceFixture.h"

namespace {

using Game::Global::C_ResourceManager;
using Game::Global::g_resource_manager;
using Game::Object::C_SpriteDrawObject;

// A sprite object s, a player p with a figure, a plain object o, and textures
// "tex0" ... "tex19" and "longname" registered (width: the number, +100 for
// "longname").
class SpriteDrawObjectFunctionsTest : public ScriptInterfaceFixture {
protected:
    void SetUp() override {
        ScriptInterfaceFixture::SetUp();
        g_resource_manager = Orvin::Memory::NewInPool<C_ResourceManager>();
        for (int i = 0; i <= 20; ++i) {
            // These handles get nothing but a width, so no image file is needed. The width
            // identifies the texture in the tests: tex7 is 7 wide, and the last one, longname, is
            // 120.
            auto texture = Orvin::Utility::MakeShared<Orvin::Resource::TextureManager::C_TextureHandle>();
            texture->m_width = i == 20 ? 120 : i;
            g_resource_manager->m_texture_table.Insert(Orvin::String(i == 20 ? "longname" : ("tex" + std::to_string(i)).c_str()),
                                                       texture);
        }
        m_sprite = Orvin::Utility::MakeShared<C_SpriteDrawObject>();
        m_player = Game::Object::MakePlayer();
        // Two parts, with collision kinds 1 and 2 in the first frame and no collision data in the
        // second.
        m_player->m_animation_player.SetSSDataChunk(FigureTest::Figure({1, 2}));
        m_plain = MakeTestObject();
        SetHandle("s", m_sprite->GetHandle());
        SetHandle("p", m_player->GetHandle());
        SetHandle("o", m_plain->GetHandle());
        // Q lists the corners as upper left, upper right, lower left, lower right, the order in
        // which the tests also pass them in.
        ASSERT_EQ(Run("function V2(v) return v.m_x .. ',' .. v.m_y end\n"
                      "function Q(q) return V2(q.m_upper_left) .. ' ' .. V2(q.m_upper_right) .. ' ' .. "
                      "V2(q.m_lower_left) .. ' ' .. V2(q.m_lower_right) end"),
                  "");
    }
    void TearDown() override {
        m_sprite.Reset();
        m_player.Reset();
        m_plain.Reset();
        // The global is a bare pointer, so the deleter is called by hand, after the objects that
        // may hold its textures are gone.
        Orvin::Utility::S_DefaultDeleter<C_ResourceManager>()(g_resource_manager);
        g_resource_manager = nullptr;
        ScriptInterfaceFixture::TearDown();
    }
    // The sprite's textures by width, "-" for an empty slot.
    std::string Textures() const {
        std::string widths;
        for (const auto& texture : m_sprite->m_textures) {
            // Every slot adds at least one character, so an empty string here means the first
            // slot, and an empty result means no slots at all.
            if (!widths.empty()) widths += " ";
            widths += texture ? std::to_string(texture->GetWidth()) : "-";
        }
        return widths;
    }

    Orvin::Utility::C_SharedPtr<C_SpriteDrawObject> m_sprite;
    Orvin::Utility::C_SharedPtr<Game::Object::C_Player> m_player;
    TestObjectPtr m_plain;
};

TEST_F(SpriteDrawObjectFunctionsTest, TextureListsAndTheFrameCounter) {
    // Without a counter the counter functions do nothing and IsLoop is false.
    ASSERT_EQ(Run("SpriteDrawObjectSetTextures(s, 'tex1') SpriteAnimationCalculatorSetIndex(s, 1) "
                  "SpriteAnimationCalculatorSetLoop(s, true) SpriteAnimationCalculatorSetInterval(s, 3)"),
              "");
    EXPECT_EQ(Textures(), "1");
    EXPECT_FALSE(m_sprite->m_animation_calculator);
    EXPECT_EQ(Value("SpriteAnimationCalculatorIsLoop(s)"), "false");

    // A leading comma makes no slot, but an empty name between commas or after the last one makes
    // an empty slot. Names are not trimmed, so " tex2" with its space is unknown, and an unknown
    // name also leaves its slot empty. The last case gives 17 names and keeps 16.
    const struct {
        const char* names;
        const char* widths;
    } cases[] = {
        {"tex1,tex2,tex3", "1 2 3"},
        {"longname,tex4", "120 4"},
        {",tex5", "5"},
        {"tex1,,tex2", "1 - 2"},
        {"tex1,", "1 -"},
        {"tex1, tex2,missing", "1 - -"},
        {"tex0,tex1,tex2,tex3,tex4,tex5,tex6,tex7,tex8,tex9,tex10,tex11,tex12,tex13,tex14,tex15,tex16",
         "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15"},
    };
    // All cases run on the same sprite, so each list must replace the one before it rather than
    // add to it.
    for (const auto& c : cases) {
        ASSERT_EQ(Run(std::string("SpriteDrawObjectSetTextures(s, '") + c.names + "')"), "");
        EXPECT_EQ(Textures(), c.widths) << c.names;
    }
    // The counter came with the first list of two; it stays with one texture
    // and with none, and starts looping.
    const auto* calculator = m_sprite->m_animation_calculator.Get();
    ASSERT_NE(calculator, nullptr);
    ASSERT_EQ(Run("SpriteDrawObjectSetTextures(s, 'tex1') SpriteDrawObjectSetTextures(s, nil)"), "");
    EXPECT_EQ(Textures(), "");
    // The same address shows that the counter was kept and not made anew, so settings made through
    // it are not lost when the list changes.
    EXPECT_EQ(m_sprite->m_animation_calculator.Get(), calculator);
    EXPECT_EQ(Value("SpriteAnimationCalculatorIsLoop(s)"), "true");
    ASSERT_EQ(Run("SpriteAnimationCalculatorSetLoop(s, false) SpriteAnimationCalculatorSetInterval(s, 5) "
                  "SpriteAnimationCalculatorSetPlaySpeed(s, 1, 1) SpriteAnimationCalculatorSetLoopStartIndex(s, 1) "
                  "SpriteAnimationCalculatorSetIndex(s, 2)"),
              "");
    EXPECT_EQ(Value("SpriteAnimationCalculatorIsLoop(s)"), "false");
    // The sprite has no textures by now, so the counter is updated directly; it still answers with
    // the index 2 that the script set.
    EXPECT_EQ(m_sprite->m_animation_calculator->Update(3), 2u);
    // A SpriteStudio object is no sprite object.
    EXPECT_EQ(Value("SpriteAnimationCalculatorIsLoop(p)"), "false");
}

TEST_F(SpriteDrawObjectFunctionsTest, CollidersByNameAndObjectQuadrangles) {
    // Corners are given relative to the object, which stands at (100, 50): the blade's upper left
    // (-1, 1) is read back below as 99,51. The second collider passes nil for its callback name.
    ASSERT_EQ(Run("SetLocalPosition(s, Vector3(100, 50, 0))\n"
                  "SpriteDrawObjectAddAttackCollider(s, 2, 'Hit', 'blade', Vector2(-1, 1), Vector2(1, 1), "
                  "Vector2(-1, -1), Vector2(1, -1))\n"
                  "SpriteDrawObjectAddDefenseCollider(s, 1, nil, 'body', Vector2(-2, 2), Vector2(2, 2), "
                  "Vector2(-2, -2), Vector2(2, -2))\n"
                  "SpriteDrawObjectAddTerrainCollider(s, 4, Vector2(-3, 0), Vector2(3, 6))"),
              "");
    // Attack and defense colliders share one list in the order they were added, while terrain
    // colliders have a list of their own.
    ASSERT_EQ(m_sprite->m_colliders.size(), 2u);
    EXPECT_EQ(m_sprite->m_colliders[0]->m_callback_name, "Hit");
    EXPECT_EQ(m_sprite->m_terrain_colliders.size(), 1u);
    // Either name of each function reaches attack and defense colliders alike.
    EXPECT_EQ(Value("Q(SpriteDrawObjectGetQuadrangleOfDefenseCollider(s, 'blade'))"), "99,51 101,51 99,49 101,49");
    EXPECT_EQ(Value("Q(SpriteDrawObjectGetQuadrangleOfAttackCollider(s, 'body'))"), "98,52 102,52 98,48 102,48");
    EXPECT_EQ(Value("Q(GetObjectQuadrangle(s, 'blade'))"), "99,51 101,51 99,49 101,49");
    // The names are crossed: the attack collider goes by the defense function, and below the
    // defense collider goes by the attack function. The one that remains moves up to index 0.
    ASSERT_EQ(Run("SpriteDrawObjectRemoveDefenseCollider(s, 'blade')"), "");
    ASSERT_EQ(m_sprite->m_colliders.size(), 1u);
    EXPECT_EQ(m_sprite->m_colliders[0]->m_name, "body");
    ASSERT_EQ(Run("SpriteDrawObjectRemoveAttackCollider(s, 'body') SpriteDrawObjectRemoveAllTerrainColliders(s)"), "");
    EXPECT_TRUE(m_sprite->m_colliders.empty());
    EXPECT_TRUE(m_sprite->m_terrain_colliders.empty());

    // The player answers from its animation (it has no collider of that name
    // yet); a plain object and a dead handle with zeros.
    m_player->m_local_position = Game::Object::C_Object::Vector3(10.0f, 20.0f, 0.0f);
    // Paused so that the update stays on the first frame, as the second carries no collision data
    // to answer from.
    m_player->m_animation_player.Pause();
    m_player->Update();
    Orvin::SpriteStudio::S_PartQuadrangle drawn;
    m_player->m_animation_player.GetQuadrangleOfCollisionData(drawn, "part1");
    // The expected number goes through Lua as well, so both sides are printed in the same form:
    // the text 5.000000 comes back just as the number 5 does.
    EXPECT_EQ(Value("GetObjectQuadrangle(p, 'part1').m_lower_right.m_x"), Value(std::to_string(drawn.m_lower_right.m_x)));
    EXPECT_EQ(Value("Q(GetObjectQuadrangle(p, 'part1'))"), Value("Q(SpriteStudioPlayerGetQuadrangleOfCollisionData(p, 'part1'))"));
    // The comparison above would also hold if both sides were zeros; this line rules that out.
    EXPECT_NE(Value("Q(GetObjectQuadrangle(p, 'part1'))"), "0,0 0,0 0,0 0,0");
    EXPECT_EQ(Value("Q(GetObjectQuadrangle(o, 'part1'))"), "0,0 0,0 0,0 0,0");
    // 0 stands for a handle without an object: the call must still return a full quadrangle, since
    // Q reads all four corners.
    EXPECT_EQ(Value("Q(GetObjectQuadrangle(0, 'part1'))"), "0,0 0,0 0,0 0,0");
    // The SpriteStudio name of the terrain removal works on a sprite object too.
    m_sprite->AddTerrainCollider({});
    ASSERT_EQ(Run("SpriteStudioDrawObjectRemoveAllTerrainColliders(s)"), "");
    EXPECT_TRUE(m_sprite->m_terrain_colliders.empty());
}

TEST_F(SpriteDrawObjectFunctionsTest, CornersFlagsAndBothFormsOfTheCornerFunctions) {
    // The short forms come first: one size, one alpha, one colour, and two opposite corners for
    // the texture coordinates. The alpha is set before the colours, so that the check below can
    // tell whether the colours overwrite it.
    ASSERT_EQ(Run("SpriteDrawObjectSetVertexPositions(s, Vector2(64, 32)) SpriteDrawObjectSetVertexAlpha(s, 0.5) "
                  "SpriteDrawObjectSetVertexColors(s, Vector3(0.25, 0.5, 0.75)) "
                  "SpriteDrawObjectSetVertexTextureCoords(s, Vector2(0.1, 0.2), Vector2(0.3, 0.4)) "
                  "SpriteDrawObjectSetOrigin(s, Vector2(0, 1)) SpriteDrawObjectSetBlendMode(s, SpriteBlendMode.BLEND_ADD) "
                  "SpriteDrawObjectSetReverseDrawingX(s, true) SpriteDrawObjectEnableDraw(s, false)"),
              "");
    // A reference to the sprite's own vertices, so the checks after the second script see its
    // changes. The order is upper left, upper right, lower left, lower right.
    const auto& v = m_sprite->m_vertices;
    EXPECT_EQ(v[3].m_position.m_x, 64.0f);
    EXPECT_EQ(v[3].m_position.m_y, 32.0f);
    EXPECT_EQ(v[1].m_color.m_w, 0.5f);  // the colours kept the alpha
    EXPECT_EQ(v[2].m_color.m_z, 0.75f);
    // The mixed corners are built from the two given ones: the upper right takes x from the second
    // and y from the first, (0.3, 0.2), and the lower left the reverse, (0.1, 0.4).
    EXPECT_FLOAT_EQ(v[1].m_uv.m_x, 0.3f);
    EXPECT_FLOAT_EQ(v[1].m_uv.m_y, 0.2f);
    EXPECT_FLOAT_EQ(v[2].m_uv.m_x, 0.1f);
    EXPECT_FLOAT_EQ(v[2].m_uv.m_y, 0.4f);
    EXPECT_EQ(m_sprite->m_origin.m_y, 1.0f);
    EXPECT_EQ(m_sprite->m_blend_mode, Game::Draw::IC_SpriteDrawer::BLEND_ADD);
    EXPECT_TRUE(m_sprite->m_is_reverse_drawing_x);
    // Only the x direction was switched on, so this shows that the two flags are separate.
    EXPECT_FALSE(m_sprite->m_is_reverse_drawing_y);
    EXPECT_FALSE(m_sprite->m_is_draw);

    // With four arguments each vertex gets its own, in vertex order: the third position (5, 6)
    // lands in v[2] and the fourth alpha, 0.4, in v[3].
    ASSERT_EQ(Run("SpriteDrawObjectSetVertexPositions(s, Vector2(1, 2), Vector2(3, 4), Vector2(5, 6), Vector2(7, 8)) "
                  "SpriteDrawObjectSetVertexAlpha(s, 0.1, 0.2, 0.3, 0.4) "
                  "SpriteDrawObjectSetVertexColors(s, Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), "
                  "Vector3(1, 1, 1)) "
                  "SpriteDrawObjectSetVertexTextureCoords(s, Vector2(1, 1), Vector2(0, 1), Vector2(1, 0), "
                  "Vector2(0, 0))"),
              "");
    EXPECT_EQ(v[2].m_position.m_x, 5.0f);
    EXPECT_FLOAT_EQ(v[3].m_color.m_w, 0.4f);
    EXPECT_EQ(v[1].m_color.m_y, 1.0f);
    EXPECT_EQ(v[0].m_uv.m_x, 1.0f);
    EXPECT_EQ(v[3].m_uv.m_y, 0.0f);
    // Another class's handle changes nothing.
    ASSERT_EQ(Run("SpriteDrawObjectSetOrigin(p, Vector2(9, 9)) SpriteDrawObjectSetTextures(p, 'tex1')"), "");
}

}  // namespace
