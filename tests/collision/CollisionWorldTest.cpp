#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "collision/CollisionFixture.h"
#include "game/object/TestObstacle.h"
#include "game/task/TaskManager.h"

using namespace Game::Collision;
using namespace Game::Object;

namespace {

std::string HandleText(const C_Object& object) { return std::to_string(object.GetHandle()); }

std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// The hits of the last pass as "reporter>other", by collider name, sorted.
std::vector<std::string> HitNames(const CollisionPairs& hits) {
    std::vector<std::string> names;
    for (const S_CollisionPair& pair : hits) {
        names.push_back(std::string(pair.m_first->GetName().c_str()) + ">" + pair.m_second->GetName().c_str());
    }
    return Sorted(names);
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return Sorted(words);
}

// Clears every collider list of the object named by the handle.
int ClearColliders(lua_State* state) {
    if (C_Object* object = FindObject(static_cast<ObjectHandle>(luaL_checknumber(state, 1)))) {
        object->m_colliders.clear();
        object->m_terrain_colliders.clear();
    }
    return 0;
}

// Sets the input force of the object named by the handle, as a script does.
int SetInputForce(lua_State* state) {
    if (C_Object* object = FindObject(static_cast<ObjectHandle>(luaL_checknumber(state, 1)))) {
        object->m_input_force = C_Object::Vector3(static_cast<float>(luaL_checknumber(state, 2)),
                                                  static_cast<float>(luaL_checknumber(state, 3)), 0.0f);
    }
    return 0;
}

// Sets the external influence of the object named by the handle, as a script does.
int SetExternalInfluence(lua_State* state) {
    if (C_Object* object = FindObject(static_cast<ObjectHandle>(luaL_checknumber(state, 1)))) {
        object->m_external_influence = C_Object::Vector3(static_cast<float>(luaL_checknumber(state, 2)),
                                                         static_cast<float>(luaL_checknumber(state, 3)), 0.0f);
    }
    return 0;
}

// Gives the object a defense quadrangle "guard" over (0, 0)-(20, 20) that
// reports PLAYER attackers.
void AddGuard(C_Object& object) {
    using Point = Orvin::Math::S_Vector2<float>;
    auto quad = MakeQuadrangleCollider(&object);
    quad->m_quadrangle = {Point(0, 20), Point(20, 20), Point(0, 0), Point(20, 0)};
    quad->m_hit_mask = PLAYER;
    quad->m_name = "guard";
    quad->m_kind = COLLIDER_KIND_DEFENSE;
    object.m_colliders.push_back(quad);
}

// AddGuard for the object named by the handle, as a script's collider function does.
int AddGuardFromLua(lua_State* state) {
    if (C_Object* object = FindObject(static_cast<ObjectHandle>(luaL_checknumber(state, 1)))) AddGuard(*object);
    return 0;
}

}  // namespace

using CollisionWorldTest = CollisionFixture;

TEST_F(CollisionWorldTest, AttackOnDefenseCallsTheAttackersFunctionOncePerPass) {
    Run("function OnHit(a, an, b, bn) trace[#trace + 1] = a .. ':' .. an .. '>' .. b .. ':' .. bn end");
    TestObjectPtr player = MakeBody(PLAYER, 0, 0);
    TestObjectPtr enemy = MakeBody(ENEMY, 10, 0);
    AddQuad(*player, COLLIDER_KIND_ATTACK, {0, 0, 20, 20}, ENEMY, "fist", "OnHit");
    AddQuad(*player, COLLIDER_KIND_DEFENSE, {-30, 0, -5, 20}, ENEMY, "body", "OnHit");
    AddQuad(*enemy, COLLIDER_KIND_DEFENSE, {0, 0, 20, 20}, PLAYER, "hide");

    Pass({player, enemy});
    const std::string hit = HandleText(*player) + ":fist>" + HandleText(*enemy) + ":hide";
    EXPECT_EQ(Trace(), hit) << "defense on defense and the enemy's nameless function report nothing";
    ASSERT_EQ(m_world->m_script_hits.size(), 2u);
    EXPECT_TRUE(m_world->m_native_hits.empty());

    ClearTrace();
    Pass({player, enemy});
    EXPECT_EQ(Trace(), hit);
}

