/*
 * Checks the drawable game objects by what they queue, without rendering. Sprites, damage digits
 * and particles send records to a drawer that just stores them, and the model object adds
 * instances to a list drawer. Sprites are built and driven directly, while effects are made
 * through their create functions, land in the top scene's tasks, and come alive when those tasks
 * update. Each test needs a live memory pool, from the fixture or made by hand, and objects must
 * be gone before it is released.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "engine/resource/model/StaticModelData.h"
#include "engine/resource/texture/TextureHandle.h"
#include "game/draw/SpriteAlphanumeric.h"
#include "game/object/Effects.h"
#include "game/object/ModelDrawObject.h"
#include "game/object/SpriteDrawObject.h"
#include "game/scene/SceneManager.h"
#include "support/PlainScene.h"
#include "support/PoolFixture.h"

using namespace Game;
using Object::C_DamageFont;
using Object::C_GeneralParticle;
using Object::C_SpriteDrawObject;
using Orvin::Math::S_Vector2;
using Orvin::Math::S_Vector3;
using Orvin::Resource::TextureManager::C_TextureHandle;
using Orvin::Resource::TextureManager::TextureHandlePtr;

namespace {

// Keeps what objects queue.
class C_RecordingDrawer : public Draw::IC_SpriteDrawer {
public:
    // Stores a copy, so a record keeps the values it was queued with when the test changes the
    // sprite afterwards.
    void Add(const Draw::S_SpriteRecord& record) override { m_records.push_back(record); }
    std::vector<Draw::S_SpriteRecord> m_records;
};

// Each call makes a new handle, so comparing handles tells one texture from another.
TextureHandlePtr MakeTexture() { return Orvin::Utility::MakeShared<C_TextureHandle>(); }

class SpriteObjectTest : public PoolFixture {
protected:
    // The recorded sprites hold texture handles of their own, so they are dropped along with the
    // objects before the pool fixture is taken down.
    void TearDown() override {
        m_objects.clear();
        m_drawer.m_records.clear();
        PoolFixture::TearDown();
    }
    // The reference stays valid when more sprites are added: the vector may move its shared
    // pointers, but not the objects they own.
    C_SpriteDrawObject& NewSprite() {
        m_objects.push_back(Orvin::Utility::MakeShared<C_SpriteDrawObject>());
        C_SpriteDrawObject& sprite = *m_objects.back();
        sprite.m_drawer = &m_drawer;
        return sprite;
    }

    C_RecordingDrawer m_drawer;
    std::vector<Orvin::Utility::C_SharedPtr<C_SpriteDrawObject>> m_objects;
};

}  // namespace

TEST_F(SpriteObjectTest, CornersColoursAndTheCalculator) {
    C_SpriteDrawObject& sprite = NewSprite();
    sprite.SetVertexPositions(S_Vector2<float>(64.0f, 32.0f));
    // Corner order is origin, width, height, then both, so index 3 holds the full size. Later
    // tests read the size of a quad from that corner.
    const float expected[4][2] = {{0, 0}, {64, 0}, {0, 32}, {64, 32}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sprite.m_vertices[i].m_position.m_x, expected[i][0]);
        EXPECT_EQ(sprite.m_vertices[i].m_position.m_y, expected[i][1]);
        EXPECT_EQ(sprite.m_vertices[i].m_position.m_z, 0.0f);
    }
    // SetVertexColors takes three components and must leave alpha alone, so an alpha of 0.25 is
    // planted first to see it survive.
    sprite.m_vertices[2].m_color.m_w = 0.25f;
    sprite.SetVertexColors(S_Vector3<float>(1.0f, 0.5f, 0.0f));
    EXPECT_EQ(sprite.m_vertices[2].m_color.m_y, 0.5f);
    EXPECT_EQ(sprite.m_vertices[2].m_color.m_w, 0.25f);

    const TextureHandlePtr textures[5] = {MakeTexture(), MakeTexture(), MakeTexture(), MakeTexture(), MakeTexture()};
    // One texture needs no calculator, and three create one. Going on to five keeps the same
    // calculator and its counter of 7, so changing the list does not restart the animation.
    sprite.SetTextures(textures, 1);
    EXPECT_FALSE(sprite.m_animation_calculator);
    sprite.SetTextures(textures, 3);
    ASSERT_TRUE(sprite.m_animation_calculator);
    Draw::C_SpriteAnimationCalculator* calculator = sprite.m_animation_calculator.Get();
    calculator->m_counter = 7;
    sprite.SetTextures(textures, 5);
    EXPECT_EQ(sprite.m_animation_calculator.Get(), calculator);
    EXPECT_EQ(calculator->m_counter, 7u);
    EXPECT_EQ(sprite.m_textures.size(), 5u);
}

// Draw queues the object in world terms with its current texture, and nothing
// when there is no drawer, no texture at the index, or drawing is off.
TEST_F(SpriteObjectTest, DrawQueuesOnlyWhatItCan) {
    C_SpriteDrawObject& sprite = NewSprite();
    sprite.Draw();
    EXPECT_TRUE(m_drawer.m_records.empty()) << "no texture yet";

    // The second handle is empty on purpose: index 1 is inside the list but has nothing to draw,
    // unlike index 2, which is past the end.
    const TextureHandlePtr textures[2] = {MakeTexture(), TextureHandlePtr()};
    sprite.SetTextures(textures, 2);
    sprite.m_local_position = S_Vector3<float>(5.0f, 6.0f, 7.0f);
    sprite.m_blend_mode = Draw::IC_SpriteDrawer::BLEND_ADD;
    sprite.m_is_reverse_drawing_y = true;
    sprite.Draw();
    ASSERT_EQ(m_drawer.m_records.size(), 1u);
    const Draw::S_SpriteRecord& record = m_drawer.m_records[0];
    EXPECT_EQ(record.m_texture, textures[0]);
    // With no parent the world position equals the local one, and the scale is the default 1.
    EXPECT_EQ(record.m_position.m_y, 6.0f);
    EXPECT_EQ(record.m_scale.m_x, 1.0f);
    EXPECT_EQ(record.m_blend_mode, Draw::IC_SpriteDrawer::BLEND_ADD);
    EXPECT_TRUE(record.m_is_reverse_drawing_y);

    struct S_Case {
        const char* m_what;
        std::uint32_t m_index;
        bool m_drawer, m_draw;
    } cases[] = {{"empty texture", 1, true, true},
                 {"index past the list", 2, true, true},
                 {"no drawer", 0, false, true},
                 {"drawing off", 0, true, false}};
    // All three fields are set again in each round, so one case cannot affect the next. The record
    // from the first Draw is kept, so the count staying at 1 shows that nothing was added.
    for (const S_Case& c : cases) {
        sprite.m_texture_index = c.m_index;
        sprite.m_drawer = c.m_drawer ? &m_drawer : nullptr;
        sprite.m_is_draw = c.m_draw;
        sprite.Draw();
        EXPECT_EQ(m_drawer.m_records.size(), 1u) << c.m_what;
    }
}

// The index of an update comes from the list as it was before the scripts ran.
TEST_F(SpriteObjectTest, TextureIndexFollowsTheCalculatorFromTheNextUpdate) {
    C_SpriteDrawObject& sprite = NewSprite();
    // An update with no textures, and so no calculator, has to pass without harm.
    sprite.Update();
    const TextureHandlePtr textures[2] = {MakeTexture(), MakeTexture()};
    sprite.SetTextures(textures, 2);
    sprite.m_animation_calculator->SetIndex(1);
    // SetIndex changes the calculator alone. The sprite keeps drawing index 0 until its own Update
    // asks the calculator for the new one.
    EXPECT_EQ(sprite.m_texture_index, 0u);
    sprite.Update();
    EXPECT_EQ(sprite.m_texture_index, 1u);
    // Gravity only with the gravity effect on.
    EXPECT_EQ(sprite.m_external_influence.m_y, 0.0f);
    sprite.m_is_gravity_effect = true;
    sprite.Update();
    EXPECT_FLOAT_EQ(sprite.m_external_influence.m_y, -0.98f);
}

// Attack and defence colliders share one list, as kinds 1 and 2, while terrain has a list of its
// own, as kind 3. Lookup and removal by name work on the shared list and take the first match in
// the order added.
TEST_F(SpriteObjectTest, CollidersByName) {
    C_SpriteDrawObject& sprite = NewSprite();
    Object::S_QuadrangleColliderData attack;
    attack.m_name = "hit";
    attack.m_corners.m_upper_right = S_Vector2<float>(4.0f, 0.0f);
    sprite.AddAttackCollider(attack);
    // Reusing the struct also shows that adding copies it: the attack collider keeps its 4 while
    // the defence one gets 8.
    attack.m_corners.m_upper_right = S_Vector2<float>(8.0f, 0.0f);
    sprite.AddDefenseCollider(attack);
    Object::S_Box2DColliderData terrain;
    terrain.m_name = "ground";
    terrain.m_max = S_Vector2<float>(10.0f, 10.0f);
    sprite.AddTerrainCollider(terrain);
    ASSERT_EQ(sprite.m_colliders.size(), 2u);
    ASSERT_EQ(sprite.m_terrain_colliders.size(), 1u);
    EXPECT_EQ(sprite.m_colliders[0]->m_kind, 1);
    EXPECT_EQ(sprite.m_colliders[1]->m_kind, 2);
    EXPECT_EQ(sprite.m_terrain_colliders[0]->m_kind, 3);

    sprite.m_local_position = S_Vector3<float>(100.0f, 0.0f, 0.0f);
    // The corner moves with the sprite: 100 + 4 = 104 from the attack collider, added first.
    EXPECT_FLOAT_EQ(sprite.GetQuadrangleOfCollider("hit").m_upper_right.m_x, 104.0f);
    // A terrain name is not searched, and "hi" does not match as a prefix of "hit". Both give a
    // quadrangle at zero, without the sprite's 100 added.
    EXPECT_EQ(sprite.GetQuadrangleOfCollider("ground").m_upper_right.m_x, 0.0f);
    EXPECT_EQ(sprite.GetQuadrangleOfCollider("hi").m_upper_right.m_x, 0.0f);
    // Removes one collider a call. The defence collider then answers with 100 + 8 = 108; the
    // second call below removes that too, and the third finds nothing and changes nothing.
    sprite.RemoveCollider("hit");
    EXPECT_FLOAT_EQ(sprite.GetQuadrangleOfCollider("hit").m_upper_right.m_x, 108.0f);
    sprite.RemoveCollider("hit");
    sprite.RemoveCollider("hit");
    EXPECT_TRUE(sprite.m_colliders.empty());
    EXPECT_EQ(sprite.m_terrain_colliders.size(), 1u);
}

namespace {

// A scene manager with one scene on its stack, so that made objects land in
// that scene's tasks, and a glyph table of 16 × 16 cells.
class EffectTest : public PoolFixture {
protected:
    // The manager is published through the global pointer before a scene is pushed, and the pool
    // fixture comes before both because the scene is allocated in the pool.
    void SetUp() override {
        PoolFixture::SetUp();
        m_manager.emplace();
        Scene::g_scene_manager_ptr = &*m_manager;
        m_manager->PushRootScene(Orvin::Memory::NewInPool<C_PlainDrawingScene>());
        m_font.emplace();
        for (auto& glyph : m_font->m_glyphs) glyph = MakeTexture();
    }
    void TearDown() override {
        // Finalize runs while the global pointer still leads to a live manager. The font and the
        // recorded textures follow, and the pool fixture goes last.
        m_manager->Finalize();
        m_manager.reset();
        Scene::g_scene_manager_ptr = nullptr;
        m_font.reset();
        m_drawer.m_records.clear();
        PoolFixture::TearDown();
    }
    Task::C_TaskManager& Tasks() { return m_manager->GetTopScene()->GetTaskManager(); }

    // The digits made, in the order made, after their first update.
    std::vector<C_DamageFont*> Digits() {
        // New objects wait in a pending list until the tasks update, so the update has to come
        // before the list is read. The cast below holds only while the scene contains nothing but
        // damage digits.
        Tasks().Update();
        std::vector<C_DamageFont*> digits;
        for (const auto& task : Tasks().GetTasks()) digits.push_back(static_cast<C_DamageFont*>(task->m_object.Get()));
        return digits;
    }
    // Finds the table entry by handle identity. The digit must have a texture, and it must come
    // from the table, as the search ends only at a match.
    std::size_t GlyphOf(const C_DamageFont& digit) const {
        std::size_t entry = 0;
        while (m_font->m_glyphs[entry] != digit.m_textures[0]) ++entry;
        return entry;
    }

    std::optional<Scene::C_SceneManager> m_manager;
    std::optional<Draw::C_SpriteAlphanumeric> m_font;
    C_RecordingDrawer m_drawer;
};

}  // namespace

TEST_F(EffectTest, DamageDigitsLayOutFromTheOnesLeftwards) {
    // Positions and glyphs are listed from the ones digit. The step left is twice the side: 123
    // has side 24 and stands at 100, 52 and 4, while 1000 has side 48 and steps by 96. A negative
    // value shows '-' for each digit, and 0 makes no object.
    struct S_Case {
        std::int32_t m_value;
        std::vector<float> m_x;
        char m_glyphs[5];
        float m_side;
    } cases[] = {
        {123, {100, 52, 4}, "321", 24},
        {1000, {100, 4, -92, -188}, "0001", 48},
        {-5, {100}, "-", 24},
        {-123, {100, 52, 4}, "---", 24},
        {0, {}, "", 24},
    };
    for (const S_Case& c : cases) {
        // Digits reads whatever the scene holds, so the previous case's objects are removed first.
        Tasks().RemoveAllTasks();
        Object::CreateDamageFontEffect(100, 50, c.m_value, S_Vector3<float>(1.0f, 0.0f, 0.0f), &m_drawer, &*m_font);
        const std::vector<C_DamageFont*> digits = Digits();
        ASSERT_EQ(digits.size(), c.m_x.size()) << c.m_value;
        for (std::size_t i = 0; i < digits.size(); ++i) {
            EXPECT_EQ(digits[i]->m_local_position.m_x, c.m_x[i]) << c.m_value << " digit " << i;
            EXPECT_EQ(digits[i]->m_local_position.m_y, 51.0f) << "risen one unit in its first update";
            // Table entries in set 0 are the code less 32, so '3' is 51 - 32 = 19.
            EXPECT_EQ(GlyphOf(*digits[i]), static_cast<std::size_t>(c.m_glyphs[i] - 32)) << c.m_value;
            EXPECT_EQ(digits[i]->m_vertices[3].m_position.m_x, c.m_side);
            EXPECT_EQ(digits[i]->m_vertices[0].m_color.m_x, 1.0f);
            EXPECT_EQ(digits[i]->m_vertices[0].m_color.m_y, 0.0f);
            EXPECT_EQ(digits[i]->m_drawer, &m_drawer);
        }
    }
    // A script may start the pen at the lowest 32-bit position: the digits step
    // on past it (the sanitizer build sees an overflow here).
    Tasks().RemoveAllTasks();
    const std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    Object::CreateDamageFontEffect(lowest, 50, 12, S_Vector3<float>(1.0f, 0.0f, 0.0f), &m_drawer, &*m_font);
    const std::vector<C_DamageFont*> digits = Digits();
    ASSERT_EQ(digits.size(), 2u);
    // The expected value is worked out in 64 bits because it lies below the 32-bit range. Floats
    // are 256 apart there, so it rounds to -2147483648; a pen that wrapped would come out positive
    // instead.
    EXPECT_EQ(digits[1]->m_local_position.m_x, static_cast<float>(std::int64_t{lowest} - 48));
}

TEST_F(EffectTest, DamageDigitSquashesFadesAndEnds) {
    Object::CreateDamageFontEffect(0, 0, 7, S_Vector3<float>(1.0f, 1.0f, 1.0f), &m_drawer, &*m_font);
    // Digits has already run one update, so the scale of 10 checked next is the state after the
    // first, not the starting one.
    C_DamageFont* digit = Digits().at(0);
    EXPECT_EQ(digit->m_local_scale.m_x, 10.0f);
    EXPECT_EQ(digit->m_local_scale.m_y, 2.0f);
    const float x_scales[] = {8, 6, 4, 2, 2};
    for (float x : x_scales) {
        // The digit is updated directly, not through the tasks, so the scene does not remove it
        // when it ends and the pointer can still be read. The width shrinks by 2 an update and
        // stops at 2.
        digit->Update();
        EXPECT_EQ(digit->m_local_scale.m_x, x);
    }
    while (digit->m_frame_count < 32) digit->Update();
    // The fade takes one fifteenth an update: 14/15 at count 32, which reaches 0 at count 46. The
    // object still exists at 45 and ends on the update after it, just as its alpha runs out.
    EXPECT_FLOAT_EQ(digit->m_vertices[0].m_color.m_w, 14.0f / 15.0f);
    while (digit->m_frame_count < 45) digit->Update();
    EXPECT_TRUE(digit->m_is_existence);
    digit->Update();
    EXPECT_FALSE(digit->m_is_existence);
    EXPECT_EQ(digit->m_vertices[0].m_color.m_w, 0.0f);
}

TEST_F(EffectTest, ParticleLifeGrowthSpinAndFade) {
    Object::S_ParticleSettings settings;
    settings.m_velocity = S_Vector2<float>(1.0f, -2.0f);
    settings.m_size = S_Vector2<float>(10.0f, 10.0f);
    settings.m_size_growth = S_Vector2<float>(2.0f, 1.0f);
    settings.m_spin_degrees = 90.0f;
    settings.m_alpha = 255;
    // A step of -51 out of 255 is -0.2, which gives the alphas 0.8, 0.6 and 0.4 below.
    settings.m_alpha_step = -51;
    settings.m_life = 3;
    const Object::ObjectHandle handle = Object::CreateGeneralParticle(settings, &m_drawer);
    ASSERT_NE(handle, 0u);
    auto* particle = Object::FindObjectOfKind<C_SpriteDrawObject>(handle);
    ASSERT_NE(particle, nullptr);
    const TextureHandlePtr texture = MakeTexture();
    // The texture is set by hand because a sprite without one queues nothing.
    particle->SetTextures(&texture, 1);
    // The particle is still pending here and joins the running tasks at the next update.
    EXPECT_EQ(Tasks().GetPendingTaskCount(), 1u);

    const float alphas[] = {0.8f, 0.6f, 0.4f};
    int drawn = 0;
    for (int frame = 0; frame < 5; ++frame) {
        Tasks().Update();
        Tasks().Draw();
        // The raw pointer is read only while the particle lives. By then frame + 1 updates have
        // run, so the width goes 12, 14, 16 and the spin adds a quarter turn each time.
        if (frame < 3) {
            EXPECT_NEAR(particle->m_vertices[0].m_color.m_w, alphas[frame], 1e-6);
            EXPECT_FLOAT_EQ(particle->m_local_rotation.m_z, 1.5707964f * static_cast<float>(frame + 1));
            EXPECT_FLOAT_EQ(particle->m_local_position.m_y, -2.0f * static_cast<float>(frame + 1));
            EXPECT_FLOAT_EQ(particle->m_vertices[3].m_position.m_x, 10.0f + 2.0f * static_cast<float>(frame + 1));
        }
        // Records are not cleared between frames, so this is a running total: it reaches 3 and
        // stays there for the last two frames.
        drawn = static_cast<int>(m_drawer.m_records.size());
    }
    EXPECT_EQ(drawn, 3) << "a life of 3 is drawn three times";
    // A handle can still be asked about after its object is gone, and then answers null.
    EXPECT_EQ(Object::FindObject(handle), nullptr);

    settings.m_life = 0;
    Object::CreateGeneralParticle(settings, &m_drawer);
    Tasks().Update();
    Tasks().Draw();
    EXPECT_EQ(m_drawer.m_records.size(), 3u) << "a life of 0 is never drawn";
}

// Without a scene to hold them nothing is made.
TEST(EffectWithoutScene, NothingIsMade) {
    Orvin::Memory::g_general_memory_pool = new Orvin::Memory::C_GeneralMemoryPool();
    Object::S_ParticleSettings settings;
    // Handle 0 means that no object was made. The digit call gives no handle to check, so the live
    // object count covers it.
    EXPECT_EQ(Object::CreateGeneralParticle(settings, nullptr), 0u);
    Object::CreateDamageFontEffect(0, 0, 12, S_Vector3<float>(1.0f, 1.0f, 1.0f), nullptr, nullptr);
    EXPECT_EQ(Object::GetLiveObjectCount(), 0u);
    Orvin::Memory::g_general_memory_pool->Release();
    Orvin::Memory::g_general_memory_pool = nullptr;
}

TEST(ModelDrawObject, QueuesItsModelAtItsGlobalTransform) {
    Orvin::Memory::g_general_memory_pool = new Orvin::Memory::C_GeneralMemoryPool();
    {
        Draw::C_ModelDataListDrawer list;
        auto parent = Orvin::Utility::MakeShared<Object::C_ModelDrawObject>();
        auto model = Orvin::Utility::MakeShared<Object::C_ModelDrawObject>();
        parent->m_local_position = S_Vector3<float>(10.0f, 0.0f, 0.0f);
        parent->m_local_scale = S_Vector3<float>(2.0f, 2.0f, 2.0f);
        ASSERT_TRUE(parent->AddChild(model.Get()));
        model->m_local_position = S_Vector3<float>(1.0f, 2.0f, 3.0f);
        // The model is drawn first without a list drawer and then without a model; either gap
        // alone keeps it from being queued.
        model->Draw();
        EXPECT_TRUE(list.m_instances.empty());
        model->m_list_drawer = &list;
        model->Draw();
        EXPECT_TRUE(list.m_instances.empty()) << "no model yet";
        auto data = Orvin::Utility::MakeShared<Orvin::Model::Custom::S_StaticModelData>();
        model->m_model = Orvin::Resource::ModelManager::CreateModelHandle(data);
        model->Draw();
        ASSERT_EQ(list.m_instances.size(), 1u);
        // The parent's position is added without its scale: 10 + 1 = 11, not 10 + 2 * 1 = 12. The
        // scales do multiply, 2 * 1 = 2.
        EXPECT_EQ(list.m_instances[0].m_position.m_x, 11.0f);
        EXPECT_EQ(list.m_instances[0].m_scale.m_x, 2.0f);
        model->Update();
        EXPECT_EQ(model->m_local_position.m_x, 1.0f) << "no forces move it";
        list.Clear();
        EXPECT_TRUE(list.m_instances.empty());
    }
    Orvin::Memory::g_general_memory_pool->Release();
    Orvin::Memory::g_general_memory_pool = nullptr;
}
