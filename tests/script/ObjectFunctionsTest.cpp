/*
 * Calls the script functions that read and change a game object and checks the results both from
 * Lua and on the C++ object. The fixture holds three objects and gives Lua just their handles as
 * the globals a, b and c, so dropping a pointer ends an object while the script still holds its
 * number. Run executes statements and gives an empty string on success; Value gives an
 * expression's result as text. Vectors are compared as text through V, which writes x,y,z.
 */
#include <string>
#include <vector>

#include "support/ScriptInterfaceFixture.h"

using Game::Object::FindObject;
using Game::Object::ObjectHandle;

namespace {

class ObjectFunctionsTest : public ScriptInterfaceFixture {
protected:
    void SetUp() override {
        ScriptInterfaceFixture::SetUp();
        m_a = MakeTestObject();
        m_b = MakeTestObject();
        m_c = MakeTestObject();
        SetHandle("a", m_a->GetHandle());
        SetHandle("b", m_b->GetHandle());
        SetHandle("c", m_c->GetHandle());
    }
    void TearDown() override {
        // Released here because the members themselves live until the fixture object is destroyed,
        // which is after the base class has torn down.
        m_a.Reset();
        m_b.Reset();
        m_c.Reset();
        ScriptInterfaceFixture::TearDown();
    }
    TestObjectPtr m_a, m_b, m_c;
};

TEST_F(ObjectFunctionsTest, IdentityAndType) {
    // An unset and an empty id both read as nil, and setting nil empties the id, so a script
    // cannot tell these apart.
    EXPECT_EQ(Value("GetId(a)"), "nil");
    ASSERT_EQ(Run("SetId(a, '')"), "");
    EXPECT_EQ(Value("GetId(a)"), "nil");
    ASSERT_EQ(Run("SetId(a, 'Hero')"), "");
    EXPECT_EQ(Value("GetId(a)"), "Hero");
    EXPECT_EQ(m_a->m_id, "Hero");
    ASSERT_EQ(Run("SetId(a, nil)"), "");
    EXPECT_TRUE(m_a->m_id.empty());

    EXPECT_EQ(Value("GetType(a)"), "0");
    ASSERT_EQ(Run("SetType(a, 6)"), "");
    EXPECT_EQ(Value("GetType(a)"), "6");
    ASSERT_EQ(Run("SetType(a, ObjectType.ENEMY_OBJECT)"), "");
    EXPECT_EQ(m_a->m_type, Game::Object::ENEMY_OBJECT);
    ASSERT_EQ(Run("SetType(a, '1')"), "");  // an enumeration takes a numeric string
    EXPECT_EQ(m_a->m_type, Game::Object::PLAYER);
}

TEST_F(ObjectFunctionsTest, VectorsAreGotAsCopiesSetAndAddedByComponent) {
    const char* const members[][3] = {
        {"GetLocalPosition", "SetLocalPosition", "AddLocalPosition"},
        {"GetLocalRotationByRadian", "SetLocalRotationByRadian", "AddLocalRotationByRadian"},
        {"GetLocalScale", "SetLocalScale", "AddLocalScale"},
        {"GetInputForce", "SetInputForce", "AddInputForce"},
        {"GetExternalInfluence", "SetExternalInfluence", "AddExternalInfluence"},
    };
    for (const auto& m : members) {
        const std::string get = m[0], set = m[1], add = m[2];
        // Per component (1, 2, 3) + (0.5, -4, 10) gives 1.5, -2, 13. Writing 99 into the returned
        // vector must not show in the second read, since the getter hands out a copy.
        ASSERT_EQ(Run(set + "(a, Vector3(1, 2, 3))\n" + add + "(a, Vector3(0.5, -4, 10))\n"
                      "local copy = " + get + "(a)\ncopy.m_x = 99"),
                  "")
            << get;
        EXPECT_EQ(Value("V(" + get + "(a))"), "1.5,-2,13") << get;
    }
    EXPECT_EQ(m_a->m_local_position.m_y, -2.0f);
    EXPECT_EQ(m_a->m_external_influence.m_z, 13.0f);
    // A sum, not a product: the default scale plus one is two.
    ASSERT_EQ(Run("AddLocalScale(b, Vector3(1, 1, 1))"), "");
    EXPECT_EQ(Value("V(GetLocalScale(b))"), "2,2,2");
    EXPECT_NE(Run("SetLocalPosition(a, Vector2(1, 2))"), "");  // another class does not match
}

TEST_F(ObjectFunctionsTest, GlobalTransformsFollowTheParentChain) {
    ASSERT_EQ(Run("AddChild(a, b)\n"
                  "SetLocalPosition(a, Vector3(100, 0, 0))\nSetLocalPosition(b, Vector3(10, 0, 0))\n"
                  "SetLocalScale(a, Vector3(2, 4, 1))\nSetLocalScale(b, Vector3(0.5, 0.5, 1))\n"
                  "SetLocalRotationByRadian(a, Vector3(0, 0, 1))\nSetLocalRotationByRadian(b, Vector3(0, 0, 0.5))"),
              "");
    // Positions add up: 100 + 10 = 110, with the parent's scale of 2 and its turn of 1 radian
    // leaving the child's offset alone. Scales multiply, 2 * 0.5, 4 * 0.5 and 1 * 1, and rotations
    // add, 1 + 0.5.
    EXPECT_EQ(Value("V(GetGlobalPosition(b))"), "110,0,0");
    EXPECT_EQ(Value("V(GetGlobalScale(b))"), "1,2,1");
    EXPECT_EQ(Value("V(GetGlobalRotationByRadian(b))"), "0,0,1.5");
    ASSERT_EQ(Run("EnableParentTransform(b, false)"), "");
    EXPECT_EQ(Value("V(GetGlobalPosition(b))"), "10,0,0");
}

TEST_F(ObjectFunctionsTest, HierarchyLinksAreChangedOnlyAsEachFunctionSays) {
    // A link has two halves, the parent's list of children and the child's reference to its
    // parent. AddChild writes both, RemoveChild and RemoveAllChilds change just the list, and
    // SetParent just the reference, so the halves may disagree. The ids differ in case alone to
    // test the lookup.
    m_b->m_id = "Arm";
    m_c->m_id = "arm";
    ASSERT_EQ(Run("AddChild(a, b)\nAddChild(a, b)\nAddChild(a, c)"), "");
    EXPECT_EQ(Value("GetParent(b) == a"), "true");
    EXPECT_EQ(Value("GetChild(a, 'arm') == c"), "true");  // whole and case-sensitive
    EXPECT_EQ(Value("GetChild(a, 'Arm') == b"), "true");
    EXPECT_EQ(Value("GetChild(a, 'ar')"), "0");
    EXPECT_EQ(Value("GetChild(a, nil)"), "0");

    ASSERT_EQ(Run("RemoveChild(a, b)"), "");  // one of the two entries goes
    EXPECT_EQ(Value("GetChild(a, 'Arm') == b"), "true");
    ASSERT_EQ(Run("RemoveChild(a, b)"), "");
    EXPECT_EQ(Value("GetChild(a, 'Arm')"), "0");
    EXPECT_EQ(Value("GetParent(b) == a"), "true");  // the child keeps naming its parent

    ASSERT_EQ(Run("SetParent(b, c)"), "");
    EXPECT_EQ(Value("GetParent(b) == c"), "true");
    EXPECT_EQ(Value("GetChild(c, 'Arm')"), "0");  // the new parent's list is untouched
    ASSERT_EQ(Run("RemoveAllChilds(a)"), "");
    EXPECT_EQ(Value("GetChild(a, 'arm')"), "0");
    EXPECT_EQ(Value("GetParent(c) == a"), "true");
    ASSERT_EQ(Run("SetParent(b, 0)"), "");
    EXPECT_EQ(Value("GetParent(b)"), "0");
}

TEST_F(ObjectFunctionsTest, GeneralVariablesStayInsideTheirSixteenEntries) {
    // Entry i holds i * 10 - 50: entry 0 has -50, entry 3 has -20, entry 15 has 100. The writes to
    // 16 and -1 are ignored and reads there give 0.
    ASSERT_EQ(Run("for i = 0, 15 do SetGeneralVariable(a, i, i * 10 - 50) end\n"
                  "SetGeneralVariable(a, 16, 7)\nSetGeneralVariable(a, -1, 7)"),
              "");
    EXPECT_EQ(Value("GetGeneralVariable(a, 0)"), "-50");
    EXPECT_EQ(Value("GetGeneralVariable(a, 15)"), "100");
    EXPECT_EQ(Value("GetGeneralVariable(a, 16)"), "0");
    EXPECT_EQ(Value("GetGeneralVariable(a, -1)"), "0");
    EXPECT_EQ(m_a->GetGeneralVariable(3), -20);
}

TEST_F(ObjectFunctionsTest, StatesRunThroughTheObjectsStateMachine) {
    ASSERT_EQ(Run("function Walk(h) while true do trace[#trace + 1] = 'walk' .. tostring(h == a); coroutine.yield() end end\n"
                  "function In(h) trace[#trace + 1] = 'in' end\n"
                  "function Out(h) trace[#trace + 1] = 'out' end\n"
                  "function Watch(h) trace[#trace + 1] = 'watch' end\n"
                  "ChangeState(a, 'Walk', 'In', 'Out')\n"
                  "ChangeState(b, 'Walk', nil, '')\n"
                  "AddResidentState(a, 'Watch', 4294967295)"),
              "");
    // ChangeState calls the two functions at once, Out before In, while Walk waits for an update.
    // For b, nil and the empty string both mean no function, so it adds nothing.
    EXPECT_EQ(Value("table.concat(trace, ' ')"), "out in");
    m_a->Update();
    m_b->Update();
    // In a's update the resident state runs before Walk. Walk compares its handle with a, so b's
    // run writes walkfalse.
    EXPECT_EQ(Value("table.concat(trace, ' ')"), "out in watch walktrue walkfalse");
}

TEST_F(ObjectFunctionsTest, FlagsAndTheExistenceFrame) {
    const struct {
        const char* get;
        const char* set;
        bool initial;
    } flags[] = {
        {"IsGravityEffect(a)", "SetGravityEffect", false},
        {"IsExistence(a)", "SetExistence", true},
    };
    for (const auto& f : flags) {
        EXPECT_EQ(Value(f.get), f.initial ? "true" : "false") << f.get;
        ASSERT_EQ(Run(std::string(f.set) + "(a, " + (f.initial ? "false" : "true") + ")"), "");
        EXPECT_EQ(Value(f.get), f.initial ? "false" : "true") << f.get;
    }
    // The interface has no getters for these three, so the fields are read directly; the other way
    // round, m_is_ground has a getter but no setter and is set from here.
    ASSERT_EQ(Run("EnableExternalInfulence(a, false)\nEnableResetForce(a, false)\nEnableParentTransform(a, false)"), "");
    EXPECT_FALSE(m_a->m_is_external_influence);
    EXPECT_FALSE(m_a->m_is_reset_force);
    EXPECT_FALSE(m_a->m_is_parent_transform);
    m_a->m_is_ground = true;
    EXPECT_EQ(Value("IsGround(a)"), "true");

    // Booleans only: a number is no boolean.
    EXPECT_EQ(Run("SetExistence(b, 1)").rfind("No matching overload found, candidates:\n", 0), 0u);
    EXPECT_TRUE(m_b->m_is_existence);

    // The largest 32-bit unsigned value must survive the trip through Lua's numbers without
    // turning negative.
    ASSERT_EQ(Run("SetExistenceFrame(a, 4294967295)"), "");
    EXPECT_EQ(Value("GetExistenceFrame(a)"), "4294967295");
}

// Every function on a handle that names no live object does nothing and gives
// its neutral result.
TEST_F(ObjectFunctionsTest, AHandleOfNoObjectGivesNeutralResults) {
    // Taken while c still lives; after the Reset there is no object to ask.
    const ObjectHandle dead = m_c->GetHandle();
    // The links are made first, so that a's list and b's parent still name c when it ends.
    ASSERT_EQ(Run("AddChild(a, c)\nSetParent(b, c)"), "");
    m_c.Reset();
    ASSERT_EQ(FindObject(dead), nullptr);

    // A missing object's scale is 0,0,0, unlike the 1,1,1 of a new object.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"GetId(c)", "nil"},
        {"GetType(c)", "0"},
        {"V(GetLocalPosition(c))", "0,0,0"},
        {"V(GetGlobalPosition(c))", "0,0,0"},
        {"V(GetGlobalScale(c))", "0,0,0"},
        {"V(GetExternalInfluence(c))", "0,0,0"},
        {"GetParent(c)", "0"},
        {"GetParent(b)", "0"},  // a link to an object that died is no link
        {"GetChild(c, '')", "0"},
        {"GetGeneralVariable(c, 1)", "0"},
        {"IsExistence(c)", "false"},
        {"IsGround(c)", "false"},
        {"GetExistenceFrame(c)", "0"},
        {"GetId(0)", "nil"},
        {"V(GetLocalScale(0))", "0,0,0"},
    };
    for (const auto& [expression, neutral] : cases) EXPECT_EQ(Value(expression), neutral) << expression;

