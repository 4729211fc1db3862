/*
 * Checks how scripts attach their own functions to a script object, by handle and function name.
 * The fixture makes one script object and one object of another kind, publishes their handles as
 * the globals s and o, and defines Lua functions that append to trace. The tests then drive the
 * object from C++ and read trace to see which functions were called.
 */
#include "game/object/ObjectFactory.h"
#include "game/object/ScriptObject.h"
#include "support/ScriptInterfaceFixture.h"

namespace {

class ScriptObjectFunctionsTest : public ScriptInterfaceFixture {
protected:
    void SetUp() override {
        ScriptInterfaceFixture::SetUp();
        m_script = Game::Object::MakeScriptObject();
        m_other = MakeTestObject();
        SetHandle("s", m_script->GetHandle());
        SetHandle("o", m_other->GetHandle());
        ASSERT_EQ(Run("function Drawn(h) trace[#trace + 1] = 'draw ' .. h end\n"
                      "function Told(from, type, message)\n"
                      "  trace[#trace + 1] = from .. ' ' .. type .. ' ' .. message\n"
                      "end"),
                  "");
    }
    void TearDown() override {
        // The objects are released before the base fixture takes down what they were made in.
        m_script.Reset();
        m_other.Reset();
        ScriptInterfaceFixture::TearDown();
    }
    Orvin::Utility::C_SharedPtr<Game::Object::C_ScriptObject> m_script;
    TestObjectPtr m_other;
};

TEST_F(ScriptObjectFunctionsTest, NamesTheFunctionsTheObjectCallsAndNilRemovesThem) {
    ASSERT_EQ(Run("ScriptObjectSetDrawFunction(s, 'Drawn') ScriptObjectSetMessageProcessFunction(s, 'Told')"), "");
    m_script->Draw();
    m_script->MessageProcess(Orvin::String("Camera"), Game::Object::ENEMY, Orvin::String("SHAKE"));
    EXPECT_EQ(Value("#trace"), "2");
    EXPECT_EQ(Value("trace[1] == 'draw ' .. s"), "true");
    // ENEMY reaches the script as its number, 2.
    EXPECT_EQ(Value("trace[2]"), "Camera 2 SHAKE");

    // Nil and the empty string both remove a function, so trace stays at two entries.
    ASSERT_EQ(Run("ScriptObjectSetDrawFunction(s, nil) ScriptObjectSetMessageProcessFunction(s, '')"), "");
    m_script->Draw();
    m_script->MessageProcess(Orvin::String("Camera"), Game::Object::ENEMY, Orvin::String("SHAKE"));
    EXPECT_EQ(Value("#trace"), "2");
}

TEST_F(ScriptObjectFunctionsTest, HandlesOfOtherObjectsOrNoneAreIgnored) {
    EXPECT_EQ(Run("ScriptObjectSetDrawFunction(o, 'Drawn') ScriptObjectSetDrawFunction(0, 'Drawn')\n"
                  "ScriptObjectSetMessageProcessFunction(o, 'Told') ScriptObjectSetDrawFunction(4294967295, 'Drawn')"),
              "");
    // The handle is taken while the object lives; after the reset it names nothing, and the call
    // must still raise no error.
    const Game::Object::ObjectHandle gone = m_script->GetHandle();
    m_script.Reset();
    SetHandle("gone", gone);
    EXPECT_EQ(Run("ScriptObjectSetDrawFunction(gone, 'Drawn')"), "");
    EXPECT_EQ(Value("#trace"), "0");
}

}  // namespace