TEST_F(CollisionWorldTest, KindAndMaskRulesDecideWhoReports) {
    struct Case {
        const char* what;
        std::int32_t kind_a, kind_b;
        std::uint32_t mask_a, mask_b;
        std::vector<std::string> hits;
    };
    const Case cases[] = {
        {"both masks match", COLLIDER_KIND_ATTACK, COLLIDER_KIND_DEFENSE, ENEMY, PLAYER, {"a>b", "b>a"}},
        {"only the attack's mask matches", COLLIDER_KIND_ATTACK, COLLIDER_KIND_DEFENSE, ENEMY, ENEMY, {"a>b"}},
        {"only the defense's mask matches", COLLIDER_KIND_DEFENSE, COLLIDER_KIND_ATTACK, OBSTACLE, PLAYER, {"b>a"}},
        {"a mask of several types", COLLIDER_KIND_ATTACK, COLLIDER_KIND_DEFENSE, ENEMY | OBSTACLE, 0, {"a>b"}},
        {"neither mask matches", COLLIDER_KIND_ATTACK, COLLIDER_KIND_DEFENSE, PLAYER, ENEMY, {}},
        {"attack on attack", COLLIDER_KIND_ATTACK, COLLIDER_KIND_ATTACK, ENEMY, PLAYER, {}},
        {"defense on defense", COLLIDER_KIND_DEFENSE, COLLIDER_KIND_DEFENSE, ENEMY, PLAYER, {}},
        {"terrain on attack", COLLIDER_KIND_TERRAIN, COLLIDER_KIND_ATTACK, ENEMY, PLAYER, {}},
    };
    for (const Case& c : cases) {
        TestObjectPtr player = MakeBody(PLAYER, 0, 0);
        TestObjectPtr enemy = MakeBody(ENEMY, 5, 0);
        AddQuad(*player, c.kind_a, {0, 0, 10, 10}, c.mask_a, "a");
        AddQuad(*enemy, c.kind_b, {0, 0, 10, 10}, c.mask_b, "b");
        Pass({player, enemy});
        EXPECT_EQ(HitNames(m_world->m_script_hits), Sorted(c.hits)) << c.what;
    }
}

TEST_F(CollisionWorldTest, TerrainPairsAreGroupedByObstacleEnemyAndEnemyObject) {
    TestObjectPtr p = MakeBody(PLAYER, 0, 0), p2 = MakeBody(PLAYER, 0, 0), e = MakeBody(ENEMY, 0, 0),
                  o = MakeBody(OBSTACLE, 0, 0), eo = MakeBody(ENEMY_OBJECT, 0, 0), n = MakeBody(NONE, 0, 0);
    auto& bp = AddBox(*p, {}, 0, "p");
    auto& bp2 = AddBox(*p2, {}, 0, "p2");
    auto& be = AddBox(*e, {}, 0, "e");
    auto& bo = AddBox(*o, {}, 0, "o");
    auto& beo = AddBox(*eo, {}, 0, "eo");
    auto& bn = AddBox(*n, {}, 0, "n");
    CollisionPairs pairs = {{&bp, &be}, {&bp, &bo}, {&bp, &bp2}, {&be, &beo}, {&bp, &bn}, {&beo, &bo}, {&beo, &bn}};
    m_world->OrderTerrainPairs(pairs);
    std::vector<std::string> order;
    for (const S_CollisionPair& pair : pairs) {
        order.push_back(std::string(pair.m_first->GetName().c_str()) + "-" + pair.m_second->GetName().c_str());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"p-o", "eo-o", "p-e", "e-eo", "eo-n"}));
}

