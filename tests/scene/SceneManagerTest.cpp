/*
 * Drives the scene manager through scripted requests and checks two things: the order of the calls
 * the scenes receive and the stack left behind. The test scenes and the drawer set append to one
 * shared log, so a single list shows how starts, updates, draws, ends and destructions interleave.
 * A test queues pushes, pops and changes, runs Update, which applies them, then compares the log
 * and the flags read back from the stack. The fixture puts a root scene under the stack first and
 * empties the log, so expectations begin with the test's own requests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/scene/SceneManager.h"
#include "support/PoolFixture.h"
#include "support/TempFolder.h"

using namespace Game::Scene;
using Orvin::Utility::C_SharedPtr;
using Log = std::vector<std::string>;

namespace {

// Records every call it receives into a shared log.
class C_TestScene : public C_BaseScene {
public:
    // With starts false, Initialize reports failure, which the manager's Update answers with 2;
    // update_result is handed back from Update unchanged.
    C_TestScene(std::string name, Log* log, bool starts = true, int update_result = 0)
        : m_name(std::move(name)), m_log(log), m_starts(starts), m_update_result(update_result) {}
    // This entry marks the moment the last owner lets go, so its place in the log shows who still
    // held the scene. The log must outlive the scene because the destructor writes to it.
    ~C_TestScene() override { m_log->push_back(m_name + ".destroy"); }

    bool Initialize() override {
        m_log->push_back(m_name + ".init");
        // The hook runs after the init entry and before the result is returned, so whatever it
        // queues reaches the manager while that is still working through its requests.
        if (m_on_initialize) m_on_initialize(*this);
        return m_starts;
    }
    int Update() override {
        m_log->push_back(m_name + ".update");
        return m_update_result;
    }
    void Draw() override { m_log->push_back(m_name + ".draw"); }
    void Finalize() override { m_log->push_back(m_name + ".final"); }

    std::string m_name;
    Log* m_log;
    bool m_starts;
    int m_update_result;
    std::function<void(C_TestScene&)> m_on_initialize;
};

// Writes into the same log as the scenes, which makes the position of the drawer passes among
// their updates and draws visible.
class C_RecordingDrawerSet : public IC_DrawerSet {
public:
    explicit C_RecordingDrawerSet(Log* log) : m_log(log) {}
    void ResetTextCount() override { m_log->push_back("text.reset"); }
    void BeginFrame() override { m_log->push_back("begin"); }
    void FlushFrame() override { m_log->push_back("flush"); }
    Log* m_log;
};

// One request as plain data, so the case table can list requests and Queue can replay them later
// on a fresh manager.
struct S_Op {
    eSceneRequest m_type;
    const char* m_name;  // scene to push or change to
    bool m_update_below;
    bool m_draw_below;
};

S_Op Push(const char* name, bool update_below, bool draw_below) { return {SCENE_REQUEST_PUSH, name, update_below, draw_below}; }
// Pop and Change fill the two flags only to complete the struct; Queue does not read them for
// these types.
S_Op Pop() { return {SCENE_REQUEST_POP, nullptr, false, false}; }
S_Op Change(const char* name) { return {SCENE_REQUEST_CHANGE, name, false, false}; }

struct S_Level {
    std::string m_name;
    bool m_update;
    bool m_draw;
};

class SceneManagerTest : public PoolFixture {
protected:
    void SetUp() override {
        // The pool must be up before the manager and the root are allocated from it.
        PoolFixture::SetUp();
        m_manager = Orvin::Memory::NewInPool<C_SceneManager>();
        m_root = Orvin::Memory::NewInPool<C_TestScene>("root", &m_log);
        ASSERT_TRUE(m_manager->PushRootScene(m_root));
        // Removes whatever the root recorded while it was pushed, so a test's log starts empty. It
        // also clears entries left by the TearDown of an earlier case in the table test.
        m_log.clear();
    }
    void TearDown() override {
        // The manager goes before the pool that holds its memory, and while m_log still exists for
        // the destroy entries. The null check covers a SetUp that ended early.
        if (m_manager != nullptr) Orvin::Utility::S_DefaultDeleter<C_SceneManager>()(m_manager);
        m_manager = nullptr;
        PoolFixture::TearDown();
    }

    C_SharedPtr<C_TestScene> Make(const char* name) { return Orvin::Utility::MakeShared<C_TestScene>(name, &m_log); }

    // No name stands for an empty scene handle.
    C_SharedPtr<C_TestScene> MakeOrNone(const char* name) { return name ? Make(name) : C_SharedPtr<C_TestScene>(); }

    void Queue(const S_Op& op) {
        switch (op.m_type) {
            // An op without a name becomes an empty handle, which is how the table asks for a push
            // that has to be refused.
            case SCENE_REQUEST_PUSH: m_manager->PushScene(MakeOrNone(op.m_name), op.m_update_below, op.m_draw_below); break;
            case SCENE_REQUEST_POP: m_manager->PopScene(); break;
            case SCENE_REQUEST_CHANGE: m_manager->ChangeScene(MakeOrNone(op.m_name)); break;
        }
    }

    // Lists the stack from the bottom up, with the root at index 0, and checks on the way that
    // each scene points back to this manager.
    std::vector<S_Level> Stack() const {
        std::vector<S_Level> levels;
        for (std::size_t i = 0; i < m_manager->GetSceneCount(); ++i) {
            // The cast holds because the tests put nothing but C_TestScene objects on m_manager.
            auto* scene = static_cast<C_TestScene*>(m_manager->GetScene(i));
            EXPECT_EQ(scene->GetSceneManager(), m_manager);
            levels.push_back({scene->m_name, scene->IsUpdateEnabled(), scene->IsDrawEnabled()});
        }
        return levels;
    }

    Log m_log;
    C_SceneManager* m_manager = nullptr;
    C_TestScene* m_root = nullptr;
};

void ExpectStack(const std::vector<S_Level>& actual, const std::vector<S_Level>& expected) {
    // A size mismatch leaves this helper before the loop could index past the shorter list. It
    // does not end the calling test, which goes on to its next check.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].m_name, expected[i].m_name) << i;
        EXPECT_EQ(actual[i].m_update, expected[i].m_update) << actual[i].m_name << " update flag";
        EXPECT_EQ(actual[i].m_draw, expected[i].m_draw) << actual[i].m_name << " draw flag";
    }
}

}  // namespace

// Every case runs on a new stack: m_before is applied by one update, m_ops by the next, and only
// the second is compared. A push's flags go to the scene directly below it. With Push A (true,
// false) and then Push B (false, true), the root keeps updating but stops drawing, and A stops
// updating but keeps drawing. That is why A.update is absent there while root.update appears.
TEST_F(SceneManagerTest, RequestsApplyInOrderAtTheNextUpdate) {
    struct Case {
        const char* m_what;
        std::vector<S_Op> m_before;  // applied by an earlier frame
        std::vector<S_Op> m_ops;
        Log m_log;
        std::vector<S_Level> m_stack;
    } cases[] = {
        {"push", {}, {Push("A", true, false)},
         {"A.init", "A.update", "root.update"},
         {{"root", true, false}, {"A", true, true}}},
        {"push then pop in one queue", {}, {Push("A", false, false), Pop()},
         {"A.init", "A.final", "A.destroy", "root.update"},
         {{"root", true, true}}},
        {"two pushes: the first scene gets the second's flags", {}, {Push("A", true, false), Push("B", false, true)},
         {"A.init", "B.init", "B.update", "root.update"},
         {{"root", true, false}, {"A", false, true}, {"B", true, true}}},
        {"pop with only the root is ignored", {}, {Pop()},
         {"root.update"},
         {{"root", true, true}}},
        {"change above the root alone stacks the new scene", {}, {Change("A")},
         {"A.init", "A.update", "root.update"},
         {{"root", true, true}, {"A", true, true}}},
        {"change replaces the top, the scene below keeps its flags", {Push("A", true, false)}, {Change("B")},
         {"A.final", "A.destroy", "B.init", "B.update", "root.update"},
         {{"root", true, false}, {"B", true, true}}},
        {"pop turns both flags of the new top on", {Push("A", false, false), Push("B", true, false)}, {Pop()},
         {"B.final", "B.destroy", "A.update"},
         {{"root", false, false}, {"A", true, true}}},
        {"a push without a scene is refused and leaves the flags below", {Push("A", true, true)},
         {Push(nullptr, false, false)},
         {"A.update", "root.update"},
         {{"root", true, true}, {"A", true, true}}},
        {"a change without a scene is refused and keeps the top", {Push("A", true, false)}, {Change(nullptr)},
         {"A.update", "root.update"},
         {{"root", true, false}, {"A", true, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_what);
        // Rebuilds the pool, the manager and the root by hand, since the framework does this once
        // per test and not once per table row.
        TearDown();
        SetUp();
        for (const S_Op& op : c.m_before) Queue(op);
        // This update also runs when m_before is empty. Its entries are cleared next, so the
        // starts and updates of the preparation do not show up in the comparison.
        ASSERT_EQ(m_manager->Update(), 0);
        m_log.clear();
        for (const S_Op& op : c.m_ops) Queue(op);
        EXPECT_EQ(m_log, Log{}) << "requests must not apply before the update";
        EXPECT_EQ(m_manager->Update(), 0);
        EXPECT_EQ(m_log, c.m_log);
        ExpectStack(Stack(), c.m_stack);
        EXPECT_EQ(m_manager->GetRequestCount(), 0u);
    }
}

// A's start queues the push of B and a pop behind the waiting push of C, so the order becomes A,
// C, B, pop. The pop therefore removes B, not A or C. B's push had turned C's drawing off, and the
// pop turns it on again, which leaves all three scenes with both flags set.
TEST_F(SceneManagerTest, RequestQueuedDuringInitializeAppliesInTheSamePass) {
    C_SharedPtr<C_TestScene> a = Make("A");
    a->m_on_initialize = [this](C_TestScene&) {
        m_manager->PushScene(Make("B"), true, false);
        m_manager->PopScene();
    };
    m_manager->PushScene(a, true, true);
    m_manager->PushScene(Make("C"), true, true);
    // Gives up the test's own handle, so that from here on the manager's side alone keeps A alive.
    a.Reset();
    EXPECT_EQ(m_manager->Update(), 0);
    EXPECT_EQ(m_log, (Log{"A.init", "C.init", "B.init", "B.final", "B.destroy", "C.update", "A.update", "root.update"}));
    ExpectStack(Stack(), {{"root", true, true}, {"A", true, true}, {"C", true, true}});
}

// Only the pushes picked are taken back; the pop, the change and the other
// pushes apply in their order, and a scene taken back never starts or ends.
TEST_F(SceneManagerTest, DroppedPushesLeaveTheRestOfTheQueueInOrder) {
    m_manager->PushScene(Make("A"), true, true);
    ASSERT_EQ(m_manager->Update(), 0);
    m_manager->PushScene(Make("drop1"), false, false);
    m_manager->PushScene(Make("B"), true, false);
    m_manager->PopScene();
    m_manager->PushScene(Make("drop2"), false, false);
    // The name matches the predicate below, which proves that the type of the request is checked
    // as well as the scene.
    m_manager->ChangeScene(Make("drop3"));  // not a push: stays
    m_log.clear();
    m_manager->DropQueuedPushes([](const C_BaseScene& scene) {
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix "drop".
        return static_cast<const C_TestScene&>(scene).m_name.rfind("drop", 0) == 0;
    });
    // The two scenes are released inside the call itself, with no init or final entry.
    EXPECT_EQ(m_log, (Log{"drop1.destroy", "drop2.destroy"}));
    // Left over are the push of B, the pop and the change to drop3.
    EXPECT_EQ(m_manager->GetRequestCount(), 3u);
    m_log.clear();
    ASSERT_EQ(m_manager->Update(), 0);
    // B goes on top of A and is popped again, then the change ends A and starts drop3 in its
    // place. Had the pop moved ahead of B's push, A would have been ended first.
    EXPECT_EQ(m_log, (Log{"B.init", "B.final", "B.destroy", "A.final", "A.destroy", "drop3.init", "drop3.update",
                          "root.update"}));
    ExpectStack(Stack(), {{"root", true, true}, {"drop3", true, true}});
}

// A is pushed with updating below turned on, so the missing root.update comes from the result 5
// alone, which Update also returns to its caller.
TEST_F(SceneManagerTest, NonZeroUpdateStopsTheScenesBelow) {
    C_SharedPtr<C_TestScene> a = Make("A");
    a->m_update_result = 5;
    m_manager->PushScene(a, true, true);
    EXPECT_EQ(m_manager->Update(), 5);
    EXPECT_EQ(m_log, (Log{"A.init", "A.update"}));
}

// Updating and drawing both go from the top down. The text count is reset in Update, before the
// first scene updates, while begin and flush enclose the draws.
TEST_F(SceneManagerTest, DrawFramesTheDrawingScenesWithTheDrawerPasses) {
    C_RecordingDrawerSet drawers(&m_log);
    m_manager->SetDrawerSet(&drawers);
    m_manager->PushScene(Make("A"), true, false);
    m_manager->PushScene(Make("B"), true, true);
    ASSERT_EQ(m_manager->Update(), 0);
    m_manager->Draw();
    // The root keeps updating under A but is not drawn.
    EXPECT_EQ(m_log, (Log{"A.init", "B.init", "text.reset", "B.update", "A.update", "root.update", "begin", "B.draw",
                          "A.draw", "flush"}));
    // Without a drawer set the scenes are still drawn, just without the passes around them.
    // Detaching also matters because the set is a local that ends before the fixture destroys the
    // manager.
    m_manager->SetDrawerSet(nullptr);
    m_log.clear();
    m_manager->Draw();
    EXPECT_EQ(m_log, (Log{"B.draw", "A.draw"}));
}

TEST_F(SceneManagerTest, FailedStartStopsProcessingAndIsFinalisedAtTheEnd) {
    m_manager->PushScene(Orvin::Utility::MakeShared<C_TestScene>("A", &m_log, false), true, false);
    m_manager->PushScene(Make("B"), true, true);
    EXPECT_EQ(m_manager->Update(), 2);
    EXPECT_EQ(m_log, (Log{"A.init"}));
    // The failed request stays in the queue together with B behind it. A is nevertheless on the
    // stack, and the root has already taken the flags of A's push.
    EXPECT_EQ(m_manager->GetRequestCount(), 2u);
    ExpectStack(Stack(), {{"root", true, false}, {"A", true, true}});
    m_log.clear();
    m_manager->Finalize();
    // Top down; A's request still holds it until the queue is emptied, and queued B
    // is released without ever being started or finalised.
    EXPECT_EQ(m_log, (Log{"A.final", "root.final", "root.destroy", "A.destroy", "B.destroy"}));
    EXPECT_EQ(m_manager->GetSceneCount(), 0u);
    EXPECT_EQ(m_manager->GetRequestCount(), 0u);
}

// A change removes the old top before starting the new one, so a failed start cannot bring A back.
// B remains on the stack with both flags on, and the root keeps the flags A's push gave it.
TEST_F(SceneManagerTest, FailedChangeStopsProcessingAfterTheOldTopIsGone) {
    m_manager->PushScene(Make("A"), true, false);
    ASSERT_EQ(m_manager->Update(), 0);
    m_log.clear();
    m_manager->ChangeScene(Orvin::Utility::MakeShared<C_TestScene>("B", &m_log, false));
    m_manager->PushScene(Make("C"), true, true);
    EXPECT_EQ(m_manager->Update(), 2);
    EXPECT_EQ(m_log, (Log{"A.final", "A.destroy", "B.init"}));
    EXPECT_EQ(m_manager->GetRequestCount(), 2u);
    ExpectStack(Stack(), {{"root", true, false}, {"B", true, true}});
    m_log.clear();
    m_manager->Finalize();
    // C never started, so it is destroyed without a final entry. B's destroy follows the root's
    // because B's request still holds it until the queue is emptied.
    EXPECT_EQ(m_log, (Log{"B.final", "root.final", "root.destroy", "B.destroy", "C.destroy"}));
}

TEST_F(SceneManagerTest, GameStartAndEndThroughTheGlobals) {
    // The game's end writes its saved files into the working folder.
    const C_TempWorkingFolder folder;
    InitializeGame();
    ASSERT_TRUE(g_scene_manager);
    // The plain pointer has to follow the owning one: it is checked after both starts and must be
    // null after the end.
    EXPECT_EQ(g_scene_manager_ptr, g_scene_manager.Get());
    ASSERT_EQ(g_scene_manager->GetSceneCount(), 1u);
    C_BaseScene* root = g_scene_manager->GetTopScene();
    EXPECT_EQ(root->GetSceneManager(), g_scene_manager_ptr);
    EXPECT_TRUE(root->IsUpdateEnabled() && root->IsDrawEnabled());

    // A second start replaces the manager.
    InitializeGame();
    EXPECT_EQ(g_scene_manager_ptr, g_scene_manager.Get());

    g_scene_manager->PushScene(Make("A"), true, false);
    EXPECT_EQ(g_scene_manager->Update(), 0);
    g_scene_manager->Draw();
    FinalizeGame();
    EXPECT_FALSE(g_scene_manager);
    EXPECT_EQ(g_scene_manager_ptr, nullptr);
    // The root here is the game's own scene, which does not write to this log, so only A's life
    // shows up. Its end and destruction come from FinalizeGame.
    EXPECT_EQ(m_log, (Log{"A.init", "A.update", "A.draw", "A.final", "A.destroy"}));
}
