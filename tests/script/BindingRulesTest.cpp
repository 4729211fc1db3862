/*
 * Checks how values cross from Lua into bound C++ functions and back: which arguments match a
 * parameter, what a number turns into, and what happens when the function throws. Small echo
 * functions test the conversion rules on their own, using a table of numbers that fit no 32-bit
 * integer. A second fixture sends the same table through the game's script functions and compares
 * what objects, messages and settings received. Both tests share the expected columns, so a
 * changed conversion rule has to be changed in the table.
 */
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/memory/Allocator.h"
#include "game/input/GameInputConfig.h"
#include "game/object/SpriteDrawObject.h"
#include "game/scene/SceneManager.h"
#include "script/Binding.h"
#include "support/LuaStateFixture.h"
#include "support/PlainScene.h"
#include "support/ScriptInterfaceFixture.h"

namespace {

// The two enumerations differ in their underlying type, which decides the fallback for a number
// that does not fit: INT_MIN for the signed one, 2^31 for the unsigned one.
enum eSample : int { SAMPLE_ZERO = 0 };
enum eBits : std::uint32_t { BITS_NONE = 0 };

// Keeps the last pointer handed to TakeText, so a test can tell an empty string from a null
// pointer.
const char* g_received = nullptr;
int TakeText(const char* text) {
    g_received = text;
    // Building a std::string needs a non-null pointer, so this relies on nil having been turned
    // into an empty text on the way in.
    return static_cast<int>(std::string(text).size());
}
unsigned int EchoHandle(unsigned int handle) { return handle; }
int EchoInteger(int value) { return value; }
int EchoEnumeration(eSample value) { return static_cast<int>(value); }
unsigned int EchoBits(eBits value) { return value; }
bool Negate(bool value) { return !value; }
// Kind 0 throws a standard exception whose message can be looked for in the Lua error. Any other
// kind throws a plain int, which has no message to pass on.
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
        // No name is given to module, so the functions become Lua globals that the chunks can call
        // directly.
        luabind::module(L)[Def<&TakeText>("TakeText"), Def<&EchoHandle>("EchoHandle"),
                           Def<&EchoInteger>("EchoInteger"), Def<&EchoEnumeration>("EchoEnumeration"),
                           Def<&EchoBits>("EchoBits"),
                           Def<&Negate>("Negate"), Def<&Throw>("Throw"), Def<&NoText>("NoText")];
    }
    static bool IsNoMatch(const std::string& error) {
        // True only when the error starts with luabind's overload message, which separates a
        // refused argument from an error raised inside the function.
        return error.rfind("No matching overload found, candidates:\n", 0) == 0;
    }
};

TEST_F(BindingRulesTest, NilForATextArrivesAsTheEmptyString) {
    g_received = nullptr;
    EXPECT_EQ(Number("TakeText(nil)"), 0);
    ASSERT_NE(g_received, nullptr);
    EXPECT_STREQ(g_received, "");
    EXPECT_EQ(Number("TakeText('four')"), 4);
    // Lua would turn a number into a string by itself; the binding refuses it instead.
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
    // Run gives back the error text, so an empty result means the call was matched and ran.
    for (const auto& c : cases) EXPECT_EQ(Run(c.chunk).empty(), c.matches) << c.chunk;
    EXPECT_TRUE(IsNoMatch(Run("Negate(1)")));
    // Both conversions cut toward zero and do not round: -2.9 gives -2, and the text '3.7' gives
    // 3.
    EXPECT_EQ(Number("EchoInteger(-2.9)"), -2);
    EXPECT_EQ(Number("EchoEnumeration('3.7')"), 3);
}

// These values would turn negative if they passed through a signed int. A double holds every
// 32-bit integer exactly, so they must come back unchanged.
TEST_F(BindingRulesTest, HandlesAboveTwoToTheThirtyOneRoundTrip) {
    EXPECT_EQ(Number("EchoHandle(2147483648)"), 2147483648.0);
    EXPECT_EQ(Number("EchoHandle(4294967295)"), 4294967295.0);
    EXPECT_TRUE(Boolean("EchoHandle(3000000001) == 3000000001"));
}

