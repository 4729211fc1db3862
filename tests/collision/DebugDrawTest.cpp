/*
 * Checks the collider outlines drawn for debugging by logging the GPU calls they cause. The
 * fixture sets up the global managers, then a world and a task list holding one body with a
 * terrain box and an attack quadrangle. Each test records a single DebugDraw over that list, with
 * the flag off or on, and inspects the returned calls.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "game/collision/Box2DCollider.h"
#include "game/collision/CollisionWorld.h"
#include "game/collision/QuadrangleCollider.h"
#include "game/global/GlobalDataManager.h"
#include "game/global/ResourceManager.h"
#include "support/DeviceFixture.h"
#include "support/LuaObjectFixture.h"

using namespace Game::Collision;
using namespace Platform::Gpu;

namespace {

// The global data manager with its default shaders and drawers, and one
// object carrying a quadrangle and a box.
class DebugDrawTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        Game::Global::C_GlobalDataManager::Create(Game::Global::g_global_data_manager);
        Game::Global::g_resource_manager->Start();
        Game::Global::g_global_data_manager->CreateDrawers();
        m_world.emplace();
        m_body = MakeTestObject();
        auto box = MakeBox2DCollider(m_body.Get());
        box->m_rect = S_CollisionRect{-10, -10, 10, 10};
        m_body->m_terrain_colliders.push_back(box);
        auto quad = MakeQuadrangleCollider(m_body.Get());
        quad->m_kind = COLLIDER_KIND_ATTACK;
        m_body->m_colliders.push_back(quad);
        m_tasks.push_back(Orvin::Utility::MakeShared<Game::Task::C_Task>(m_body, 0.0f, 0.0f));
    }
    // Undoes SetUp in reverse: the tasks, the body and the world go while the global data manager
    // and the device still exist.
    void TearDown() override {
        m_tasks.clear();
        m_body.Reset();
        m_world.reset();
        Game::Global::C_GlobalDataManager::Destroy(Game::Global::g_global_data_manager);
        DeviceFixture::TearDown();
    }

    // The log is open only around DebugDraw, so GPU calls made during SetUp never count.
    std::vector<S_GpuCall> Record(bool debug_draw) {
        m_world->m_is_debug_draw = debug_draw;
        StartGpuCallLog();
        m_world->DebugDraw(m_tasks);
        return StopGpuCallLog();
    }

    // Optional so that it is built after the drawers and destroyed before the global data manager.
    std::optional<C_CollisionWorld> m_world;
    TestObjectPtr m_body;
    Game::Task::TaskList m_tasks;
};

}  // namespace

TEST_F(DebugDrawTest, OffDrawsNothingAndBindsNothing) { EXPECT_TRUE(Record(false).empty()); }

TEST_F(DebugDrawTest, OnDrawsEightVerticesPerCollider) {
    std::vector<S_GpuCall> draws;
    bool blend = false;
    for (const S_GpuCall& call : Record(true)) {
        if (call.m_call == CALL_DRAW) draws.push_back(call);
        // Shows only that alpha blending was bound at some point, not that it came before the
        // draws.
        if (call.m_call == CALL_OM_SET_BLEND_STATE && call.m_object == Orvin::D3D11::g_blend_alpha) blend = true;
    }
    EXPECT_TRUE(blend);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].m_args[0], 8u);
    EXPECT_EQ(draws[1].m_args[0], 8u);
    // If the first outline starts at vertex 0, the second must start at 8.
    EXPECT_EQ(draws[1].m_args[1], draws[0].m_args[1] + 8) << "the outlines follow each other in the ring";
}