TEST_F(CollisionWorldTest, TerrainContactsByOwnerType) {
    struct Case {
        const char* what;
        eType first, second;
        bool first_moves, second_moves, first_grounded, second_grounded;
    };
    const Case cases[] = {
        {"player on obstacle", PLAYER, OBSTACLE, true, false, true, false},
        {"obstacle on enemy", OBSTACLE, ENEMY, false, true, false, true},
        {"enemy's object on obstacle", ENEMY_OBJECT, OBSTACLE, false, false, true, false},
        {"obstacle on enemy's object", OBSTACLE, ENEMY_OBJECT, false, false, false, true},
        {"player on player", PLAYER, PLAYER, false, false, false, false},
        {"enemy on enemy", ENEMY, ENEMY, false, false, false, false},
        {"obstacle on obstacle", OBSTACLE, OBSTACLE, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Overlapping boxes, neither moving: a mover lands on the other's top.
        TestObjectPtr a = MakeBody(c.first, 0, 0);
        TestObjectPtr b = MakeBody(c.second, 0, 5);
        C_Box2DCollider& box_a = AddBox(*a, {-10, 0, 10, 10}, 0xF);
        C_Box2DCollider& box_b = AddBox(*b, {-10, 0, 10, 10}, 0xF);
        box_a.Resolve(box_b);
        EXPECT_EQ(a->m_local_position.m_y != 0.0f, c.first_moves) << c.what;
        EXPECT_EQ(b->m_local_position.m_y != 5.0f, c.second_moves) << c.what;
        EXPECT_EQ(a->m_is_ground, c.first_grounded) << c.what;
        EXPECT_EQ(b->m_is_ground, c.second_grounded) << c.what;
        EXPECT_EQ(a->m_push_displacement.m_x + b->m_push_displacement.m_x, 0.0f) << c.what;
    }
}

TEST_F(CollisionWorldTest, AFallingBodyLandsOnTheFloorAndRestsThere) {
    TestObjectPtr floor = MakeBody(OBSTACLE, 0, 0);
    AddBox(*floor, {-2400, -400, 2400, -200}, 0);
    TestObjectPtr body = MakeBody(PLAYER, 0, 40);
    AddBox(*body, {-30, 0, 30, 140}, OBSTACLE);
    body->m_is_gravity_effect = true;
    for (int frame = 0; frame < 40; ++frame) {
        StepObject(*body, true);
        Pass({body, floor});
    }
    EXPECT_NEAR(body->m_local_position.m_y, -199.999f, 1e-3f);
    EXPECT_TRUE(body->m_is_ground);
    EXPECT_EQ(body->m_contact_flags, static_cast<std::uint32_t>(CONTACT_FLAG_GROUND));
    // Resting: each step sinks it by one gravity step and the pass puts it back.
    StepObject(*body, true);
    EXPECT_NEAR(body->m_local_position.m_y, -199.999f - 2.5f, 1e-3f);
    EXPECT_EQ(body->m_contact_flags, 0u);
    Pass({body, floor});
    EXPECT_NEAR(body->m_local_position.m_y, -199.999f, 1e-3f);
}

TEST_F(CollisionWorldTest, WalkingIntoAWallStopsJustShortOfIt) {
    TestObjectPtr wall = MakeBody(OBSTACLE, 0, 0);
    AddBox(*wall, {2000, -400, 2400, 1200}, PLAYER);
    TestObjectPtr body = MakeBody(PLAYER, 1950, 0);
    AddBox(*body, {-30, 0, 30, 140}, OBSTACLE);
    // Without the force reset the step keeps the walking velocity.
    body->m_is_reset_force = false;
    body->m_input_force = Vector3(7.0f, 0.0f, 0.0f);
    for (int frame = 0; frame < 10; ++frame) {
        StepObject(*body, false);
        Pass({body, wall});
    }
    EXPECT_NEAR(body->m_local_position.m_x, 2000.0f - 30.0f - 0.001f, 1e-3f);
    EXPECT_EQ(body->m_local_position.m_y, 0.0f);
    EXPECT_EQ(body->m_contact_flags, static_cast<std::uint32_t>(CONTACT_FLAG_RIGHT));
}

TEST_F(CollisionWorldTest, WallContactsAreKnownBeforeThePlayerMeetsAnEnemy) {
    // The player, across the central line (the root cell), walks right into a
    // wall while an enemy presses on its left. The enemy's cell is visited
    // before the wall's, so the tree finds the player-enemy pair first.
    TestObjectPtr player = MakeBody(PLAYER, 0, 0);
    TestObjectPtr enemy = MakeBody(ENEMY, -50, 0);
    TestObjectPtr wall = MakeBody(OBSTACLE, 0, 0);
    AddBox(*player, {-30, 0, 30, 140}, ENEMY | OBSTACLE);
    AddBox(*enemy, {-30, 0, 30, 140}, PLAYER);
    AddBox(*wall, {25, 0, 400, 400}, PLAYER);
    player->m_input_force = Vector3(5.0f, 0.0f, 0.0f);
    Pass({player, enemy, wall});

    EXPECT_EQ(player->m_contact_flags, static_cast<std::uint32_t>(CONTACT_FLAG_RIGHT));
    EXPECT_NEAR(player->m_local_position.m_x, -5.001f, 1e-4f);
    EXPECT_EQ(player->m_push_displacement.m_x, 0.0f) << "blocked by the wall";
    // The enemy's right edge -20 against the pushed-out player's left -35.001.
    EXPECT_NEAR(enemy->m_push_displacement.m_x, -0.55f * 15.001f, 1e-3f);
}

TEST_F(CollisionWorldTest, CallbacksMayRemoveCollidersWhileHitsAreStillToBeDispatched) {
    lua_register(L(), "ClearColliders", &ClearColliders);
    Run("function OnHit(a, an, b, bn) trace[#trace + 1] = an .. '>' .. bn; ClearColliders(a); ClearColliders(b) end");
    TestObjectPtr player = MakeBody(PLAYER, 0, 0);
    TestObjectPtr enemy = MakeBody(ENEMY, 0, 0);
    AddQuad(*player, COLLIDER_KIND_ATTACK, {0, 0, 20, 20}, ENEMY, "fist", "OnHit");
    AddQuad(*enemy, COLLIDER_KIND_DEFENSE, {0, 0, 20, 20}, PLAYER, "head", "OnHit");
    AddQuad(*enemy, COLLIDER_KIND_DEFENSE, {5, 5, 15, 15}, PLAYER, "heart", "OnHit");

    Pass({player, enemy});
    // Every hit found is still dispatched, the removed colliders' names intact.
    EXPECT_EQ(Words(Trace()), Sorted({"fist>head", "head>fist", "fist>heart", "heart>fist"}));
    EXPECT_TRUE(player->m_colliders.empty());
    EXPECT_TRUE(enemy->m_colliders.empty());

    // The next pass no longer sees them.
    ClearTrace();
    Pass({player, enemy});
    EXPECT_EQ(Trace(), "");
}

TEST_F(CollisionWorldTest, NativeCallbacksGetTheTerrainHits) {
    static std::vector<std::string> calls;
    calls.clear();
    TestObjectPtr player = MakeBody(PLAYER, 0, 0);
    TestObjectPtr floor = MakeBody(OBSTACLE, 0, 0);
    C_Box2DCollider& feet = AddBox(*player, {-30, -5, 30, 140}, OBSTACLE, "feet");
    AddBox(*floor, {-100, -50, 100, 0}, PLAYER, "floor").SetCallback(
        [](C_Object* owner, const Orvin::String* name, C_Object* other, const Orvin::String* other_name) {
            calls.push_back(std::to_string(owner->m_type) + name->c_str() + ">" + std::to_string(other->m_type) +
                            other_name->c_str());
        });
    feet.SetCallback(nullptr);
    Pass({player, floor});
    EXPECT_EQ(calls, std::vector<std::string>{"4floor>1feet"});
    EXPECT_EQ(m_world->m_native_hits.size(), 2u);
}

TEST_F(CollisionWorldTest, AnExternalInfluenceSwitchedOffTakesNoPartInThePushOut) {
    // A knock-back kept while the influence is off did not move the body this
    // step, so the body came from the wall's left and is stopped there, not
    // lifted onto the wall's top as if it had come from inside its width.
    TestObjectPtr wall = MakeBody(OBSTACLE, 0, 0);
    AddBox(*wall, {28, -400, 100, 1200}, PLAYER);
    TestObjectPtr body = MakeBody(PLAYER, 0, 0);
    AddBox(*body, {-30, 0, 30, 140}, OBSTACLE);
    body->m_is_external_influence = false;
    body->m_external_influence = Vector3(-100.0f, 0.0f, 0.0f);
    body->m_input_force = Vector3(5.0f, 0.0f, 0.0f);
    Pass({body, wall});
    EXPECT_EQ(body->m_contact_flags, static_cast<std::uint32_t>(CONTACT_FLAG_RIGHT));
    EXPECT_NEAR(body->m_local_position.m_x, -2.001f, 1e-4f);
    EXPECT_EQ(body->m_local_position.m_y, 0.0f);
}

TEST_F(CollisionWorldTest, TheStepResetsForcesAddsGravityAndMoves) {
    TestObjectPtr body = MakeBody(PLAYER, 0, 0);
    body->m_is_gravity_effect = true;
    body->m_input_force = Vector3(3.0f, 0.0f, 0.0f);
    body->m_external_influence = Vector3(1.0f, 4.0f, 0.0f);
    body->m_push_displacement = Vector3(0.5f, 0.0f, 0.0f);
    body->m_contact_flags = CONTACT_FLAG_LEFT;
    StepObject(*body, true);
    // Not on the ground: the influence stays and gains one gravity step; the
    // input force of the last step is gone; the push is applied once.
    EXPECT_EQ(body->m_contact_flags, 0u);
    EXPECT_FLOAT_EQ(body->m_local_position.m_x, 1.5f);
    EXPECT_FLOAT_EQ(body->m_local_position.m_y, 1.5f);
    EXPECT_FLOAT_EQ(body->m_last_push_displacement.m_x, 0.5f);
    EXPECT_EQ(body->m_push_displacement.m_x, 0.0f);

    // On the ground the influence is cleared before gravity; a class that does
    // not fall gets none.
    body->m_is_ground = true;
    StepObject(*body, false);
    EXPECT_EQ(body->m_external_influence.m_y, 0.0f);
    EXPECT_FALSE(body->m_is_ground);

    // Without the reset nothing is cleared, and gravity adds up even on the ground.
    body->m_is_reset_force = false;
    body->m_input_force = Vector3(2.0f, 0.0f, 0.0f);
    body->m_is_ground = true;
    StepObject(*body, true);
    StepObject(*body, true);
    EXPECT_FLOAT_EQ(body->m_input_force.m_x, 2.0f);
    EXPECT_FLOAT_EQ(body->m_external_influence.m_y, -5.0f);
}

// The state runs after the reset and before gravity and the move: what it
// sets moves the object in the same frame, with one gravity step added.
TEST_F(CollisionWorldTest, WhatTheStateSetsMovesTheObjectInTheSameStep) {
    lua_register(L(), "SetExternalInfluence", &SetExternalInfluence);
    Run("function Jump(h) SetExternalInfluence(h, 0, 10) end");
    TestObjectPtr body = MakeBody(PLAYER, 0, 0);
    body->m_is_gravity_effect = true;
    body->m_is_ground = true;  // the reset clears the influence before the state sets it
    Run(("AddResidentState(" + HandleText(*body) + ", 'Jump', 0)").c_str());
    StepObject(*body, true);
    EXPECT_FLOAT_EQ(body->m_local_position.m_y, 10.0f - 2.5f);
    EXPECT_FLOAT_EQ(body->m_external_influence.m_y, 10.0f - 2.5f);
}

TEST_F(CollisionWorldTest, TheTaskManagerRunsThePassOnceAfterEveryObjectHasUpdated) {
    Run("function Step(h) trace[#trace + 1] = 'step' end\n"
        "function OnHit(a, an, b, bn) trace[#trace + 1] = 'hit' end");
    TestObjectPtr player = MakeBody(PLAYER, 0, 0);
    TestObjectPtr enemy = MakeBody(ENEMY, 0, 0);
    AddQuad(*player, COLLIDER_KIND_ATTACK, {0, 0, 20, 20}, ENEMY, "fist", "OnHit");
    AddQuad(*enemy, COLLIDER_KIND_DEFENSE, {0, 0, 20, 20}, PLAYER, "head");
    Run(("AddResidentState(" + HandleText(*player) + ", 'Step', 0)").c_str());
    Run(("AddResidentState(" + HandleText(*enemy) + ", 'Step', 0)").c_str());
    Game::Task::C_TaskManager tasks;
    tasks.SetCollisionWorld(&*m_world);
    tasks.AddTask(player, 0.0f, 0.0f);
    tasks.AddTask(enemy, 0.0f, 0.0f);
    tasks.Update();
    EXPECT_EQ(Trace(), "step step hit");
    tasks.Update();
    EXPECT_EQ(Trace(), "step step hit step step hit");
}

// Positions, scales and turns a script may set: not a number, infinite, huge,
// mirrored, flat. Each such body goes through a pass beside a floor and an
// ordinary player, then through a step; nothing may be read or written outside
// the trees (the sanitizer build checks the memory).
TEST_F(CollisionWorldTest, HostileTransformsNeverBreakThePass) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float x, y, scale, turn;
    };
    const Case cases[] = {{nan, 0, 1, 0}, {0, nan, 1, 0}, {inf, -inf, 1, 0}, {1e38f, 1e38f, 1e38f, 0},
                          {0, 0, nan, 0}, {0, 0, -1, 0},   {0, 0, 0, 0},     {0, 0, 1, inf}};
    TestObjectPtr floor = MakeBody(OBSTACLE, 0, 0);
    AddBox(*floor, {-2400, -400, 2400, -200}, 0xF);
    TestObjectPtr player = MakeBody(PLAYER, 1500, -210);
    AddBox(*player, {-30, 0, 30, 140}, 0xF);
    int passes = 0;
    for (const Case& c : cases) {
        for (eType type : {PLAYER, ENEMY, OBSTACLE, ENEMY_OBJECT}) {
            TestObjectPtr body = MakeBody(type, c.x, c.y);
            body->m_local_scale = Vector3(c.scale, c.scale, 1.0f);
            body->m_local_rotation = Vector3(0.0f, 0.0f, c.turn);
            body->m_input_force = Vector3(c.x, c.y, 0.0f);
            AddBox(*body, {-30, 0, 30, 140}, 0xF);
            AddQuad(*body, COLLIDER_KIND_ATTACK, {-30, 0, 30, 140}, 0xF, "a");
            AddQuad(*body, COLLIDER_KIND_DEFENSE, {-30, 0, 30, 140}, 0xF, "d");
            m_world->RunCollisionPass(Tasks({body, player, floor}));
            StepObject(*body, true);
            m_world->RunCollisionPass(Tasks({body, player, floor}));
            ++passes;
        }
    }
    EXPECT_EQ(passes, 32);
}