    for (const char* call : {"SetLocalPosition(c, Vector3(1))", "AddLocalScale(c, Vector3(1))", "SetId(c, 'x')",
                             "ChangeState(c, 'Walk', 'In', 'Out')", "AddResidentState(c, 'Watch', 1)",
                             "AddChild(a, c)", "AddChild(c, a)", "RemoveChild(a, c)", "RemoveAllChilds(c)",
                             "SetParent(a, c)", "SetExistence(c, false)", "SetGeneralVariable(c, 0, 1)"}) {
        EXPECT_EQ(Run(call), "") << call;
    }
    // SetParent to a parent that died changes nothing; to 0 clears it.
    ASSERT_EQ(Run("SetParent(a, b)\nSetParent(a, c)"), "");
    EXPECT_EQ(Value("GetParent(a) == b"), "true");
}

TEST_F(ObjectFunctionsTest, HandlesAboveTwoToTheThirtyOneNameTheirObject) {
    // 0xFFFFFFF0 is 4294967280, past the range of a signed 32-bit integer, where the same bits
    // read as -16. The handle has to pass through Lua's numbers both ways unchanged.
    Game::Object::SetNextObjectHandleForTest(0xFFFFFFF0u);
    TestObjectPtr high = MakeTestObject();
    ASSERT_EQ(high->GetHandle(), 0xFFFFFFF0u);
    ASSERT_EQ(Run("h = 4294967280\nSetLocalPosition(h, Vector3(5, 6, 7))\nSetId(h, 'High')\nAddChild(a, h)"), "");
    EXPECT_EQ(high->m_local_position.m_y, 6.0f);
    EXPECT_EQ(Value("GetChild(a, 'High') == h"), "true");
    EXPECT_EQ(Value("string.format('%.0f', GetChild(a, 'High'))"), "4294967280");
}

}  // namespace
