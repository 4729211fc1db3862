/*
 * Runs the scene changer against a real scene manager and follows a text from message to scene. A
 * text only queues a request with the manager; the manager's next Update carries it out, and the
 * new scene calls its Lua functions, which the test scripts note in a trace. The tests therefore
 * speak, call Update, and then compare the scene stack and the trace. Some tests make the logo or
 * menu scene directly, to check how script answers are read and how the menu's collision world is
 * set up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/message/MessageManager.h"
#include "game/scene/GameScene.h"
#include "game/scene/SceneChangerObject.h"
#include "game/scene/SceneManager.h"
#include "game/scene/ScreenScenes.h"
#include "scene/SceneLuaFixture.h"
#include "support/PoolFixture.h"

using namespace Game::Scene;
using Game::Message::C_MessageManager;
using Game::Object::MakeSceneChangerObject;

namespace {

// Stands for the root and for a stage below the screens under test.
class C_PlainScene final : public C_BaseScene {
public:
    bool Initialize() override { return true; }
    int Update() override { return 0; }
    void Draw() override {}
    void Finalize() override {}
};

// Starts each test with two plain scenes, index 0 as the root and index 1 as the stage, so a
// pushed screen lands at index 2 and a replacing one at index 1.
class SceneChangerTest : public SceneLuaFixture<PoolFixture> {
protected:
    void SetUp() override {
        SceneLuaFixture<PoolFixture>::SetUp();
        // The scripts stand in for the real screen functions and note their name and arguments, so
        // the trace shows which were called, with what and in which order.
        LoadScripts(
            "function CreateLogo() table.insert(trace, 'CreateLogo') end\n"
            "function CreateFadeInOut(a, b) table.insert(trace, 'CreateFadeInOut(' .. a .. ',' .. b .. ')') end\n"
            "function CreateMenu() table.insert(trace, 'CreateMenu') end\n"
            "function CreateMenuBackground() table.insert(trace, 'CreateMenuBackground') end\n"
            "function CreatePause() table.insert(trace, 'CreatePause') end\n"
            "function CreateResult() table.insert(trace, 'CreateResult') end\n"
            "function StageInitialize() table.insert(trace, 'StageInitialize') end\n"
            "function CreateEffectCutin(k) table.insert(trace, 'CreateEffectCutin(' .. k .. ')') end\n");
        m_manager = Orvin::Memory::NewInPool<C_SceneManager>();
        m_manager->PushRootScene(Orvin::Memory::NewInPool<C_PlainScene>());
        m_manager->PushScene(Orvin::Utility::MakeShared<C_PlainScene>(), true, true);
        // PushScene only queues the stage. Without this update the stack would hold the root alone
        // and the counts in the tests would be one short.
        ASSERT_EQ(m_manager->Update(), 0);
        m_changer = MakeSceneChangerObject(m_manager);
        // Registering lets messages sent to "SceneChanger" reach the object through Dispatch; Tell
        // does not need it.
        C_MessageManager::GetInstance().RegisterObject(m_changer);
    }
    // The manager is a raw pointer owned by the fixture, so it is finalized and then deleted by
    // hand. The changer was made with that pointer, so no text may be sent to it after the delete.
    // Both go before the base fixture is torn down.
    void TearDown() override {
        m_manager->Finalize();
        Orvin::Utility::S_DefaultDeleter<C_SceneManager>()(m_manager);
        m_changer.Reset();
        SceneLuaFixture<PoolFixture>::TearDown();
    }

    // Calls the changer directly, past the message queue, so the request is with the manager at
    // once and no Dispatch is needed.
    void Tell(const char* text) { m_changer->MessageProcess("", Game::Object::NONE, text); }
    C_BaseScene* Scene(std::size_t index) const { return m_manager->GetScene(index); }

    C_SceneManager* m_manager = nullptr;
    Orvin::Utility::C_SharedPtr<Game::Object::C_SceneChangerObject> m_changer;
};

// A function template, so that its address can stand in the case table. A null scene gives false.
template <class T>
bool Is(const C_BaseScene* scene) {
    return dynamic_cast<const T*>(scene) != nullptr;
}

TEST_F(SceneChangerTest, EachTextMakesItsRequestWhenTheNextUpdateStarts) {
    struct {
        const char* m_text;
        bool (*m_is_top)(const C_BaseScene*);
        bool m_pushed;  // on top of the stage, which is then drawn but not updated
        const char* m_trace;
        // -1 marks the screens that are not cutins, for which the kind is not checked.
        int m_cutin_kind;
    } const cases[] = {
        {"GAME_OVER", &Is<C_CutinScene>, true, "CreateEffectCutin(0)", 0},
        {"GAME_CLEAR", &Is<C_CutinScene>, true, "CreateEffectCutin(1)", 1},
        {"TIME_UP", &Is<C_CutinScene>, true, "CreateEffectCutin(2)", 2},
        {"PAUSE", &Is<C_PauseScene>, true, "CreatePause", -1},
        {"RESULT", &Is<C_ResultScene>, false, "CreateFadeInOut(1,128) CreateResult", -1},
        {"MENU", &Is<C_MenuScene>, false, "CreateFadeInOut(1,128) CreateMenu CreateMenuBackground", -1},
        {"LOGO", &Is<C_LogoScene>, false, "CreateLogo", -1},
        {"GAME", &Is<C_GameScene>, false, "CreateFadeInOut(1,128) StageInitialize", -1},
    };
    // The cases share one manager. Pushed screens are popped again, which brings the count back to
    // two, while a replacing screen stays at index 1 for the next case. The pushed cases come
    // first, so the scene beneath them is still the plain stage.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_text);
        C_TestScripts::ClearTrace();
        Tell(c.m_text);
        EXPECT_EQ(m_manager->GetSceneCount(), 2u) << "nothing changes before the next update";
        ASSERT_EQ(m_manager->Update(), 0);
        EXPECT_EQ(C_TestScripts::Trace(), c.m_trace);
        ASSERT_EQ(m_manager->GetSceneCount(), c.m_pushed ? 3u : 2u);
        EXPECT_TRUE(c.m_is_top(m_manager->GetTopScene()));
        if (c.m_cutin_kind >= 0) {
            EXPECT_EQ(static_cast<C_CutinScene*>(m_manager->GetTopScene())->m_kind, c.m_cutin_kind);
        }
        if (c.m_pushed) {
            EXPECT_FALSE(Scene(1)->IsUpdateEnabled());
            EXPECT_TRUE(Scene(1)->IsDrawEnabled());
            Tell("POP");
            ASSERT_EQ(m_manager->Update(), 0);
            EXPECT_EQ(m_manager->GetSceneCount(), 2u);
            EXPECT_TRUE(Scene(1)->IsUpdateEnabled() && Scene(1)->IsDrawEnabled());
        }
    }
}

TEST_F(SceneChangerTest, TextsOutsideTheListChangeNothing) {
    // Near misses in case, trailing characters and underscore. An ignored text leaves no request
    // behind, so no update is needed to see it.
    for (const char* text : {"pause", "Pop", "GAME ", "MENU_", "", "GAMEOVER"}) {
        Tell(text);
        EXPECT_EQ(m_manager->GetRequestCount(), 0u) << '"' << text << '"';
    }
}

TEST_F(SceneChangerTest, TwoPausesInOneFramePushTwoPauseScenes) {
    C_MessageManager::GetInstance().Send("SceneChanger", "PAUSE", 0);
    C_MessageManager::GetInstance().Send("SceneChanger", "PAUSE", 0);
    // Send only queues; Dispatch delivers both texts before the manager updates. The two requests
    // are not merged, so the stack grows from 2 to 4 in one update.
    C_MessageManager::GetInstance().Dispatch();
    ASSERT_EQ(m_manager->Update(), 0);
    ASSERT_EQ(m_manager->GetSceneCount(), 4u);
    EXPECT_TRUE(Is<C_PauseScene>(Scene(2)) && Is<C_PauseScene>(Scene(3)));
    EXPECT_EQ(C_TestScripts::Trace(), "CreatePause CreatePause");
}

// The stage asks for its pause before its script sends the end word in the
// same update, so both arrive in one delivery, the pause first: the banner
// comes alone, and once it has gone the stage is on top again, not a pause.
TEST_F(SceneChangerTest, EndWordTakesBackAPauseAskedForInTheSameDelivery) {
    for (const char* word : {"GAME_OVER", "GAME_CLEAR", "TIME_UP"}) {
        SCOPED_TRACE(word);
        C_TestScripts::ClearTrace();
        C_MessageManager::GetInstance().Send("SceneChanger", "PAUSE", 0);
        C_MessageManager::GetInstance().Send("SceneChanger", word, 0);
        C_MessageManager::GetInstance().Dispatch();
        ASSERT_EQ(m_manager->Update(), 0);
        ASSERT_EQ(m_manager->GetSceneCount(), 3u);
        EXPECT_TRUE(Is<C_CutinScene>(Scene(2)));
        EXPECT_FALSE(Scene(1)->IsUpdateEnabled());
        // The update above was the banner's first. Its hundredth asks for the pop and the one
        // after carries it out, so the loop runs through update 101.
        for (int frame = 2; frame <= 101; ++frame) ASSERT_EQ(m_manager->Update(), 0);
        EXPECT_EQ(m_manager->GetSceneCount(), 2u);
        EXPECT_TRUE(Scene(1)->IsUpdateEnabled() && Scene(1)->IsDrawEnabled());
        // The pause scene was never set up at all, not put up and removed again.
        EXPECT_EQ(C_TestScripts::Trace().find("CreatePause"), std::string::npos);
    }
}

TEST_F(SceneChangerTest, CutinPopsItselfAfterItsHundredthUpdate) {
    Tell("TIME_UP");
    ASSERT_EQ(m_manager->Update(), 0);  // pushed, and its first update
    // Valid only while the scene is on the stack, so the frame count is read before the update
    // that pops it.
    auto* cutin = static_cast<C_CutinScene*>(m_manager->GetTopScene());
    for (int frame = 2; frame <= 100; ++frame) {
        EXPECT_EQ(m_manager->GetSceneCount(), 3u) << frame;
        ASSERT_EQ(m_manager->Update(), 0);
    }
    EXPECT_EQ(cutin->m_frame_count, 100);
    // The cutin's own pop is already waiting in the manager, although this test dispatches no
    // messages.
    EXPECT_EQ(m_manager->GetRequestCount(), 1u);
    ASSERT_EQ(m_manager->Update(), 0);
    EXPECT_EQ(m_manager->GetSceneCount(), 2u);
    EXPECT_TRUE(Scene(1)->IsUpdateEnabled() && Scene(1)->IsDrawEnabled());

    // A "POP" in the frame of the hundredth update pops the scene below as well.
    Tell("GAME_OVER");
    // Counts from 1 because the first of these updates also pushes the cutin. After the hundredth
    // its own pop is queued, the text adds a second, and the next update carries out both: 3
    // scenes become 1, the root.
    for (int frame = 1; frame <= 100; ++frame) ASSERT_EQ(m_manager->Update(), 0);
    Tell("POP");
    ASSERT_EQ(m_manager->Update(), 0);
    EXPECT_EQ(m_manager->GetSceneCount(), 1u);
}

// The scripts' answers that do not end the logo or the menu, and those that do.
TEST_F(SceneChangerTest, FailedOrMistypedAnswersCountAsFalseAndZero) {
    // Answers are taken by exact type: the number 1 is not true, and the string '1' is not a
    // number even though Lua could convert it. An error or no result counts as false or 0, and of
    // several results only the first matters, so "true, 5" still ends the logo.
    struct {
        const char* m_script;
        bool m_logo_ends;
        int m_menu_result;
    } const cases[] = {
        {"", false, 0},  // neither function defined
        {"function GetLogoSceneEndFlag() return 1 end function IsExit() return '1' end", false, 0},
        {"function GetLogoSceneEndFlag() error('boom') end function IsExit() error('boom') end", false, 0},
        {"function GetLogoSceneEndFlag() return false end function IsExit() return 0 end", false, 0},
        {"function GetLogoSceneEndFlag() end function IsExit() end", false, 0},
        {"function GetLogoSceneEndFlag() return true end function IsExit() return 2 end", true, 2},
        {"function GetLogoSceneEndFlag() return true, 5 end function IsExit() return 1, 'x' end", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_script);
        LoadScripts(c.m_script);
        lua_State* state = Game::State::GetMainLuaState();
        // Taken before either scene calls a script, so the check at the end also covers calls that
        // raise an error or return more than one value.
        const int top = lua_gettop(state);

        const auto logo = MakeLogoScene();
        ASSERT_TRUE(logo->Initialize());
        for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(logo->Update(), 0);
        // The logo sends its message on each update for which the script answers true, so three
        // updates queue three.
        EXPECT_EQ(C_MessageManager::GetInstance().GetQueuedCount(), c.m_logo_ends ? 3u : 0u);
        // Empties the queue; otherwise the three messages of one case would be added to the count
        // of the next.
        C_MessageManager::GetInstance().Initialize();

        const auto menu = MakeMenuScene();
        ASSERT_TRUE(menu->Initialize());
        // The script's number is passed on as the result of the menu's update, so 2 comes back as
        // 2.
        EXPECT_EQ(menu->Update(), c.m_menu_result);
        EXPECT_EQ(lua_gettop(state), top) << "the stack is as before the calls";
    }
}

TEST_F(SceneChangerTest, MenuRunsItsCollisionWorldAfterItsObjects) {
    const auto menu = MakeMenuScene();
    ASSERT_TRUE(menu->Initialize());
    EXPECT_EQ(menu->GetTaskManager().GetCollisionWorld(), &menu->m_collision_world);
    EXPECT_FALSE(menu->m_collision_world.m_is_debug_draw);
    // Laid over (-4000, -4000) to (4000, 4000).
    std::uint32_t code = 0;
    // GetMortonNumber answers false for a point outside the tree's area, so points one unit inside
    // and one unit outside 4000 pin the edge. The code it writes is not looked at.
    EXPECT_TRUE(menu->m_collision_world.m_terrain_tree.GetMortonNumber(3999.0f, -3999.0f, &code));
    EXPECT_FALSE(menu->m_collision_world.m_hit_tree.GetMortonNumber(4001.0f, 0.0f, &code));
}

}  // namespace
