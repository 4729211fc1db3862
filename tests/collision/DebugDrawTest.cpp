#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/resource/shader/ShaderObject.h"
#include "game/collision/Box2DCollider.h"
#include "game/collision/CollisionWorld.h"
#include "game/collision/QuadrangleCollider.h"
#include "support/DeviceFixture.h"
#include "support/LuaObjectFixture.h"

using namespace Game::Collision;
using namespace Platform::Gpu;

namespace {

// The primitive drawer as the game sets it up: the primitive programs, a
// ring of 28-byte vertices, line lists.
class DebugDrawTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        using namespace Orvin::Resource::ShaderManager;
        m_drawer.emplace();
        auto vertex = LoadVertexShader("shader/PrimitiveVS");
        auto fetch = CreateFetchShader(vertex);
        auto* layout = static_cast<C_InputLayoutObject*>(fetch.Get());
        layout->AddInputElement("POSITION", 12, FORMAT_R32G32B32_FLOAT);
        layout->AddInputElement("COLOR", 16, FORMAT_R32G32B32A32_FLOAT);
        layout->CreateInputLayout();
        m_drawer->SetVertexShader(vertex);
        m_drawer->SetPixelShader(LoadPixelShader("shader/PrimitivePS"));
        m_drawer->SetFetchShader(fetch);
        m_drawer->m_primitive_topology = PRIMITIVE_TOPOLOGY_LINELIST;
        m_drawer->m_vertex_stride = 28;
        m_drawer->m_vertex_buffer->m_capacity = 28 * 1024;
        ASSERT_TRUE(Orvin::D3D11::CreateBuffer(&m_drawer->m_vertex_buffer->m_buffer, 28 * 1024, USAGE_DYNAMIC, BIND_VERTEX_BUFFER,
                                 CPU_ACCESS_WRITE, nullptr));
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
    void TearDown() override {
        m_tasks.clear();
        m_body.Reset();
        m_world.reset();
        m_drawer.reset();
        DeviceFixture::TearDown();
    }

    std::vector<S_GpuCall> Record(bool debug_draw) {
        m_world->m_is_debug_draw = debug_draw;
        StartGpuCallLog();
        m_world->DebugDraw(m_tasks, &*m_drawer);
        return StopGpuCallLog();
    }

    std::optional<Orvin::Draw::C_PrimitiveDrawer> m_drawer;
    std::optional<C_CollisionWorld> m_world;
    TestObjectPtr m_body;
    Game::Task::TaskList m_tasks;
};

}  // namespace

TEST_F(DebugDrawTest, OffDrawsNothingAndBindsNothing) {
    EXPECT_TRUE(Record(false).empty());
    // Without a global data manager there is no drawer to draw with.
    m_world->m_is_debug_draw = true;
    StartGpuCallLog();
    m_world->DebugDraw(m_tasks);
    EXPECT_TRUE(StopGpuCallLog().empty());
}

TEST_F(DebugDrawTest, OnDrawsEightVerticesPerCollider) {
    std::vector<S_GpuCall> draws;
    bool blend = false;
    for (const S_GpuCall& call : Record(true)) {
        if (call.m_call == CALL_DRAW) draws.push_back(call);
        if (call.m_call == CALL_OM_SET_BLEND_STATE && call.m_object == Orvin::D3D11::g_blend_alpha) blend = true;
    }
    EXPECT_TRUE(blend);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].m_args[0], 8u);
    EXPECT_EQ(draws[1].m_args[0], 8u);
    EXPECT_EQ(draws[1].m_args[1], draws[0].m_args[1] + 8) << "the outlines follow each other in the ring";
}