TEST_F(CollisionWorldTest, ThePlayerFallsOntoTheStageFloorAndStopsAtItsWalls) {
    // The player's script walks it left every step.
    lua_register(L(), "SetInputForce", &SetInputForce);
    Run("function Walk(h) SetInputForce(h, -9, 0) end");
    auto stage = MakeTestObstacle();
    TestObjectPtr player = MakeBody(PLAYER, -1900, 300);
    AddBox(*player, {-30, 0, 30, 140}, ENEMY | OBSTACLE);
    player->m_is_gravity_effect = true;
    Run(("AddResidentState(" + HandleText(*player) + ", 'Walk', 0)").c_str());
    Game::Task::TaskList tasks = Tasks({player});
    tasks.push_back(Orvin::Utility::MakeShared<Game::Task::C_Task>(stage, 0.0f, 0.0f));
    for (int frame = 0; frame < 60; ++frame) {
        StepObject(*player, true);
        m_world->RunCollisionPass(tasks);
    }
    EXPECT_NEAR(player->m_local_position.m_x, -2000.0f + 30.0f + 0.001f, 1e-3f);
    EXPECT_NEAR(player->m_local_position.m_y, -199.999f, 1e-3f);
    EXPECT_EQ(player->m_contact_flags, static_cast<std::uint32_t>(CONTACT_FLAG_GROUND | CONTACT_FLAG_LEFT));
}

