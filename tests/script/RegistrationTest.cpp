/*
 * Holds the names a script may use, as one list in registration order, and checks the engine's
 * registration block against it. A group's names are found by comparing the Lua globals before and
 * after binding, and the number of definitions of a function is read from the error that a call
 * with unfitting arguments raises. The groups are tried one by one on fresh states and then
 * together through RegisterLuaInterface. The last test checks the plain number constants, which
 * are set by a separate call.
 */
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "script/GlobalConstants.h"
#include "script/LuaInterface.h"
#include "script/RegistrationBlock.h"
#include "script/ScriptFiles.h"
#include "support/LuaGlobalNames.h"
#include "support/LuaStateFixture.h"

namespace {

// The whole interface, group by group in registration order. `registered`
// marks the groups whose functions exist so far: flip a group on when its bind
// function takes its slot in the block.
struct S_ExpectedGroup {
    // Must agree with the block: true wants a bind function in the slot, false wants a null one.
    bool registered;
    bool classes;  // enumeration or value classes: names without definitions
    // Names are parted by whitespace. Where a literal goes on in the next, the first has to end in
    // a space, or two names join into one.
    const char* names;
};

// Entry i is compared with group i of the block, so a new group belongs at the same position in
// both.
const S_ExpectedGroup kExpected[] = {
    {true, false, "BitOr"},
    {true, false,
     "LoadGraph LoadSound LoadSoundStream LoadSSData DerivationGraph LoadDivGraph PlaySound StopSound SetVolume "
     "SetVolumeFade GetTextureSize"},
    {true, false,
     "InputStateGetKeyFrame InputStateGetKeyInput GetKeyConfig GetKeyboardConfig SetKeyConfig SetKeyboardKeyConfig "
     "GetPadInputStatus GetKeyboardInput SetDefaultConfig GetFirstInputPadNum SetActiveGamepad"},
    {true, false, "GetRand"},
    {true, false,
     "GetId GetType SetId SetType GetLocalPosition GetGlobalPosition SetLocalPosition AddLocalPosition "
     "GetLocalRotationByRadian GetGlobalRotationByRadian SetLocalRotationByRadian AddLocalRotationByRadian "
     "GetLocalScale GetGlobalScale SetLocalScale AddLocalScale GetInputForce SetInputForce AddInputForce "
     "GetExternalInfluence SetExternalInfluence AddExternalInfluence AddChild RemoveChild RemoveAllChilds SetParent "
     "GetParent GetChild SetGeneralVariable GetGeneralVariable ChangeState IsGround IsGravityEffect SetGravityEffect "
     "IsExistence SetExistence EnableExternalInfulence EnableResetForce GetExistenceFrame SetExistenceFrame "
     "AddResidentState EnableParentTransform"},
    {true, false,
     "SpriteStudioPlayerPlay SpriteStudioPlayerPause SpriteStudioPlayerStop SpriteStudioPlayerSetLoop "
     "SpriteStudioPlayerSetLoopStartFrame SpriteStudioPlayerShow SpriteStudioPlayerHide SpriteStudioPlayerIsPlaying "
     "SpriteStudioPlayerIsLoop SpriteStudioPlayerIsShowing SpriteStudioPlayerGetCurrentFrame "
     "SpriteStudioPlayerGetFrameCount SpriteStudioPlayerSetCurrentFrame SpriteStudioPlayerSetAnimationFile "
     "SpriteStudioPlayerSetAnimation SpriteStudioPlayerSetReverseDrawingX SpriteStudioPlayerSetReverseDrawingY "
     "SpriteStudioPlayerSetFps SpriteStudioPlayerGetQuadrangleOfCollisionData SpriteStudioPlayerGetPartTransformData"},
    {true, false,
     "SpriteDrawObjectSetOrigin SpriteDrawObjectSetVertexPositions SpriteDrawObjectSetVertexTextureCoords "
     "SpriteDrawObjectSetVertexColors SpriteDrawObjectSetVertexAlpha SpriteDrawObjectSetBlendMode "
     "SpriteDrawObjectSetReverseDrawingX SpriteDrawObjectSetReverseDrawingY SpriteDrawObjectEnableDraw"},
    {true, false,
     "SpriteAnimationCalculatorSetIndex SpriteAnimationCalculatorSetLoopStartIndex SpriteAnimationCalculatorIsLoop "
     "SpriteAnimationCalculatorSetLoop SpriteAnimationCalculatorSetPlaySpeed SpriteAnimationCalculatorSetInterval"},
    {true, false,
     "SpriteStudioDrawObjectSetSSDataChunk SpriteStudioDrawObjectAddTerrainCollider "
     "SpriteStudioDrawObjectRemoveAllTerrainColliders SpriteStudioDrawObjectSetAttackDetectionData "
     "SpriteStudioDrawObjectSetDefenseDetectionData"},
    {true, false,
     "SpriteDrawObjectAddAttackCollider SpriteDrawObjectAddDefenseCollider SpriteDrawObjectAddTerrainCollider "
     "SpriteDrawObjectRemoveAttackCollider SpriteDrawObjectRemoveDefenseCollider "
     "SpriteDrawObjectRemoveAllTerrainColliders SpriteDrawObjectGetQuadrangleOfAttackCollider "
     "SpriteDrawObjectGetQuadrangleOfDefenseCollider GetObjectQuadrangle"},
    {true, false, "SpriteDrawObjectSetTextures SpriteDrawObjectSetAlphanumericTexture"},
    {true, false,
     "EnemySetHitPlayerAttackState EnemyGetHitPlayerAttackState EnemyGetHitStopCount EnemySetHitStopCount "
     "EnemyGetHitComboCount EnemySetHitComboCount EnemySetDefenseDetectionCallbackName CallEnemyDefenseDetection "
     "CallEnemyAttackDetection EnemySetTempDamageExternalInfulence EnemyGetTempDamageExternalInfulence EnemySetLife "
     "EnemySetMaxLife EnemyGetLife EnemyGetMaxLife EnemySetDirection EnemyGetDirection EnemyEnableDefenseDetection "
     "EnemyIsDefenseDetection EnemySetScore EnemyGetScore PlayerSetDamageExternalInfulence "
     "PlayerGetDamageExternalInfulence PlayerSetLife PlayerGetLife PlayerSetMaxLife PlayerGetMaxLife "
     "CallPlayerDefenseDetection"},
    {true, false, "ScriptObjectSetDrawFunction ScriptObjectSetMessageProcessFunction"},
    {true, false, "CreateGameObject"},
    {true, false, "CreateGeneralParticle SpriteAlphanumericAddString CreateDamageFontEffect"},
    {true, false, "DebugDrawAddStringUTF8"},
    {true, false,
     "GameDataAddScore GameDataGetScore GameDataSetMaxCombo GameDataGetMaxCombo GameDataAddPlayFrame "
     "GameDataSetPlayFrame GameDataSubPlayFrame GameDataGetPlayFrame GameDataAddCoverDamage GameDataGetCoverDamage "
     "GameDataAddComboDamage GameDataResetComboDamage GameDataGetComboDamage GameDataGetMaxComboDamage "
     "GameDataGetRankingData GameDataInsertRanking"},
    {true, true, "GameInput PlayerState SpriteBlendMode ObjectType CreateGameObjectType"},
    {true, false, "Send SendToChilds"},
    {true, true, "Vector2 Vector3 Vector4"},
    {true, true, "String"},
    {true, true, "Quadrangle"},
    {true, true, "PartTransformData"},
    {true, true, "RankingData"},
};

// Names with more than one definition; every other function has one.
const std::map<std::string, int> kOverloads = {
    {"BitOr", 2},
    {"SpriteDrawObjectSetVertexPositions", 2},
    {"SpriteDrawObjectSetVertexTextureCoords", 2},
    {"SpriteDrawObjectSetVertexColors", 2},
    {"SpriteDrawObjectSetVertexAlpha", 2},
    {"Send", 4},
    {"SendToChilds", 4},
};

// Reading with >> skips runs of whitespace, so spaces at the ends or doubled ones give no empty
// names.
std::vector<std::string> Split(const char* names) {
    std::vector<std::string> result;
    std::istringstream in(names);
    for (std::string name; in >> name;) result.push_back(name);
    return result;
}

// A name absent from kOverloads counts as one definition, so a function that gains an overload
// needs an entry there.
int ExpectedDefinitions(const std::string& name) {
    const auto found = kOverloads.find(name);
    return found == kOverloads.end() ? 1 : found->second;
}

class RegistrationTest : public LuaStateFixture {
protected:
    // A set, because a Lua table gives its keys in no fixed order and the comparisons ask just
    // which names exist.
    std::set<std::string> GlobalNames() {
        const std::vector<std::string> names = LuaGlobalNames(L);
        return std::set<std::string>(names.begin(), names.end());
    }
    // The definitions of a name, counted from the candidate lines of the error a
    // call that no definition takes raises.
    int CountDefinitions(const std::string& name) {
        // A call that did fit would run the function instead of listing it, so the arguments are
        // empty tables in a long row. For Send the error then lists four candidates.
        const std::string error = Run(name + "({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {})");
        const std::string head = "No matching overload found, candidates:\n";
        // Without the expected text the count is unknown. The -1 equals no expected count, as
        // those are 1 or more.
        if (error.find(head) == std::string::npos) return -1;
        // Text before the heading may hold the name as well, so counting starts behind it.
        const std::string list = error.substr(error.find(head) + head.size());
        int lines = 0;
        std::istringstream in(list);
        // The opening bracket after the name keeps a search for Send from matching SendToChilds.
        for (std::string line; std::getline(in, line);)
            if (line.find(name + "(") != std::string::npos) ++lines;
        return lines;
    }
};

TEST_F(RegistrationTest, TheExpectedListIsTheWholeInterface) {
    // Checks the list itself, with no engine call: a lost line or two names run together changes
    // the totals.
    int functions = 0;
    int definitions = 0;
    int classes = 0;
    for (const S_ExpectedGroup& group : kExpected) {
        for (const std::string& name : Split(group.names)) {
            if (group.classes) {
                ++classes;
            } else {
                ++functions;
                definitions += ExpectedDefinitions(name);
            }
        }
    }
    EXPECT_EQ(functions, 170);
    // The 11 definitions above the 170 functions are the overloads: BitOr and the four vertex
    // functions add 1 each, Send and SendToChilds 3 each, so 5 + 6.
    EXPECT_EQ(definitions, 181);
    EXPECT_EQ(classes, 12);
}

// Each group of the block, bound alone on a fresh state, adds exactly its own
// names, with their number of definitions; the block's groups stand in the
// expected order.
TEST_F(RegistrationTest, EachGroupRegistersItsNamesInItsPlace) {
    std::size_t count = 0;
    const Game::Script::S_RegistrationGroup* groups = Game::Script::GetRegistrationGroups(count);
    // Has to stop the test on a mismatch, as the loop indexes kExpected with the block's count.
    ASSERT_EQ(count, std::size(kExpected));
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(groups[i].m_area);
        ASSERT_EQ(groups[i].m_bind != nullptr, kExpected[i].registered);
        if (groups[i].m_bind == nullptr) continue;

        // A fresh state per group keeps the names of earlier groups out of the before set, where
        // they would hide a name that this group binds again. L has to follow the new state, since
        // GlobalNames reads through it.
        m_state = Orvin::Lua::CreateLuaState();
        L = m_state.Get();
        // Read after the state is made, so the globals it starts with do not count as added.
        const std::set<std::string> before = GlobalNames();
        luabind::module(L)[groups[i].m_bind()];
        std::set<std::string> added;
        for (const std::string& name : GlobalNames())
            if (before.count(name) == 0) added.insert(name);

        const std::vector<std::string> names = Split(kExpected[i].names);
        EXPECT_EQ(added, std::set<std::string>(names.begin(), names.end()));
        if (kExpected[i].classes) continue;
        for (const std::string& name : names) EXPECT_EQ(CountDefinitions(name), ExpectedDefinitions(name)) << name;
    }
}