// Numbers that no 32-bit integer holds, and the values each kind of parameter
// receives for them.
struct S_HostileNumber {
    // Kept as source text, so Lua itself computes the number, including 0/0 and the infinities.
    const char* m_lua;
    // For example 1e10 is 2 * 2^32 + 1410065408, so 1410065408 remains. 1e300 is a multiple of
    // 2^32 and gives 0, as NaN and the infinities do.
    double m_int;          // int: cut toward zero, modulo 2^32
    // For -1e10 the int is -1410065408, and adding 2^32 gives 2884901888.
    double m_unsigned;     // unsigned int: the same bits, unsigned
    // -2^31 fits and is INT_MIN itself, while 2^31 gives the same result because it does not fit.
    double m_enumeration;  // int-based enumeration: cut when it fits, INT_MIN otherwise
    // 4294967295 fits here though not in the signed enumeration, -1 does not fit, and -0.5 is cut
    // to 0, which does.
    double m_bits;         // unsigned enumeration: cut when it fits, 2^31 otherwise
};
constexpr double kIntMin = -2147483648.0;
constexpr double kBit31 = 2147483648.0;
const S_HostileNumber kHostileNumbers[] = {
    {"-1", -1, 4294967295.0, -1, kBit31},
    {"-0.5", 0, 0, 0, 0},
    {"2.7", 2, 2, 2, 2},
    {"-2.7", -2, 4294967294.0, -2, kBit31},
    {"2^31", kIntMin, kBit31, kIntMin, kBit31},
    {"2^32", 0, 0, kIntMin, kBit31},
    {"2^32 + 5", 5, 5, kIntMin, kBit31},
    {"4294967295", -1, 4294967295.0, kIntMin, 4294967295.0},
    {"-2^31", kIntMin, kBit31, kIntMin, kBit31},
    {"1e10", 1410065408.0, 1410065408.0, kIntMin, kBit31},
    {"-1e10", -1410065408.0, 2884901888.0, kIntMin, kBit31},
    {"1e300", 0, 0, kIntMin, kBit31},
    {"0/0", 0, 0, kIntMin, kBit31},
    {"math.huge", 0, 0, kIntMin, kBit31},
    {"-math.huge", 0, 0, kIntMin, kBit31},
};

TEST_F(BindingRulesTest, EveryNumberConvertsToADefinedIntegerOrEnumeration) {
    for (const S_HostileNumber& n : kHostileNumbers) {
        // The parentheses serve as the argument list when a function name is put in front.
        const std::string v = std::string("(") + n.m_lua + ")";
        EXPECT_EQ(Number("EchoInteger" + v), n.m_int) << n.m_lua;
        EXPECT_EQ(Number("EchoHandle" + v), n.m_unsigned) << n.m_lua;
        EXPECT_EQ(Number("EchoEnumeration" + v), n.m_enumeration) << n.m_lua;
        EXPECT_EQ(Number("EchoBits" + v), n.m_bits) << n.m_lua;
        // A numeric string reaches an enumeration by the same rule ("inf" and
        // "nan" are no numbers to Lua).
        if (Boolean("tonumber(tostring" + v + ")")) {
            EXPECT_EQ(Number("EchoBits(tostring" + v + ")"), n.m_bits) << n.m_lua;
        }
    }
}

TEST_F(BindingRulesTest, AnExceptionInABoundFunctionIsALuaErrorOfTheCaller) {
    const std::string length = Run("Throw(0)");
    EXPECT_NE(length.find("vector too long"), std::string::npos) << length;
    // An int carries no text, so the test asks only that some error arrives.
    EXPECT_NE(Run("Throw(1)"), "");
    // The script can catch it and goes on.
    EXPECT_EQ(Text("select(2, pcall(Throw, 0)):match('too long')"), "too long");
    // Neither the failed calls nor the caught one may leave values behind on the Lua stack.
    EXPECT_EQ(lua_gettop(L), 0);
}