// A crowded scene of every type, kind and mask, run through the pass and, on
// an identical copy, through the plain steps the pass stands for: every
// candidate pair of the terrain tree, grouped, tested and resolved one by one,
// then every candidate pair of the hit tree tested. Hits, their order and the
// pushed positions come out the same.
TEST_F(CollisionWorldTest, ThePassMatchesTestingEveryCandidatePairInOrder) {
    const Game::Object::eType types[] = {PLAYER, ENEMY, OBSTACLE, ENEMY_OBJECT, NONE};
    const auto build = [&](std::vector<TestObjectPtr>& bodies) {
        std::uint32_t random = 99u;
        const auto next = [&random](float low, float high) {
            random = random * 1664525u + 1013904223u;
            return low + (high - low) * static_cast<float>(random >> 8) / static_cast<float>(1u << 24);
        };
        for (int i = 0; i < 60; ++i) {
            TestObjectPtr body = MakeBody(types[i % 5], next(-300, 300), next(-200, 200));
            body->m_input_force = Vector3(next(-6, 6), next(-6, 6), 0.0f);
            const std::string name = std::to_string(i);
            AddBox(*body, {-20, 0, 20, 60}, static_cast<std::uint32_t>(i * 7) % 16u, ("t" + name).c_str());
            const std::int32_t kind = i % 3 == 0 ? COLLIDER_KIND_ATTACK : i % 3 == 1 ? COLLIDER_KIND_DEFENSE : 0;
            AddQuad(*body, kind, {0, 10, 40, 50}, static_cast<std::uint32_t>(i * 5) % 16u, ("q" + name).c_str());
            bodies.push_back(body);
        }
    };
    std::vector<TestObjectPtr> scene;
    std::vector<TestObjectPtr> copy;
    build(scene);
    build(copy);
    Game::Task::TaskList tasks;
    for (const TestObjectPtr& body : scene) tasks.push_back(Orvin::Utility::MakeShared<Game::Task::C_Task>(body, 0.0f, 0.0f));
    m_world->RunCollisionPass(tasks);

    Game::Collision::C_CollisionWorld reference;
    reference.Initialize(S_CollisionRect{-4000, -4000, 4000, 4000});
    Game::Task::TaskList copy_tasks;
    for (const TestObjectPtr& body : copy) copy_tasks.push_back(Orvin::Utility::MakeShared<Game::Task::C_Task>(body, 0.0f, 0.0f));
    reference.Rebuild(copy_tasks);
    const auto owner_type = [](const C_BaseCollider* c) { return static_cast<std::uint32_t>(c->m_owner->m_type); };
    std::vector<std::string> script_hits;
    std::vector<std::string> native_hits;
    const auto name = [](const S_CollisionPair& p) {
        return std::string(p.m_first->GetName().c_str()) + ">" + p.m_second->GetName().c_str();
    };
    const auto test = [&](const S_CollisionPair& p, bool terrain) {
        C_BaseCollider& a = *p.m_first;
        C_BaseCollider& b = *p.m_second;
        const bool kinds = (a.m_kind == COLLIDER_KIND_TERRAIN && b.m_kind == COLLIDER_KIND_TERRAIN) ||
                           (a.m_kind == COLLIDER_KIND_ATTACK && b.m_kind == COLLIDER_KIND_DEFENSE) ||
                           (a.m_kind == COLLIDER_KIND_DEFENSE && b.m_kind == COLLIDER_KIND_ATTACK);
        const bool a_reports = (a.m_hit_mask & owner_type(&b)) != 0;
        const bool b_reports = (b.m_hit_mask & owner_type(&a)) != 0;
        if (!kinds || (!a_reports && !b_reports) || !a.IsHit(b)) return;
        if (a_reports) script_hits.push_back(name(p));
        if (b_reports) script_hits.push_back(name(S_CollisionPair{&b, &a}));
        if (!terrain) return;
        a.Resolve(b);
        if (a_reports) native_hits.push_back(name(p));
        if (b_reports) native_hits.push_back(name(S_CollisionPair{&b, &a}));
    };
    CollisionPairs pairs;
    reference.m_terrain_tree.GetCollisionPairs(pairs);
    reference.OrderTerrainPairs(pairs);
    for (const S_CollisionPair& p : pairs) test(p, true);
    pairs.clear();
    reference.m_hit_tree.GetCollisionPairs(pairs);
    for (const S_CollisionPair& p : pairs) test(p, false);

    std::vector<std::string> pass_script;
    std::vector<std::string> pass_native;
    for (const S_CollisionPair& p : m_world->m_script_hits) pass_script.push_back(name(p));
    for (const S_CollisionPair& p : m_world->m_native_hits) pass_native.push_back(name(p));
    ASSERT_GT(script_hits.size(), 20u);
    ASSERT_GT(native_hits.size(), 5u);
    EXPECT_EQ(pass_script, script_hits);
    EXPECT_EQ(pass_native, native_hits);
    for (std::size_t i = 0; i < scene.size(); ++i) {
        EXPECT_EQ(std::memcmp(&scene[i]->m_local_position, &copy[i]->m_local_position, sizeof(Vector3)), 0) << i;
        EXPECT_EQ(std::memcmp(&scene[i]->m_push_displacement, &copy[i]->m_push_displacement, sizeof(Vector3)), 0) << i;
        EXPECT_EQ(scene[i]->m_contact_flags, copy[i]->m_contact_flags) << i;
    }
}

