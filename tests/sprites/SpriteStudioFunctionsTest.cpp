/*
 * Drives the Lua functions for sprite figures, players and enemies as a script would and checks
 * their effect on the C++ objects behind them. The fixture publishes object handles as Lua
 * globals; a test then runs chunks with Run, which gives back the error text or an empty string,
 * and reads results as text with Value. Animation data is found by name in the global resource
 * manager, so that must be filled before a script asks for it. Colliders follow from an object's
 * Update, and the last test then sends them through a collision pass so that the hits come back
 * into Lua.
 */
#include <string>

#include "game/collision/Box2DCollider.h"
#include "game/global/ResourceManager.h"
#include "game/object/Enemy.h"
#include "game/object/Player.h"
#include "sprites/FigureFixture.h"
#include "support/ScriptInterfaceFixture.h"

namespace {

using namespace FigureTest;
using Game::Global::C_ResourceManager;
using Game::Global::g_resource_manager;
using Vector3 = Game::Object::C_Object::Vector3;

// A figure, a player and an enemy, their handles as the globals f, p and e,
// a plain object as o, and the figure data registered as "figure" with a
// second animation "long" of five frames.
class SpriteStudioFunctionsTest : public ScriptInterfaceFixture {
protected:
    // The base set-up comes first, then the resource manager, since the figure data is inserted
    // into the manager's table.
    void SetUp() override {
        ScriptInterfaceFixture::SetUp();
        g_resource_manager = Orvin::Memory::NewInPool<C_ResourceManager>();
        // One attack part (part0) and one defense part (part1); TerrainBoxesAndDetectionSettings
        // reads them back as "part0:a part1:d". The second animation starts as a copy of the first
        // and has to join the pack before the description is read into a chunk.
        SS::S_SSDataDesc desc = FigureDesc({1, 2});
        SS::S_AnimationDesc longer = SpriteStudioTest::Anim(desc);
        longer.m_name = "long";
        longer.m_frames = SS::PlainFrames(5, 2);
        longer.m_user_data.clear();
        desc.m_packs[0].m_animations.push_back(longer);
        g_resource_manager->m_ss_data_table.Insert(Orvin::String("figure"), SpriteStudioTest::Read(desc));
        m_figure = Game::Object::MakeSpriteStudioDrawObject();
        m_player = Game::Object::MakePlayer();
        m_enemy = Game::Object::MakeEnemy();
        m_plain = MakeTestObject();
        SetHandle("f", m_figure->GetHandle());
        SetHandle("p", m_player->GetHandle());
        SetHandle("e", m_enemy->GetHandle());
        SetHandle("o", m_plain->GetHandle());
    }
    // The objects are released here because fixture members would otherwise live until the
    // destructor, after the manager and the base fixture have been taken down.
    void TearDown() override {
        m_figure.Reset();
        m_player.Reset();
        m_enemy.Reset();
        m_plain.Reset();
        // The manager was made with NewInPool, so it is given back through the engine's deleter
        // and not with a plain delete. Clearing the global afterwards keeps the next test from
        // seeing a dangling pointer.
        Orvin::Utility::S_DefaultDeleter<C_ResourceManager>()(g_resource_manager);
        g_resource_manager = nullptr;
        ScriptInterfaceFixture::TearDown();
    }
    // Gives the four corners as "x,y" texts in the order upper left, upper right, lower left,
    // lower right. The expression is passed to a function called on the spot, so it is evaluated
    // once for all corners. The Lua function V2 must already be defined by the test, or the chunk
    // fails.
    static std::string Quadrangle(const std::string& expression) {
        return Value("(function(q) return V2(q.m_upper_left) .. ' ' .. V2(q.m_upper_right) .. ' ' .. "
                     "V2(q.m_lower_left) .. ' ' .. V2(q.m_lower_right) end)(" + expression + ")");
    }

