/*
 * Gives collision tests a fresh world for each test, plus short ways to make bodies, hang
 * colliders on them and run a pass. A test makes bodies with MakeBody, adds shapes with AddBox or
 * AddQuad, then either queries the colliders directly or hands the bodies to Pass, which wraps
 * them in tasks for the world. Gravity is a global, so it is set before each test and put back
 * afterwards.
 */
#pragma once

#include <initializer_list>
#include <optional>

#include "game/collision/Box2DCollider.h"
#include "game/collision/CollisionWorld.h"
#include "game/collision/Physics.h"
#include "game/collision/QuadrangleCollider.h"
#include "support/LuaObjectFixture.h"

// Objects with colliders, a collision world over the stage's area, and a pass
// run the way the task manager runs it.
class CollisionFixture : public LuaObjectFixture {
protected:
    using Vector3 = Game::Object::C_Object::Vector3;

    // The base goes first here and last in TearDown, so the world lives entirely inside the base
    // fixture's set-up.
    void SetUp() override {
        LuaObjectFixture::SetUp();
        m_world.emplace();
        m_world->Initialize(Game::Collision::S_CollisionRect{-4000, -4000, 4000, 4000});
        Game::Collision::GravityVector = Orvin::Math::S_Vector4<float>(0.0f, -2.5f, 0.0f, 35.0f);
    }
    void TearDown() override {
        // The world is dropped while whatever the base set up still exists.
        m_world.reset();
        Game::Collision::GravityVector = Game::Collision::kDefaultGravity;
        LuaObjectFixture::TearDown();
    }

    // The caller should hold the returned pointer for as long as it uses references from AddBox or
    // AddQuad.
    static TestObjectPtr MakeBody(Game::Object::eType type, float x, float y) {
        TestObjectPtr object = MakeTestObject();
        object->m_type = type;
        object->m_local_position = Vector3(x, y, 0.0f);
        return object;
    }

    // Boxes go in the owner's terrain list, quadrangles in its other collider list. The reference
    // stays good only while that list keeps the collider.
    static Game::Collision::C_Box2DCollider& AddBox(C_TestObject& owner, Game::Collision::S_CollisionRect rect,
                                                     std::uint32_t mask, const char* name = "") {
        auto box = Game::Collision::MakeBox2DCollider(&owner);
        box->m_rect = rect;
        box->m_hit_mask = mask;
        box->m_name = name;
        box->m_kind = Game::Collision::COLLIDER_KIND_TERRAIN;
        owner.m_terrain_colliders.push_back(box);
        return *box;
    }

    // An axis-aligned quadrangle over the rect.
    static Game::Collision::C_QuadrangleCollider& AddQuad(C_TestObject& owner, std::int32_t kind,
                                                           Game::Collision::S_CollisionRect r, std::uint32_t mask,
                                                           const char* name, const char* callback = "") {
        using Point = Orvin::Math::S_Vector2<float>;
        auto quad = Game::Collision::MakeQuadrangleCollider(&owner);
        // Upper means the larger y. An empty rect {} puts all four corners at the origin.
        quad->m_quadrangle = {Point(r.m_min_x, r.m_max_y), Point(r.m_max_x, r.m_max_y), Point(r.m_min_x, r.m_min_y),
                              Point(r.m_max_x, r.m_min_y)};
        quad->m_hit_mask = mask;
        quad->m_name = name;
        quad->m_kind = kind;
        quad->SetCallbackName(callback);
        owner.m_colliders.push_back(quad);
        return *quad;
    }

    // Equal priorities throughout, so only the listed order tells the tasks apart.
    static Game::Task::TaskList Tasks(std::initializer_list<TestObjectPtr> objects) {
        Game::Task::TaskList tasks;
        for (const TestObjectPtr& object : objects) {
            tasks.push_back(Orvin::Utility::MakeShared<Game::Task::C_Task>(object, 0.0f, 0.0f));
        }
        return tasks;
    }

    // The pass as the task manager runs it, over tasks in the listed order.
    void Pass(std::initializer_list<TestObjectPtr> objects) { m_world->RunCollisionPass(Tasks(objects)); }

    // Empty until SetUp and again after TearDown, so Pass may only be called in between.
    std::optional<Game::Collision::C_CollisionWorld> m_world;
};