// The interface's own functions given those numbers: each stores or sends the
// converted value, or refuses it as out of its range.
class HostileNumberTest : public ScriptInterfaceFixture {
protected:
    void SetUp() override {
        ScriptInterfaceFixture::SetUp();
        m_manager = Orvin::Memory::NewInPool<Game::Scene::C_SceneManager>();
        ASSERT_TRUE(m_manager->PushRootScene(Orvin::Memory::NewInPool<C_PlainDrawingScene>()));
        // The script functions find the scene through this global, and the objects they create
        // need a root scene to live in.
        Game::Scene::g_scene_manager_ptr = m_manager;
        m_object = MakeTestObject();
        m_camera = MakeTestObject();
        m_camera->m_id = "Camera";
        m_child = MakeTestObject();
        m_camera->AddChild(m_child.Get());
        // The id is set before registering. The child is not registered itself; it is reached as a
        // child of the camera.
        Game::Message::C_MessageManager::GetInstance().RegisterObject(m_camera);
        m_sprite = Orvin::Utility::MakeShared<Game::Object::C_SpriteDrawObject>();
        SetHandle("a", m_object->GetHandle());
        SetHandle("s", m_sprite->GetHandle());
        Game::Input::C_GameInputConfig::GetInstance().SetDefaultConfig();
        ASSERT_EQ(Run("function Enter(h) end"), "");  // a player's first state
    }
    void TearDown() override {
        // The objects are let go while the manager and the pool still exist.
        m_object.Reset();
        m_camera.Reset();
        m_child.Reset();
        m_sprite.Reset();
        Game::Scene::g_scene_manager_ptr = nullptr;
        m_manager->Finalize();
        // The manager was constructed in pool memory, so its destructor is called by hand before
        // the block is given back; Free takes care of the memory alone.
        m_manager->~C_SceneManager();
        Orvin::Memory::g_general_memory_pool->Free(m_manager);
        ScriptInterfaceFixture::TearDown();
    }
    Game::Scene::C_SceneManager* m_manager = nullptr;
    TestObjectPtr m_object, m_camera, m_child;
    Orvin::Utility::C_SharedPtr<Game::Object::C_SpriteDrawObject> m_sprite;
};

TEST_F(HostileNumberTest, EnumerationAndIntegerArgumentsAreAlwaysDefined) {
    const Game::Input::C_GameInputConfig& input = Game::Input::C_GameInputConfig::GetInstance();
    auto& messages = Game::Message::C_MessageManager::GetInstance();
    for (const S_HostileNumber& n : kHostileNumbers) {
        SCOPED_TRACE(n.m_lua);
        const std::string v = n.m_lua;
        // Messages carry the type as unsigned decimal text, so -1 is expected as 2147483648.
        const std::string type = std::to_string(static_cast<std::uint32_t>(n.m_bits));

        ASSERT_EQ(Run("SetType(a, " + v + ")"), "");
        EXPECT_EQ(static_cast<double>(m_object->m_type), n.m_bits);
        ASSERT_EQ(Run("SpriteDrawObjectSetBlendMode(s, " + v + ")"), "");
        EXPECT_EQ(static_cast<double>(m_sprite->m_blend_mode), n.m_bits);

        m_camera->m_messages.clear();
        m_child->m_messages.clear();
        ASSERT_EQ(Run("Send('Camera', " + v + ", 'M', 0)\nSendToChilds('Camera', 'S', " + v + ", 'C', 0)"), "");
        // The recorded messages are compared after dispatching. The part before the first bar is
        // the sender, which is empty for Send.
        messages.Dispatch();
        EXPECT_EQ(m_camera->m_messages, std::vector<std::string>{"|" + type + "|M"});
        EXPECT_EQ(m_child->m_messages, std::vector<std::string>{"S|" + type + "|C"});

        // An action or a kind outside the enumeration's values gives 0 and makes nothing.
        const double action = n.m_enumeration;
        // The range is tested before the cast, so only 0 to 11 reach the configuration. 2^32 + 5
        // must not wrap round to action 5; it becomes INT_MIN and gives 0.
        const std::uint32_t pad = action >= 0 && action < 12 ? input.GetPadConfig(static_cast<int>(action)) : 0;
        EXPECT_EQ(Value("GetKeyConfig(" + v + ")"), std::to_string(pad));
        const std::size_t objects = Game::Object::GetLiveObjectCount();
        // Kinds 0 to 6 create an object. -0.5 counts as 0 and 2.7 as 2, so both add one live
        // object.
        const bool is_kind = action >= 0 && action <= 6;
        EXPECT_EQ(Value("CreateGameObject(" + v + ", 0, 0) ~= 0"), is_kind ? "true" : "false");
        EXPECT_EQ(Game::Object::GetLiveObjectCount(), objects + (is_kind ? 1u : 0u));

        ASSERT_EQ(Run("SetGeneralVariable(a, 3, " + v + ")\nSetExistenceFrame(a, " + v + ")"), "");
        // The expected number also goes through Lua, because std::to_string writes 5 as 5.000000
        // and the texts would differ.
        EXPECT_EQ(Value("GetGeneralVariable(a, 3)"), Value(std::to_string(n.m_int)));
        // The frame count is unsigned, so -1 is read back as 4294967295.
        EXPECT_EQ(Value("GetExistenceFrame(a)"), Value(std::to_string(n.m_unsigned)));
    }
}

}  // namespace