    // These references keep the objects alive for the test; the scripts know them only by their
    // handle numbers.
    Orvin::Utility::C_SharedPtr<Game::Object::C_SpriteStudioDrawObject> m_figure;
    Orvin::Utility::C_SharedPtr<Game::Object::C_Player> m_player;
    Orvin::Utility::C_SharedPtr<Game::Object::C_Enemy> m_enemy;
    TestObjectPtr m_plain;
};

TEST_F(SpriteStudioFunctionsTest, WithoutDataOrWithAnotherObjectTheResultsAreNeutral) {
    // Quadrangle depends on this global, so it is defined before the loop.
    ASSERT_EQ(Run("function V2(v) return v.m_x .. ',' .. v.m_y end"), "");
    // The figure has no data yet; o is no SpriteStudio object; 0 names none.
    for (const char* h : {"f", "o", "0"}) {
        SCOPED_TRACE(h);
        // A new animation player counts as playing even before it has data, so f answers true
        // where the other two handles answer false.
        const std::string is_figure = std::string(h) == "f" ? "true" : "false";
        EXPECT_EQ(Value(std::string("SpriteStudioPlayerIsPlaying(") + h + ")"), is_figure);
        EXPECT_EQ(Value(std::string("SpriteStudioPlayerGetFrameCount(") + h + ")"), "0");
        EXPECT_EQ(Value(std::string("SpriteStudioPlayerGetCurrentFrame(") + h + ")"), "0");
        EXPECT_EQ(Quadrangle(std::string("SpriteStudioPlayerGetQuadrangleOfCollisionData(") + h + ", 'part0')"),
                  "0,0 0,0 0,0 0,0");
        EXPECT_EQ(Value(std::string("(function(t) return V(t.m_position) .. ' ' .. V(t.m_rotation) .. ' ' .. "
                                    "V2(t.m_scale) end)(SpriteStudioPlayerGetPartTransformData(") +
                            h + ", 'part0'))"),
                  "0,0,0 0,0,0 0,0");
        // Setters have no result to compare, so the check is that the whole chunk runs without a
        // Lua error. The nil takes the place of the data name and must be accepted as well.
        ASSERT_EQ(Run(std::string("SpriteStudioPlayerSetAnimation(") + h + ", 'long') SpriteStudioPlayerPlay(" + h +
                      ") SpriteStudioPlayerSetCurrentFrame(" + h + ", 3) SpriteStudioDrawObjectSetSSDataChunk(" + h +
                      ", nil)"),
                  "");
    }
    // After the loop f has been given an animation name and a nil data name, and neither may have
    // attached data. The update that follows must cope with that and build no colliders.
    EXPECT_FALSE(m_figure->m_animation_player.m_ss_data);
    m_figure->Update();
    EXPECT_TRUE(m_figure->m_colliders.empty());
}

TEST_F(SpriteStudioFunctionsTest, ThePlayerFunctionsReachTheFiguresAnimation) {
    ASSERT_EQ(Run("SpriteStudioDrawObjectSetSSDataChunk(f, 'figure')"), "");
    // A reference to the figure's own animation player, so the expectations below see what the
    // scripts changed and not a copy.
    auto& player = m_figure->m_animation_player;
    ASSERT_TRUE(player.m_ss_data);
    EXPECT_EQ(Value("SpriteStudioPlayerGetFrameCount(f)"), "2");
    // Another animation of the pack: its own frame count at once.
    ASSERT_EQ(Run("SpriteStudioPlayerSetAnimation(f, 'long')"), "");
    EXPECT_EQ(Value("SpriteStudioPlayerGetFrameCount(f)"), "5");
    // An unknown name keeps the data.
    ASSERT_EQ(Run("SpriteStudioDrawObjectSetSSDataChunk(f, 'missing')"), "");
    EXPECT_TRUE(player.m_ss_data);

    // 4294967295 is the largest 32-bit unsigned value; it has to arrive unchanged, which a detour
    // through a signed 32-bit integer would not allow. Frame 3 is valid because "long" is now
    // selected, with frames 0 to 4; the first animation has only two.
    ASSERT_EQ(Run("SpriteStudioPlayerPause(f) SpriteStudioPlayerSetLoop(f, true) "
                  "SpriteStudioPlayerSetLoopStartFrame(f, 4294967295) SpriteStudioPlayerHide(f) "
                  "SpriteStudioPlayerSetReverseDrawingX(f, true) SpriteStudioPlayerSetFps(f, 30) "
                  "SpriteStudioPlayerSetCurrentFrame(f, 3)"),
              "");
    EXPECT_EQ(Value("SpriteStudioPlayerIsPlaying(f)"), "false");
    EXPECT_EQ(Value("SpriteStudioPlayerIsLoop(f)"), "true");
    EXPECT_EQ(Value("SpriteStudioPlayerIsShowing(f)"), "false");
    EXPECT_EQ(Value("SpriteStudioPlayerGetCurrentFrame(f)"), "3");
    EXPECT_EQ(player.m_loop_start_frame, 4294967295u);
    EXPECT_TRUE(player.m_reverse_x);
    // Only X has been mirrored so far, so this shows that the two axes are set independently.
    EXPECT_FALSE(player.m_reverse_y);
    EXPECT_EQ(player.m_fps, 30u);
    ASSERT_EQ(Run("SpriteStudioPlayerShow(f) SpriteStudioPlayerPlay(f) SpriteStudioPlayerSetReverseDrawingY(f, true)"),
              "");
    EXPECT_EQ(Value("SpriteStudioPlayerIsShowing(f)"), "true");
    EXPECT_EQ(Value("SpriteStudioPlayerIsPlaying(f)"), "true");
    EXPECT_TRUE(player.m_reverse_y);
    // Stopping also rewinds: the frame was 3 and reads 0 afterwards, while pausing let it stand at
    // 3.
    ASSERT_EQ(Run("SpriteStudioPlayerStop(f)"), "");
    EXPECT_EQ(Value("SpriteStudioPlayerIsPlaying(f)"), "false");
    EXPECT_EQ(Value("SpriteStudioPlayerGetCurrentFrame(f)"), "0");
    // A number is not taken for a boolean, so 1 in place of true finds no overload. rfind with
    // start position 0 returns 0 only if the message begins with this text.
    EXPECT_EQ(Run("SpriteStudioPlayerSetLoop(f, 1)").rfind("No matching overload found, candidates:\n", 0), 0u);

    // The collision part where the figure stands, corners as (x, y).
    ASSERT_EQ(Run("SpriteStudioPlayerSetReverseDrawingX(f, false) SpriteStudioPlayerSetReverseDrawingY(f, false) "
                  "SpriteStudioPlayerSetAnimation(f, 'anim') SetLocalPosition(f, Vector3(100, 50, 0))"),
              "");
    m_figure->Update();
    Orvin::SpriteStudio::S_PartQuadrangle expected;
    player.GetQuadrangleOfCollisionData(expected, "part1");
    ASSERT_EQ(Run("function V2(v) return v.m_x .. ',' .. v.m_y end"), "");
    // Both sides must be printed by Lua to compare as text. std::to_string writes 130 as
    // "130.000000", and sending that through Value turns it into the "130" that a script prints.
    const auto text = [](const Orvin::Math::S_Vector3<float>& c) {
        return Value(std::to_string(c.m_x)) + "," + Value(std::to_string(c.m_y));
    };
    EXPECT_EQ(Quadrangle("SpriteStudioPlayerGetQuadrangleOfCollisionData(f, 'part1')"),
              text(expected.m_upper_left) + " " + text(expected.m_upper_right) + " " + text(expected.m_lower_left) +
                  " " + text(expected.m_lower_right));
    // The object stands at x = 100 and part1 lies 30 to the right of its origin, giving 130. This
    // holds only because the mirroring was switched off above.
    EXPECT_EQ(Value("SpriteStudioPlayerGetPartTransformData(f, 'part1').m_position.m_x"), "130");
}

TEST_F(SpriteStudioFunctionsTest, TerrainBoxesAndDetectionSettings) {
    // The player's own box, given from a script; the third number is required.
    ASSERT_EQ(Run("SpriteStudioDrawObjectAddTerrainCollider(e, 6, 0, Vector2(-30, 0), Vector2(30, 140))"), "");
    // The assertion comes before the element access, since an empty list would make the next line
    // read past its end. The casts are unchecked and rely on both terrain colliders being boxes.
    ASSERT_EQ(m_enemy->m_terrain_colliders.size(), 1u);
    const auto& box = static_cast<const Game::Collision::C_Box2DCollider&>(*m_enemy->m_terrain_colliders[0]);
    const auto& own = static_cast<const Game::Collision::C_Box2DCollider&>(*m_player->m_terrain_colliders[0]);
    // The box is compared with the one the player gets when it is made, so a script can give an
    // enemy the same body: mask 6, from (-30, 0) to (30, 140).
    EXPECT_EQ(box.m_hit_mask, own.m_hit_mask);
    EXPECT_EQ(box.m_kind, own.m_kind);
    EXPECT_EQ(box.m_name, own.m_name);
    EXPECT_EQ(box.m_callback, nullptr);
    EXPECT_EQ(box.m_rect.m_min_x, own.m_rect.m_min_x);
    EXPECT_EQ(box.m_rect.m_min_y, own.m_rect.m_min_y);
    EXPECT_EQ(box.m_rect.m_max_x, own.m_rect.m_max_x);
    EXPECT_EQ(box.m_rect.m_max_y, own.m_rect.m_max_y);
    EXPECT_EQ(Run("SpriteStudioDrawObjectAddTerrainCollider(e, 6, Vector2(-30, 0), Vector2(30, 140))")
                  .rfind("No matching overload found, candidates:\n", 0),
              0u);
    // Not on an object of another class.
    ASSERT_EQ(Run("SpriteStudioDrawObjectAddTerrainCollider(o, 6, 0, Vector2(0, 0), Vector2(1, 1))"), "");
    EXPECT_TRUE(m_plain->m_terrain_colliders.empty());

    // Removal works on any game object.
    m_plain->m_terrain_colliders.push_back(Game::Collision::MakeBox2DCollider(m_plain.Get()));
    // The box on o was pushed from C++ because the script function for adding one ignores that
    // object. The player needs no preparation, as it already has its own box.
    ASSERT_EQ(Run("SpriteStudioDrawObjectRemoveAllTerrainColliders(o) SpriteStudioDrawObjectRemoveAllTerrainColliders(p)"),
              "");
    EXPECT_TRUE(m_plain->m_terrain_colliders.empty());
    EXPECT_TRUE(m_player->m_terrain_colliders.empty());

    // The detection settings reach the colliders built after the next update.
    ASSERT_EQ(Run("SpriteStudioDrawObjectSetSSDataChunk(e, 'figure') SpriteStudioPlayerPause(e) "
                  "SpriteStudioDrawObjectSetAttackDetectionData(e, 1, 'EnemyHits') "
                  "SpriteStudioDrawObjectSetDefenseDetectionData(e, 5, nil)"),
              "");
    // The setters only store masks and names; this update builds the colliders from them. The
    // animation is paused, so it stays on frame 0, where both collision parts exist.
    m_enemy->Update();
    ASSERT_EQ(ColliderNames(*m_enemy), "part0:a part1:d");
    // Attack colliders come first in the list, so index 0 carries mask 1 and the attack callback,
    // and index 1 carries mask 5. The nil name given for defense is stored as an empty string.
    EXPECT_EQ(m_enemy->m_colliders[0]->m_hit_mask, 1u);
    EXPECT_EQ(m_enemy->m_colliders[0]->m_callback_name, "EnemyHits");
    EXPECT_EQ(m_enemy->m_colliders[1]->m_hit_mask, 5u);
    EXPECT_TRUE(m_enemy->m_colliders[1]->m_callback_name.empty());
}

TEST_F(SpriteStudioFunctionsTest, EnemyAndPlayerNumbers) {
    // Run in order, each on what the ones before left.
    struct S_Case {
        // Run as a script of its own; it must finish without an error before the expression is
        // read.
        const char* chunk;
        const char* expression;
        const char* expected;
    };
    // The enemy's life is capped at its maximum, 4000 becoming 1000, but has no lower bound at 0.
    // The player already stands at 3000 when 4000 is tried, so the step from 2999 to 3000 is the
    // one that shows a value equal to the maximum being turned down. A direction is reduced to its
    // sign, with 0 counted as positive: -7 gives -1, 9 and 0 give 1.
    const S_Case cases[] = {
        {"EnemySetLife(e, 4000)", "EnemyGetLife(e)", "1000"},
        {"EnemySetLife(e, -3)", "EnemyGetLife(e)", "-3"},
        // The maximum does not cut the life.
        {"EnemySetLife(e, 700) EnemySetMaxLife(e, 500)", "EnemyGetLife(e) .. '/' .. EnemyGetMaxLife(e)", "700/500"},
        {"PlayerSetLife(p, 4000)", "PlayerGetLife(p)", "3000"},
        {"PlayerSetLife(p, 3000) PlayerSetLife(p, 2999)", "PlayerGetLife(p)", "2999"},
        {"PlayerSetLife(p, 2999) PlayerSetLife(p, 3000)", "PlayerGetLife(p)", "2999"},  // the maximum is refused
        {"PlayerSetLife(p, -10)", "PlayerGetLife(p)", "-10"},
        {"PlayerSetMaxLife(p, 10)", "PlayerGetLife(p) .. '/' .. PlayerGetMaxLife(p)", "-10/10"},
        {"EnemySetDirection(e, 0)", "EnemyGetDirection(e)", "1"},
        {"EnemySetDirection(e, -7)", "EnemyGetDirection(e)", "-1"},
        {"EnemySetDirection(e, 9)", "EnemyGetDirection(e)", "1"},
        {"EnemySetHitPlayerAttackState(e, PlayerState.STATE_ASSULT)", "EnemyGetHitPlayerAttackState(e)", "21"},
        {"EnemySetHitStopCount(e, 4) EnemySetHitComboCount(e, 12)",
         "EnemyGetHitStopCount(e) .. ' ' .. EnemyGetHitComboCount(e)", "4 12"},
        {"EnemySetScore(e, 250) EnemyEnableDefenseDetection(e, false)",
         "EnemyGetScore(e) .. ' ' .. tostring(EnemyIsDefenseDetection(e))", "250 false"},
        {"EnemySetTempDamageExternalInfulence(e, Vector3(1, 2, 3))", "V(EnemyGetTempDamageExternalInfulence(e))",
         "1,2,3"},
        {"PlayerSetDamageExternalInfulence(p, Vector3(-4, 5, 0))", "V(PlayerGetDamageExternalInfulence(p))",
         "-4,5,0"},
        // Each class's functions refuse the other's handle.
        {"EnemySetLife(p, 1) PlayerSetLife(e, 1)",
         "EnemyGetLife(p) .. ' ' .. PlayerGetLife(e) .. ' ' .. tostring(EnemyIsDefenseDetection(p)) .. ' ' .. "
         "V(PlayerGetDamageExternalInfulence(e)) .. ' ' .. EnemyGetDirection(o)",
         "0 0 false 0,0,0 0"},
    };
    for (const S_Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        // An assertion, because later rows build on the state this chunk leaves; the trace names
        // the row that broke.
        ASSERT_EQ(Run(c.chunk), "");
        EXPECT_EQ(Value(c.expression), c.expected);
    }
}

TEST_F(SpriteStudioFunctionsTest, HitCallsReachTheScriptsAndTheirFailuresTheCaller) {
    // Each callback appends one entry to the Lua table trace, so the index of an entry and the
    // value of Count show exactly how many calls got through.
    ASSERT_EQ(Run("function CallPlayerDefenseDetectionCallback(h, a, n, b)\n"
                  "  trace[#trace + 1] = h .. ' ' .. a .. ' ' .. n .. ' ' .. b end\n"
                  "function EnemyGuard(h, a, n, b) trace[#trace + 1] = 'guard ' .. h .. ' ' .. a .. ' ' .. n .. ' ' .. b end\n"
                  "function Broken() error('broken guard') end\n"
                  "function Count() return #trace end"),
              "");
    // The player's function always goes to one global callback with a fixed name and hands its
    // four arguments on in order. The handles 7 and 9 are passed through as plain numbers.
    ASSERT_EQ(Run("CallPlayerDefenseDetection(7, 'a', 9, 'b')"), "");
    EXPECT_EQ(Value("trace[1]"), "7 a 9 b");

    // The enemy's function looks up the callback name stored on that enemy, so the name has to be
    // set before the call.
    ASSERT_EQ(Run("EnemySetDefenseDetectionCallbackName(e, 'EnemyGuard') CallEnemyDefenseDetection(e, 'x', 3, 'y')"),
              "");
    EXPECT_EQ(Value("trace[2]"), "guard " + Value("e") + " x 3 y");
    // Another class's handle calls nothing; the attack name is never set.
    ASSERT_EQ(Run("CallEnemyDefenseDetection(p, 'x', 3, 'y') CallEnemyAttackDetection(e, 'x', 3, 'y')"), "");
    EXPECT_EQ(Value("Count()"), "2");

    // A failing callback or a missing function stops the calling script with
    // the Lua error itself.
    ASSERT_EQ(Run("EnemySetDefenseDetectionCallbackName(e, 'Broken')"), "");
    // The error must leave the calling chunk, so 'after' is never appended. The text is searched
    // for and not compared whole, because Lua puts the position of the error in front of it.
    const std::string broken = Run("CallEnemyDefenseDetection(e, 'x', 3, 'y') trace[#trace + 1] = 'after'");
    EXPECT_NE(broken.find("broken guard"), std::string::npos) << broken;
    ASSERT_EQ(Run("CallPlayerDefenseDetectionCallback = nil"), "");
    EXPECT_NE(Run("CallPlayerDefenseDetection(7, 'a', 9, 'b')"), "");
    // Still the two entries from the successful calls: neither failing chunk added one.
    EXPECT_EQ(Value("Count()"), "2");
    // Caught where the game calls the script, the error ends only that call.
    ASSERT_EQ(Run("function Guarded(h) CallPlayerDefenseDetection(h, 'a', 1, 'b') trace[#trace + 1] = 'late' end"), "");
    // Here C++ makes the outer call. The failure comes back as false, and 'late' is missing from
    // the trace because Guarded was cut short.
    EXPECT_FALSE(Game::State::CallLuaFunction(L(), "Guarded", 5u));
    EXPECT_EQ(Value("Count()"), "2");
    // A failed call must leave neither its error message nor its arguments on the Lua stack, or
    // they would pile up call by call.
    EXPECT_EQ(lua_gettop(L()), 0);
    // Globals guarded by a raising __index: the look-up of the missing callback
    // fails the call like any other error of the called script.
    const std::string guarded = Run("setmetatable(_G, {__index = function(_, k) error('no global ' .. k) end})\n"
                                    "local ok, message = pcall(CallPlayerDefenseDetection, 7, 'a', 9, 'b')\n"
                                    "setmetatable(_G, nil)\n"
                                    "if ok then error('the call went through') end\n"
                                    "last_message = message");
    EXPECT_EQ(guarded, "");
    EXPECT_NE(Value("last_message").find("no global CallPlayerDefenseDetectionCallback"), std::string::npos)
        << Value("last_message");
    EXPECT_EQ(lua_gettop(L()), 0);
}

// The game's own flow: the player's attack callback hands the hit to the
// enemy's defense function, which the enemy script chose; both figures are set
// up from Lua and meet in a real collision pass.
TEST_F(SpriteStudioFunctionsTest, AScriptedPlayerAndEnemyHitEachOtherThroughTheirFigures) {
    // The player's callback receives its own side first and swaps the pairs when it calls the
    // enemy, so EnemyDamage also sees its own side first. An enemy is made with type NONE and
    // needs its type set for the player's attack mask to select it. Gravity is off to keep the
    // player in place, and pausing holds both figures on frame 0.
    ASSERT_EQ(Run("function PlayerAttackDetectionCallback(h, name, other, other_name)\n"
                  "  CallEnemyDefenseDetection(other, other_name, h, name) end\n"
                  "function EnemyDamage(h, name, other, other_name)\n"
                  "  trace[#trace + 1] = name .. ' hit by ' .. other_name\n"
                  "  EnemySetLife(h, EnemyGetLife(h) - 100) end\n"
                  "SetType(e, ObjectType.ENEMY)\n"
                  "EnemySetDefenseDetectionCallbackName(e, 'EnemyDamage')\n"
                  "for _, h in ipairs({p, e}) do\n"
                  "  SpriteStudioDrawObjectSetSSDataChunk(h, 'figure') SpriteStudioPlayerPause(h) end\n"
                  "SetGravityEffect(p, false)\n"
                  "SetLocalPosition(p, Vector3(0, 0, 0)) SetLocalPosition(e, Vector3(-30, 0, 0))"),
              "");
    // Both updates must follow the positioning and precede the pass, which works on the colliders
    // they build. With the enemy at x = -30, its part1, 30 to the right, comes to lie at the
    // player's origin.
    m_player->Update();
    m_enemy->Update();
    CollisionPass({m_player, m_enemy});
    // The player's attack part0 lies on the enemy's defense part1; the enemy's
    // attack part has the default mask and the player's defense none.
    EXPECT_EQ(Value("table.concat(trace, ';')"), "part1 hit by part0");
    // One hit takes 100 from the initial 1000; a second report of the same contact would leave
    // 800.
    EXPECT_EQ(m_enemy->m_life, 900);
}

}  // namespace