TEST_F(RegistrationTest, TheBlockRegistersEveryBuiltGroupAndNothingElse) {
    const std::set<std::string> before = GlobalNames();
    // In one shared state the groups could get in each other's way. The sum of the definitions
    // shows an overload lost or doubled that way, which the set of names cannot.
    Game::Script::RegisterLuaInterface(L);
    std::set<std::string> expected;
    int definitions = 0;
    int expected_definitions = 0;
    for (const S_ExpectedGroup& group : kExpected) {
        if (!group.registered) continue;
        for (const std::string& name : Split(group.names)) {
            expected.insert(name);
            if (group.classes) continue;
            expected_definitions += ExpectedDefinitions(name);
            // A call that raises another error counts as -1 and lowers the sum, so it shows in the
            // final comparison.
            definitions += CountDefinitions(name);
        }
    }
    std::set<std::string> added;
    for (const std::string& name : GlobalNames())
        if (before.count(name) == 0) added.insert(name);
    EXPECT_EQ(added, expected);
    EXPECT_EQ(definitions, expected_definitions);
}

TEST_F(RegistrationTest, TheGlobalNumbersAreSetInOrderWithTheirValues) {
    // A vector keeps the order, which is checked by position below. Each KEY_INPUT_ value is one
    // bit: the four directions take 1 to 8 and number n takes 2 to the power n + 3, so number 1 is
    // 16 and number 12 is 32768. The KEYBOARD_ digits and letters equal their ASCII codes, 48 for
    // 0 and 65 for A.
    const std::vector<std::pair<std::string, double>> expected = {
        {"KEY_INPUT_UP", 1},
        {"KEY_INPUT_DOWN", 2},
        {"KEY_INPUT_LEFT", 4},
        {"KEY_INPUT_RIGHT", 8},
        {"KEY_INPUT_1", 16},
        {"KEY_INPUT_2", 32},
        {"KEY_INPUT_3", 64},
        {"KEY_INPUT_4", 128},
        {"KEY_INPUT_5", 256},
        {"KEY_INPUT_6", 512},
        {"KEY_INPUT_7", 1024},
        {"KEY_INPUT_8", 2048},
        {"KEY_INPUT_9", 4096},
        {"KEY_INPUT_10", 8192},
        {"KEY_INPUT_11", 16384},
        {"KEY_INPUT_12", 32768},
        {"KEYBOARD_KEY_INPUT_ENTER", 13},
        {"KEYBOARD_KEY_INPUT_ESCAPE", 27},
        {"KEYBOARD_KEY_INPUT_ARROW_LEFT", 37},
        {"KEYBOARD_KEY_INPUT_ARROW_UP", 38},
        {"KEYBOARD_KEY_INPUT_ARROW_RIGHT", 39},
        {"KEYBOARD_KEY_INPUT_ARROW_DOWN", 40},
        {"KEYBOARD_KEY_INPUT_0", 48},
        {"KEYBOARD_KEY_INPUT_9", 57},
        {"KEYBOARD_KEY_INPUT_A", 65},
        {"KEYBOARD_KEY_INPUT_Z", 90},
    };
    std::size_t count = 0;
    const Game::Script::S_GlobalNumber* numbers = Game::Script::GetGlobalNumbers(count);
    ASSERT_EQ(count, expected.size());
    // Order and names come from the table, without Lua; the values are read back from the state
    // after SetGlobalNumbers, so the setting is tested too.
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(numbers[i].m_name, expected[i].first);

    Game::Script::SetGlobalNumbers(L);
    for (const auto& [name, value] : expected) EXPECT_EQ(Number(name), value) << name;

    // Plain globals: a script may overwrite one.
    ASSERT_EQ(Run("KEY_INPUT_UP = 5"), "");
    EXPECT_EQ(Number("KEY_INPUT_UP"), 5);
}

}  // namespace
