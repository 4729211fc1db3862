/*
 * Checks the value classes and enumerations that RegisterLuaInterface gives to scripts. Most tests
 * build a value in a Lua expression and compare it, as text or number, with a table of expected
 * results. Small C++ functions bound for one test take vectors by reference and by value and
 * return copies, to show that both ways of passing work. Chunks run through Run, which gives an
 * empty string on success and the error text otherwise; globals set by one chunk stay readable by
 * later expressions in the same test.
 */
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "script/RegistrationBlock.h"
#include "support/LuaStateFixture.h"

namespace {

using Orvin::Math::S_Vector2;
using Orvin::Math::S_Vector3;
using Orvin::Math::S_Vector4;

// The sums weigh each member by a power of ten, so a swapped or lost member changes the result:
// (3, 4) gives 3 + 40 = 43.
float SumOf2(const S_Vector2<float>& v) { return v.m_x + 10 * v.m_y; }
// Takes its vector by value while the other two sums take a reference, so both kinds of parameter
// are bound.
float SumOf3(S_Vector3<float> v) { return v.m_x + 10 * v.m_y + 100 * v.m_z; }
float SumOf4(const S_Vector4<float>& v) { return v.m_x + 10 * v.m_y + 100 * v.m_z + 1000 * v.m_w; }
S_Vector2<float> Copy2(const S_Vector2<float>& v) { return v; }
S_Vector3<float> Copy3(const S_Vector3<float>& v) { return v; }
// Takes its argument by value, unlike the other copies; all three return a new vector for Lua to
// own.
S_Vector4<float> Copy4(S_Vector4<float> v) { return v; }

class ValueClassTest : public LuaStateFixture {
protected:
    void SetUp() override {
        LuaStateFixture::SetUp();
        Game::Script::RegisterLuaInterface(L);
    }
};

TEST_F(ValueClassTest, ConstructorsFillTheMembersAsTheirFormsSay) {
    // With fewer numbers than members, a single number fills every member, and otherwise the last
    // number goes to the last member while the first also fills the gap: Vector4(1, 2, 3) becomes
    // 1 1 2 3.
    const struct {
        const char* expression;
        const char* members;
    } cases[] = {
        {"Vector2()", "0 0"},
        {"Vector2(3)", "3 3"},
        {"Vector2(3, 4)", "3 4"},
        {"Vector3()", "0 0 0"},
        {"Vector3(7)", "7 7 7"},
        {"Vector3(2, 5)", "2 2 5"},
        {"Vector3(1, 2, 3)", "1 2 3"},
        {"Vector4()", "0 0 0 0"},
        {"Vector4(9)", "9 9 9 9"},
        {"Vector4(1, 2)", "1 1 1 2"},
        {"Vector4(1, 2, 3)", "1 1 2 3"},
        {"Vector4(1, 2, 3, 4)", "1 2 3 4"},
        {"Vector2(-1.5, 0.25)", "-1.5 0.25"},
    };
    // A member the class does not have reads as nil, which ends the list, so one function serves
    // vectors of two, three and four members.
    ASSERT_EQ(Run("function Members(v)\n"
                  "  local t = { v.m_x, v.m_y, v.m_z, v.m_w }\n"
                  "  return table.concat(t, ' ')\n"
                  "end"),
              "");
    for (const auto& c : cases) EXPECT_EQ(Text(std::string("Members(") + c.expression + ")"), c.members) << c.expression;
}

// A vector made by a constructor and one that a bound function returned are
// the same to every later use: as an argument by reference or by value, read
// and written, of their own class only.
TEST_F(ValueClassTest, MadeAndReturnedVectorsServeAlike) {
    luabind::module(L)[luabind::def("SumOf2", &SumOf2), luabind::def("SumOf3", &SumOf3),
                       luabind::def("SumOf4", &SumOf4), luabind::def("Copy2", &Copy2), luabind::def("Copy3", &Copy3),
                       luabind::def("Copy4", &Copy4)];
    // The values follow from the constructor forms: Vector4(1, 2) is 1 1 1 2, so its sum is 1 + 10
    // + 100 + 2000 = 2111.
    const struct {
        const char* sum;
        const char* vector;
        double value;
    } cases[] = {
        {"SumOf2", "Vector2()", 0},           {"SumOf2", "Vector2(3)", 33},          {"SumOf2", "Vector2(3, 4)", 43},
        {"SumOf3", "Vector3()", 0},           {"SumOf3", "Vector3(7)", 777},         {"SumOf3", "Vector3(2, 5)", 522},
        {"SumOf3", "Vector3(1, 2, 3)", 321},  {"SumOf4", "Vector4()", 0},            {"SumOf4", "Vector4(9)", 9999},
        {"SumOf4", "Vector4(1, 2)", 2111},    {"SumOf4", "Vector4(1, 2, 3)", 3211},  {"SumOf4", "Vector4(1, 2, 3, 4)", 4321},
    };
    for (const auto& c : cases) {
        const std::string made = c.vector;
        // Character 5 of the sum's name is its digit, so SumOf3 with Vector3(7) leads to
        // Copy3(Vector3(7)).
        const std::string copy = std::string("Copy") + c.sum[5] + "(" + made + ")";
        for (const std::string& vector : {made, copy}) {
            EXPECT_EQ(Number(std::string(c.sum) + "(" + vector + ")"), c.value) << vector;
            // m_x has weight 1, so adding 5 to it must raise the sum by exactly 5, for example
            // from 43 to 48.
            ASSERT_EQ(Run("v = " + vector + "\nv.m_x = v.m_x + 5"), "") << vector;
            EXPECT_EQ(Number(std::string(c.sum) + "(v)"), c.value + 5) << vector;
            // Picks a sum for another class: SumOf3 for a Vector2, SumOf2 for the larger vectors.
            // Passing v there must fail to match instead of being converted.
            const char* other = c.sum[5] == '2' ? "SumOf3" : "SumOf2";
            EXPECT_EQ(Run(std::string("return ") + other + "(v)").rfind("No matching overload found, candidates:\n", 0), 0u)
                << other << " of " << vector;
        }
    }
    // Made in numbers and dropped again, each instance is given back once.
    ASSERT_EQ(Run("for i = 1, 5000 do local a, b = Vector3(i), Copy3(Vector3(i, 1)) end\ncollectgarbage()"), "");
}

TEST_F(ValueClassTest, ArgumentListsNoConstructorTakesDoNotMatch) {
    // Strings are not turned into numbers, nor numbers or booleans into something else, and a
    // surplus argument is not dropped. The last case shows that a vector cannot be constructed
    // from another vector.
    for (const char* chunk : {"Vector2('1', 2)", "Vector4(1, 2, 3, 4, 5)", "Vector3(true)", "Quadrangle(1)",
                              "PartTransformData(0)", "RankingData(1, 2, 3, 4, 5)", "String(1)", "String('abc', '2')", "Vector2(Vector2())"}) {
        // rfind with position 0 can only match at the very start, so the error has to begin with
        // this text.
        EXPECT_EQ(Run(chunk).rfind("No matching overload found, candidates:\n", 0), 0u) << chunk;
    }
}

TEST_F(ValueClassTest, MembersAreReadAndWrittenByName) {
    // v, p, q and r are globals because the checks below read them in separate expressions. s and
    // corner are local names for members, so writing through them has to change p and q
    // themselves.
    ASSERT_EQ(Run("v = Vector3(1, 2, 3)\n"
                  "v.m_y = 20\n"
                  "p = PartTransformData()\n"
                  "p.m_position.m_x = 4\n"
                  "local s = p.m_scale\n"
                  "s.m_y = 6\n"
                  "p.m_rotation = Vector3(90)\n"
                  "q = Quadrangle()\n"
                  "local corner = q.m_lower_right\n"
                  "corner.m_y = 7\n"
                  "q.m_upper_left = Vector2(1, 2)\n"
                  "r = RankingData()\n"
                  "r.m_remaing_time = -12\n"),
              "");
    EXPECT_EQ(Number("v.m_y"), 20);
    EXPECT_EQ(Number("p.m_position.m_x"), 4);
    // A member of a class type is read as a reference into its holder.
    EXPECT_EQ(Number("p.m_scale.m_y"), 6);
    EXPECT_EQ(Number("p.m_scale.m_x"), 0);  // zero, not one
    // Vector3(90) sets all three members, and the assignment copies the whole vector into p.
    EXPECT_EQ(Number("p.m_rotation.m_z"), 90);
    EXPECT_EQ(Number("q.m_lower_right.m_y"), 7);
    // Members that the chunk did not touch stay zero, including the m_x beside the m_y written
    // through corner.
    EXPECT_EQ(Number("q.m_lower_right.m_x + q.m_lower_left.m_y + q.m_upper_right.m_x"), 0);
    EXPECT_EQ(Number("q.m_upper_left.m_y"), 2);
    EXPECT_EQ(Number("r.m_remaing_time"), -12);
    EXPECT_EQ(Number("r.m_score + r.m_max_combo + r.m_max_combo_damge + r.m_player_life"), 0);
    // The holder outlives the last reference into it.
    ASSERT_EQ(Run("local corner = Quadrangle().m_upper_right\ncollectgarbage()\ncorner.m_x = 3\nkept = corner.m_x"), "");
    EXPECT_EQ(Number("kept"), 3);
    // No operators: a script cannot add two vectors.
    EXPECT_NE(Run("local w = Vector3(1) + Vector3(2)"), "");
}

TEST_F(ValueClassTest, StringKeepsAtMostItsTextAndTakesNilAsEmpty) {
    // The optional second argument limits the length. It is cut to the text's own length, a
    // negative one counts as zero, and a fraction is dropped, so 2.9 keeps two characters.
    const struct {
        const char* expression;
        const char* text;
        int length;
    } cases[] = {
        {"String()", "", 0},
        {"String('abcdef')", "abcdef", 6},
        {"String('abcdef', 3)", "abc", 3},
        {"String('abc', 100)", "abc", 3},  // never past the end of the text
        {"String('abc', 0)", "", 0},
        {"String('abc', -2)", "", 0},
        {"String('abc', 2.9)", "ab", 2},
        {"String(nil)", "", 0},
        {"String(nil, 5)", "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text(std::string(c.expression) + ":c_str()"), c.text) << c.expression;
        EXPECT_EQ(Number(std::string(c.expression) + ":length()"), c.length) << c.expression;
    }
    ASSERT_EQ(Run("s = String('abcdef', 3)\ns:clear()"), "");
    EXPECT_EQ(Number("s:length()"), 0);
}

TEST_F(ValueClassTest, EnumerationsHoldTheirValues) {
    // Names are looked up inside their enumeration, since the same name can differ between them:
    // ENEMY is 2 in ObjectType but 1 in CreateGameObjectType.
    const struct {
        const char* enumeration;
        const char* names;  // "NAME" takes the next number after the one before, "NAME=v" sets it
    } cases[] = {
        {"GameInput",
         "GAME_INPUT_UP=0 GAME_INPUT_DOWN GAME_INPUT_LEFT GAME_INPUT_RIGHT GAME_INPUT_ATTACK GAME_INPUT_EXTRA "
         "GAME_INPUT_SPECIAL GAME_INPUT_JUMP GAME_INPUT_ASSULT GAME_INPUT_DECIDE GAME_INPUT_CANCEL GAME_INPUT_PAUSE "
         "GAME_INPUT_KEY_MAX_SIZE"},
        {"PlayerState",
         "STATE_NEUTRAL=0 STATE_MOVE STATE_ATTACK_STAND_01 STATE_ATTACK_STAND_02 STATE_ATTACK_STAND_03 "
         "STATE_ATTACK_AIR_01 STATE_ATTACK_AIR_02 STATE_ATTACK_AIR_03 STATE_EXTRA_STAND STATE_EXTRA_UPPER "
         "STATE_EXTRA_AIR STATE_EXTRA_LOWER STATE_EXTRA_AIR_LOWER STATE_SPECIAL STATE_ATTACK_STAND_RETURN "
         "STATE_ATTACK_AIR_RETURN STATE_ATTACK_LOWER_RETURN STATE_JUMP_UP STATE_JUMP_UP_LOOP STATE_JUMP_DOWN "
         "STATE_JUMP_DOWN_LOOP STATE_ASSULT STATE_DAMAGE_STAND STATE_DAMAGE_AIR STATE_DAMAGE_AIR_LOOP "
         "STATE_DAMAGE_AIR_BOUND STATE_DAMAGE_AIR_BOUND_LOOP STATE_DAMAGE_AIR_PASSIVE STATE_DAMAGE_AIR_RETURN"},
        {"SpriteBlendMode", "BLEND_NORMAL=0 BLEND_ADD BLEND_SUBTRACT BLEND_MULTIPLE"},
        {"ObjectType", "NONE=0 PLAYER=1 ENEMY=2 OBSTACLE=4 ENEMY_OBJECT=8"},
        {"CreateGameObjectType",
         "PLAYER=0 ENEMY SPRITE_3D_OBJ SPRITE_2D_OBJ PARTICLE_SPRITE_3D_OBJ SPRITE_STUDIO_OBJ SCRIPT_OBJ"},
    };
    int total = 0;
    for (const auto& c : cases) {
        std::istringstream in(c.names);
        // Starts one below zero, so a first name without a number would get 0; the lists state it
        // outright.
        int value = -1;
        for (std::string name; in >> name; ++total) {
            const std::size_t equals = name.find('=');
            // After ENEMY=2, OBSTACLE=4 sets the value to 4 instead of counting on to 3.
            value = equals == std::string::npos ? value + 1 : std::stoi(name.substr(equals + 1));
            const std::string expression = std::string(c.enumeration) + "." + name.substr(0, equals);
            // The type is checked first, so a name that is not registered shows up as nil under
            // its own expression.
            EXPECT_EQ(Text("type(" + expression + ")"), "number") << expression;
            EXPECT_EQ(Number(expression), value) << expression;
        }
    }
    // Counts the names really read, 13 + 29 + 4 + 5 + 7, so an entry lost from the lists above
    // does not pass unnoticed.
    EXPECT_EQ(total, 58);
}

}  // namespace
