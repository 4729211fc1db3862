#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <stdexcept>
#include <string>

#include "script/Binding.h"
#include "support/LuaStateFixture.h"

namespace {

enum eSample : int { SAMPLE_ZERO = 0 };

const char* g_received = nullptr;
int TakeText(const char* text) {
    g_received = text;
    return static_cast<int>(std::string(text).size());
}
unsigned int EchoHandle(unsigned int handle) { return handle; }
int EchoInteger(int value) { return value; }
int EchoEnumeration(eSample value) { return static_cast<int>(value); }
bool Negate(bool value) { return !value; }
int Throw(int kind) {
    if (kind == 0) throw std::length_error("vector too long");
    throw 7;
}
const char* NoText() { return nullptr; }

class BindingRulesTest : public LuaStateFixture {
protected:
    void SetUp() override {
        LuaStateFixture::SetUp();
        using Game::Script::Def;
        luabind::module(L)[Def<&TakeText>("TakeText"), Def<&EchoHandle>("EchoHandle"),
                           Def<&EchoInteger>("EchoInteger"), Def<&EchoEnumeration>("EchoEnumeration"),
                           Def<&Negate>("Negate"), Def<&Throw>("Throw"), Def<&NoText>("NoText")];
    }
    static bool IsNoMatch(const std::string& error) {
        return error.rfind("No matching overload found, candidates:\n", 0) == 0;
    }
};

TEST_F(BindingRulesTest, NilForATextArrivesAsTheEmptyString) {
    g_received = nullptr;
    EXPECT_EQ(Number("TakeText(nil)"), 0);
    ASSERT_NE(g_received, nullptr);
    EXPECT_STREQ(g_received, "");
    EXPECT_EQ(Number("TakeText('four')"), 4);
    EXPECT_TRUE(IsNoMatch(Run("TakeText(4)")));
    // No text back is nil.
    EXPECT_EQ(Text("type(NoText())"), "nil");
}

TEST_F(BindingRulesTest, EachParameterTypeTakesOnlyItsOwnValues) {
    const struct {
        const char* chunk;
        bool matches;
    } cases[] = {
        {"EchoInteger(3)", true},        {"EchoInteger('3')", false},      {"EchoInteger(true)", false},
        {"EchoInteger(nil)", false},     {"Negate(false)", true},          {"Negate(1)", false},
        {"Negate(0)", false},            {"Negate(nil)", false},           {"EchoEnumeration(2)", true},
        {"EchoEnumeration('2')", true},  {"EchoEnumeration('two')", false}, {"EchoInteger(1, 2)", false},
        {"EchoHandle()", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Run(c.chunk).empty(), c.matches) << c.chunk;
    EXPECT_TRUE(IsNoMatch(Run("Negate(1)")));
    EXPECT_EQ(Number("EchoInteger(-2.9)"), -2);
    EXPECT_EQ(Number("EchoEnumeration('3.7')"), 3);
}

TEST_F(BindingRulesTest, HandlesAboveTwoToTheThirtyOneRoundTrip) {
    EXPECT_EQ(Number("EchoHandle(2147483648)"), 2147483648.0);
    EXPECT_EQ(Number("EchoHandle(4294967295)"), 4294967295.0);
    EXPECT_TRUE(Boolean("EchoHandle(3000000001) == 3000000001"));
}

TEST_F(BindingRulesTest, AnExceptionInABoundFunctionIsALuaErrorOfTheCaller) {
    const std::string length = Run("Throw(0)");
    EXPECT_NE(length.find("vector too long"), std::string::npos) << length;
    EXPECT_NE(Run("Throw(1)"), "");
    // The script can catch it and goes on.
    EXPECT_EQ(Text("select(2, pcall(Throw, 0)):match('too long')"), "too long");
    EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