// The task manager's pass visits only the objects whose lists have held a
// collider, kept from pass to pass. Colliders given to an object that had none
// (by a later object's script during the walk, or between frames), lists
// emptied and filled again, a draw sort that reorders the list and a death:
// each pass finds the hits, in the order, of a pass over the whole list.
TEST_F(CollisionWorldTest, TheTaskManagersPassFollowsEveryChangeOfCollidersAndOrder) {
    lua_register(L(), "AddGuard", &AddGuardFromLua);
    Run("function OnHit(a, an, b, bn) trace[#trace + 1] = an end\n"
        "arm = 0\n"
        "function Arm(h) if arm ~= 0 then AddGuard(arm) arm = 0 end end");
    TestObjectPtr target = MakeBody(ENEMY, 0, 0);
    TestObjectPtr first = MakeBody(PLAYER, 0, 0);
    TestObjectPtr second = MakeBody(PLAYER, 0, 0);
    TestObjectPtr armer = MakeBody(NONE, 0, 0);
    AddQuad(*first, COLLIDER_KIND_ATTACK, {0, 0, 20, 20}, ENEMY, "first", "OnHit");
    AddQuad(*second, COLLIDER_KIND_ATTACK, {0, 0, 20, 20}, ENEMY, "second", "OnHit");
    Run(("AddResidentState(" + HandleText(*armer) + ", 'Arm', 0)").c_str());
    Game::Task::C_TaskManager tasks;
    tasks.SetCollisionWorld(&*m_world);
    // Updated in this order first; from the first draw on: target, second, first, armer.
    tasks.AddTask(target, 0.0f, 3.0f);
    tasks.AddTask(first, 0.0f, 1.0f);
    tasks.AddTask(second, 0.0f, 2.0f);
    tasks.AddTask(armer, 0.0f, -1.0f);
    C_CollisionWorld reference;
    reference.Initialize(S_CollisionRect{-4000, -4000, 4000, 4000});
    // One frame; what the pass called, checked against a pass over the whole list.
    const auto frame = [&] {
        Run("trace = {}");
        tasks.Update();
        const std::string found = Trace();
        Run("trace = {}");
        reference.RunCollisionPass(tasks.GetTasks());
        EXPECT_EQ(Trace(), found);
        tasks.Draw();
        return found;
    };

    // The second frame leaves the order as the first draw left it.
    EXPECT_EQ(frame(), "");
    EXPECT_EQ(frame(), "");
    Run(("arm = " + HandleText(*target)).c_str());
    EXPECT_EQ(Words(frame()), Words("first second"));
    target->m_colliders.clear();
    EXPECT_EQ(frame(), "");
    AddGuard(*target);
    EXPECT_EQ(Words(frame()), Words("first second"));
    first->m_is_existence = false;
    EXPECT_EQ(frame(), "second");
    // Joins last, and the draw puts it between the target and the second.
    TestObjectPtr third = MakeBody(PLAYER, 0, 0);
    AddQuad(*third, COLLIDER_KIND_ATTACK, {0, 0, 20, 20}, ENEMY, "third", "OnHit");
    tasks.AddTask(third, 0.0f, 2.5f);
    EXPECT_EQ(Words(frame()), Words("second third"));
    EXPECT_EQ(Words(frame()), Words("second third"));
}
