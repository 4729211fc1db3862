/*
 * Makes objects from Lua with CreateGameObject and follows them through a scene manager holding
 * one plain scene. The factory reaches that manager through a global pointer and puts a new object
 * in the top scene's task manager as a pending task; the next update takes it in, and from then on
 * it is updated and drawn. Lua knows an object by its handle, which the tests turn back into an
 * object with FindObjectOfKind to look at its fields. Frame stands for one turn of the game loop,
 * update before draw.
 */
#include <string>

#include "engine/memory/Allocator.h"
#include "engine/spritestudio/AnimationDrawer.h"
#include "game/object/Enemy.h"
#include "game/object/ObjectFactory.h"
#include "game/object/Player.h"
#include "game/object/ScriptObject.h"
#include "game/object/SpriteDrawObject.h"
#include "game/scene/SceneManager.h"
#include "support/ScriptInterfaceFixture.h"

using Game::Object::C_ScriptObject;
using Game::Object::FindObject;
using Game::Object::FindObjectOfKind;
using Game::Object::ObjectHandle;
using Game::Scene::C_BaseScene;
using Game::Scene::C_SceneManager;

namespace {

// A scene that only runs its objects.
class C_ObjectScene : public C_BaseScene {
public:
    bool Initialize() override { return true; }
    int Update() override {
        m_task_manager.Update();
        return 0;
    }
    void Draw() override { m_task_manager.Draw(); }
    void Finalize() override { m_task_manager.RemoveAllTasks(); }
};

class ObjectFactoryTest : public ScriptInterfaceFixture {
protected:
    void SetUp() override {
        ScriptInterfaceFixture::SetUp();
        // NewInPool leaves both halves of the destruction to TearDown: the destructor called by
        // name, then Free on the pool.
        m_manager = Orvin::Memory::NewInPool<C_SceneManager>();
        m_root = Orvin::Memory::NewInPool<C_ObjectScene>();
        ASSERT_TRUE(m_manager->PushRootScene(m_root));
        Game::Scene::g_scene_manager_ptr = m_manager;
    }
    void TearDown() override {
        // The global goes to null before the manager is finalized and freed, so that it does not
        // point at a dead manager.
        Game::Scene::g_scene_manager_ptr = nullptr;
        m_manager->Finalize();
        m_manager->~C_SceneManager();
        Orvin::Memory::g_general_memory_pool->Free(m_manager);
        ScriptInterfaceFixture::TearDown();
    }
    // The handle a Lua call of CreateGameObject with these arguments gives.
    ObjectHandle Create(const std::string& arguments) {
        // The handle travels as decimal text and as a double, which holds each 32-bit whole number
        // exactly. Text that is no number, such as nil, makes std::stod throw, so a kind that
        // makes nothing has to give 0.
        return static_cast<ObjectHandle>(std::stod(Value("CreateGameObject(" + arguments + ")")));
    }
    // Pending objects join during Update, so an object made before a frame is both updated and
    // drawn in that same frame.
    void Frame() {
        m_manager->Update();
        m_manager->Draw();
    }

    C_SceneManager* m_manager = nullptr;
    C_ObjectScene* m_root = nullptr;
};

TEST_F(ObjectFactoryTest, AScriptObjectJoinsTheTopSceneAtItsNextUpdate) {
    ASSERT_EQ(Run("function Count(h) counted = (counted or 0) + 1 end"), "");
    const ObjectHandle h = Create("CreateGameObjectType.SCRIPT_OBJ, 0, 10");
    ASSERT_NE(h, 0u);
    C_ScriptObject* object = FindObjectOfKind<C_ScriptObject>(h);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(m_root->GetTaskManager().GetPendingTaskCount(), 1u);
    EXPECT_TRUE(m_root->GetTaskManager().GetTasks().empty());
    object->m_state_machine.AddResidentState("Count", 0);
    // A draw without an update leaves the object pending; the Frame below brings it in and runs
    // its state once.
    m_manager->Draw();
    EXPECT_EQ(Value("counted"), "nil");  // neither updated nor drawn yet
    Frame();
    EXPECT_EQ(Value("counted"), "1");
    EXPECT_EQ(m_root->GetTaskManager().GetTasks().size(), 1u);
}

TEST_F(ObjectFactoryTest, KindsThatMakeNothingGiveZeroAndAddNoTask) {
    // Outside the kinds.
    for (const char* type : {"7", "-1", "100"}) {
        EXPECT_EQ(Create(std::string(type) + ", 0, 0"), 0u) << type;
    }
    // The pending tasks and the live objects are both counted, so an object that was made and then
    // dropped from the scene, or kept alive without a task, would show.
    EXPECT_EQ(m_root->GetTaskManager().GetPendingTaskCount(), 0u);
    EXPECT_EQ(Game::Object::GetLiveObjectCount(), 0u);
    EXPECT_EQ(Run("CreateGameObject('x', 0, 0)").rfind("No matching overload found, candidates:\n", 0), 0u);
    // Comes after the zero counts, since this call does make an object.
    EXPECT_NE(Create("'6', 1, 2"), 0u);  // an enumeration takes a numeric string
}

TEST_F(ObjectFactoryTest, SpriteKindsGetTheirOwnDrawer) {
    // Drawers that are never set up: the objects only keep their address.
    Game::Global::C_GlobalDataManager* manager = Game::Global::g_global_data_manager;
    // Three separate drawers give three different addresses, so a kind that is handed another
    // kind's drawer fails the comparison.
    manager->m_sprite_drawer_3d.Reset(Orvin::Memory::NewInPool<Game::Draw::C_PrimitiveSpriteDrawer>());
    manager->m_sprite_drawer_2d.Reset(Orvin::Memory::NewInPool<Game::Draw::C_PrimitiveSpriteDrawer>());
    manager->m_particle_drawer.Reset(Orvin::Memory::NewInPool<Game::Draw::C_InstancingSpriteDrawer>());
    const struct {
        const char* type;
        const Game::Draw::IC_SpriteDrawer* drawer;
    } cases[] = {
        {"CreateGameObjectType.SPRITE_3D_OBJ", manager->m_sprite_drawer_3d.Get()},
        {"CreateGameObjectType.SPRITE_2D_OBJ", manager->m_sprite_drawer_2d.Get()},
        {"CreateGameObjectType.PARTICLE_SPRITE_3D_OBJ", manager->m_particle_drawer.Get()},
    };
    for (const auto& c : cases) {
        const ObjectHandle h = Create(std::string(c.type) + ", 0, 10");
        const Game::Object::C_SpriteDrawObject* sprite = FindObjectOfKind<Game::Object::C_SpriteDrawObject>(h);
        ASSERT_NE(sprite, nullptr) << c.type;
        EXPECT_EQ(sprite->m_drawer, c.drawer) << c.type;
    }
    EXPECT_EQ(m_root->GetTaskManager().GetPendingTaskCount(), 3u);
}

TEST_F(ObjectFactoryTest, SpriteStudioKindsDrawThroughTheAnimationDrawer) {
    Game::Global::C_GlobalDataManager* manager = Game::Global::g_global_data_manager;
    manager->m_animation_drawer.Reset(Orvin::Memory::NewInPool<Orvin::SpriteStudio::C_AnimationDrawer>());
    // The player's first state calls its enter function before the handle returns.
    ASSERT_EQ(Run("function Enter(h) entered = h end\n"
                  "player = CreateGameObject(CreateGameObjectType.PLAYER, 0, 0)\n"
                  "enemy = CreateGameObject(CreateGameObjectType.ENEMY, 0, 0)\n"
                  "figure = CreateGameObject(CreateGameObjectType.SPRITE_STUDIO_OBJ, 0, 0)"),
              "");
    // Enter ran inside CreateGameObject, before the script had assigned player. Equal values show
    // that the handle given to the enter function is the one the call returns.
    EXPECT_EQ(Value("entered == player"), "true");
    EXPECT_NE(FindObjectOfKind<Game::Object::C_Player>(static_cast<ObjectHandle>(std::stod(Value("player")))),
              nullptr);
    EXPECT_NE(FindObjectOfKind<Game::Object::C_Enemy>(static_cast<ObjectHandle>(std::stod(Value("enemy")))), nullptr);
    for (const char* name : {"player", "enemy", "figure"}) {
        const auto* object = FindObjectOfKind<Game::Object::C_SpriteStudioDrawObject>(
            static_cast<ObjectHandle>(std::stod(Value(name))));
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(object->m_animation_player.m_drawer, manager->m_animation_drawer.Get()) << name;
    }
    EXPECT_EQ(m_root->GetTaskManager().GetPendingTaskCount(), 3u);
}

TEST_F(ObjectFactoryTest, NothingIsMadeWithoutASceneToHoldIt) {
    // Two ways to have no scene: no manager at all, then a manager with an empty stack. Both give
    // handle 0.
    Game::Scene::g_scene_manager_ptr = nullptr;
    EXPECT_EQ(Create("CreateGameObjectType.SCRIPT_OBJ, 0, 0"), 0u);
    C_SceneManager empty;
    Game::Scene::g_scene_manager_ptr = &empty;
    EXPECT_EQ(Create("CreateGameObjectType.SCRIPT_OBJ, 0, 0"), 0u);
    // The global must leave the local manager before that one is destroyed at the end of the test.
    Game::Scene::g_scene_manager_ptr = m_manager;
    EXPECT_EQ(Game::Object::GetLiveObjectCount(), 0u);
}

TEST_F(ObjectFactoryTest, ObjectsGoToTheSceneOnTopOfTheStack) {
    const Orvin::Utility::C_SharedPtr<C_BaseScene> pause = Orvin::Utility::MakeShared<C_ObjectScene>();
    m_manager->PushScene(pause, false, true);
    m_manager->Update();
    ASSERT_EQ(m_manager->GetTopScene(), pause.Get());
    ASSERT_NE(Create("CreateGameObjectType.SCRIPT_OBJ, 0, 0"), 0u);
    EXPECT_EQ(pause->GetTaskManager().GetPendingTaskCount(), 1u);
    EXPECT_EQ(m_root->GetTaskManager().GetPendingTaskCount(), 0u);
}

// The update priority orders the updates and the draw priority the drawing,
// larger first, each on its own.
TEST_F(ObjectFactoryTest, ThePrioritiesOrderUpdatesAndDrawingApart) {
    // Each row of the table is id, update priority, draw priority. The handlers write the id
    // behind u or d, so one trace shows both orders.
    ASSERT_EQ(Run("function Tick(h) trace[#trace + 1] = 'u' .. GetId(h) end\n"
                  "function Paint(h) trace[#trace + 1] = 'd' .. GetId(h) end\n"
                  "for _, p in ipairs({ {'A', 1, 3}, {'B', 3, 1}, {'C', 2, 2} }) do\n"
                  "  local h = CreateGameObject(CreateGameObjectType.SCRIPT_OBJ, p[2], p[3])\n"
                  "  SetId(h, p[1])\n"
                  "  AddResidentState(h, 'Tick', 0)\n"
                  "  ScriptObjectSetDrawFunction(h, 'Paint')\n"
                  "end"),
              "");
    Frame();
    // By update priority B has 3, C 2, A 1; by draw priority A has 3, C 2, B 1. The creation order
    // A, B, C appears in neither half.
    EXPECT_EQ(Value("table.concat(trace, ' ')"), "uB uC uA dA dC dB");
}

TEST_F(ObjectFactoryTest, AScriptObjectMovesWithoutGravity) {
    ASSERT_EQ(Run("function Push(h) SetInputForce(h, Vector3(1, 0, 0)) end\n"
                  "s = CreateGameObject(CreateGameObjectType.SCRIPT_OBJ, 0, 0)\n"
                  "SetGravityEffect(s, true)\nAddResidentState(s, 'Push', 0)"),
              "");
    for (int i = 0; i < 4; ++i) Frame();
    // The first frame already updates the object, so four frames are four pushes of 1 along x,
    // giving 4. Y stays 0 although SetGravityEffect turned gravity on.
    EXPECT_EQ(Value("V(GetLocalPosition(s))"), "4,0,0");  // pushed each update, never fell
    EXPECT_EQ(Value("IsGround(s)"), "false");
}

TEST_F(ObjectFactoryTest, DrawAndMessageFunctionsAreCalledByName) {
    ASSERT_EQ(Run("function Paint(h) trace[#trace + 1] = 'paint:' .. tostring(h == s) end\n"
                  "function Hear(...) trace[#trace + 1] = 'hear:' .. table.concat({...}, '|') end\n"
                  "s = CreateGameObject(CreateGameObjectType.SCRIPT_OBJ, 0, 0)"),
              "");
    C_ScriptObject* object = FindObjectOfKind<C_ScriptObject>(static_cast<ObjectHandle>(std::stod(Value("s"))));
    ASSERT_NE(object, nullptr);
    Frame();
    object->MessageProcess("A", Game::Object::ENEMY, "T");
    EXPECT_EQ(Value("#trace"), "0");  // no functions: nothing is called

    object->m_draw_function = "Paint";
    object->m_message_process_function = "Hear";
    Frame();
    Frame();
    object->MessageProcess("A", Game::Object::ENEMY, "T");
    // Two frames give two paints, then the message: sender A, ENEMY as the number 2, text T.
    EXPECT_EQ(Value("table.concat(trace, ' ')"), "paint:true paint:true hear:A|2|T");

    // A name that holds no function is caught at the call; the frame goes on.
    object->m_draw_function = "Missing";
    Frame();
    EXPECT_EQ(Value("IsExistence(s)"), "true");
}

// Objects made, moved, parented, driven by states, reached by messages and
// ended by a script, all through the interface.
TEST_F(ObjectFactoryTest, AScriptDrivesItsObjectsThroughTheInterface) {
    // The arm is put under the camera and then under the body. The second AddChild leaves it in
    // the camera's list, which is how a message sent to the camera's children reaches it later
    // although its parent is the body by then.
    TestObjectPtr camera = MakeTestObject();
    camera->m_id = "Camera";
    Game::Message::C_MessageManager::GetInstance().RegisterObject(camera);
    SetHandle("camera", camera->GetHandle());
    ASSERT_EQ(Run("function Walk(h)\n"
                  "  for i = 1, 3 do AddLocalPosition(h, Vector3(1, 0, 0)); coroutine.yield() end\n"
                  "  ChangeState(h, 'Rest', 'Stopped', '')\n"
                  "  coroutine.yield()\n"
                  "end\n"
                  "function Rest(h) while true do coroutine.yield() end end\n"
                  "function Stopped(h) trace[#trace + 1] = 'stopped' end\n"
                  "function Hear(from, type, message) trace[#trace + 1] = from .. type .. message end\n"
                  "body = CreateGameObject(CreateGameObjectType.SCRIPT_OBJ, 10, 0)\n"
                  "arm = CreateGameObject(CreateGameObjectType.SCRIPT_OBJ, 0, 0)\n"
                  "SetId(arm, 'Arm')\n"
                  "AddChild(camera, arm)\n"
                  "AddChild(body, arm)\n"  // the last parent is the parent
                  "SetLocalPosition(body, Vector3(100, 0, 0))\n"
                  "SetLocalPosition(arm, Vector3(10, 0, 0))\n"
                  "ChangeState(body, 'Walk', '', '')"),
              "");
    FindObjectOfKind<C_ScriptObject>(static_cast<ObjectHandle>(std::stod(Value("arm"))))->m_message_process_function =
        "Hear";
    for (int i = 0; i < 5; ++i) Frame();
    // The body starts at 100 and walks three steps of 1, one per frame; the fourth frame leaves
    // the loop and changes to Rest, calling Stopped. The arm's own 10 on top gives 100 + 3 + 10 =
    // 113.
    EXPECT_EQ(Value("V(GetGlobalPosition(GetChild(body, 'Arm')))"), "113,0,0");
    EXPECT_EQ(Value("table.concat(trace, ' ')"), "stopped");

    ASSERT_EQ(Run("SendToChilds('Camera', 'Stage', ObjectType.PLAYER, 'GO', 1)"), "");
    // With a delay of 1 the first dispatch holds the message back and the second delivers it.
    // PLAYER arrives as 1, which makes Stage1GO.
    Game::Message::C_MessageManager::GetInstance().Dispatch();
    Game::Message::C_MessageManager::GetInstance().Dispatch();
    EXPECT_EQ(Value("table.concat(trace, ' ')"), "stopped Stage1GO");

    // SetExistence only marks the object. It is removed in the next frame, after which its handle
    // gives neutral results and the body no longer finds it, with no RemoveChild called.
    ASSERT_EQ(Run("SetExistence(arm, false)"), "");
    EXPECT_EQ(Value("V(GetLocalPosition(arm))"), "10,0,0");  // still there this frame
    Frame();
    EXPECT_EQ(Value("V(GetLocalPosition(arm))"), "0,0,0");
    EXPECT_EQ(Value("IsExistence(arm)"), "false");
    EXPECT_EQ(Value("GetChild(body, 'Arm')"), "0");
    Game::Message::C_MessageManager::GetInstance().UnregisterObject(camera);
}

}  // namespace
