/*
 * Checks in which order the task manager updates and draws objects, and when it takes in new ones
 * and drops dead ones. Test objects, a recording collision pass and Lua functions leave strings,
 * which are compared frame by frame. The expected frame is: waiting tasks join, the list is sorted
 * and updated, the dead are dropped, the collision pass runs, and the rest are drawn by their
 * second priority. Named objects must also vanish from the message manager, and the last test
 * replays the ordering rules in a simple model.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/message/MessageManager.h"
#include "game/task/TaskManager.h"
#include "support/LuaObjectFixture.h"

using Game::Message::C_MessageManager;
using Game::Task::C_TaskManager;
using Game::Task::TaskList;
using Strings = std::vector<std::string>;

namespace {

// Stands in for a scene's collision world: logs when it runs, and can kill an
// object the way a collision callback would.
class C_RecordingPass final : public Game::Task::IC_CollisionPass {
public:
    void RunCollisionPass(const TaskList& tasks) override {
        // The logged size shows how many tasks the pass was given, and so whether a dead object
        // had been dropped before it.
        m_log->push_back("pass:" + std::to_string(tasks.size()));
        if (m_victim != nullptr) m_victim->m_is_existence = false;
        // Cleared after one use, because the victim may be destroyed by the next frame and this
        // pointer holds no reference.
        m_victim = nullptr;
    }
    void DebugDraw(const TaskList& tasks) override { m_log->push_back("debug:" + std::to_string(tasks.size())); }

    Strings* m_log = nullptr;
    C_TestObject* m_victim = nullptr;
};

class TaskManagerTest : public LuaObjectFixture {
protected:
    void SetUp() override {
        LuaObjectFixture::SetUp();
        C_MessageManager::GetInstance().Initialize();
    }
    void TearDown() override {
        // Comes first because removing tasks unregisters named objects, which needs the message
        // manager, and because m_tasks itself is destroyed only after TearDown, when the pool has
        // been released.
        m_tasks.RemoveAllTasks();
        C_MessageManager::GetInstance().Release();
        LuaObjectFixture::TearDown();
    }

    // A new object logging as `name`, added with the two priorities.
    TestObjectPtr Add(const char* name, float update_priority, float draw_priority) {
        TestObjectPtr object = MakeTestObject();
        object->m_name = name;
        object->m_log = &m_log;
        // The object is now shared by the task and the caller; a test that wants to see it
        // destroyed must reset its own pointer.
        m_tasks.AddTask(object, update_priority, draw_priority);
        return object;
    }
    // One frame: update then draw; what was logged.
    Strings Frame() {
        m_log.clear();
        m_tasks.Update();
        m_tasks.Draw();
        return m_log;
    }

    C_TaskManager m_tasks;
    Strings m_log;
};

TEST_F(TaskManagerTest, ObjectsUpdateAndDrawByPriorityLargerFirst) {
    Add("zero", 0, -1);
    Add("minus", -100, 0);
    Add("five", 5, 2);
    // The update priorities 5, 0, -100 and the draw priorities 2, 0, -1 rank the objects
    // differently, so using one in place of the other would show.
    EXPECT_EQ(Frame(), (Strings{"u:five", "u:zero", "u:minus", "d:five", "d:minus", "d:zero"}));
}

TEST_F(TaskManagerTest, TiesKeepTheOrderTheLastSortLeft) {
    Add("low", 0, 1);
    Add("high", 0, 2);
    EXPECT_EQ(Frame(), (Strings{"u:low", "u:high", "d:high", "d:low"}));
    // The first frame's draw sort left "high" in front, and the tied update priorities keep that
    // order, so the second frame updates it first.
    EXPECT_EQ(Frame(), (Strings{"u:high", "u:low", "d:high", "d:low"}));
}

TEST_F(TaskManagerTest, ATaskAddedDuringAFrameJoinsAfterTheOlderTiesNextFrame) {
    const TestObjectPtr old = Add("old", 0, 0);
    // Brings "old" into the task list, so that "new", added next, is alone in waiting for the
    // following update.
    m_tasks.Update();
    const TestObjectPtr added = Add("new", 0, 0);
    m_log.clear();
    m_tasks.Draw();
    EXPECT_EQ(m_log, Strings{"d:old"});
    EXPECT_EQ(added->m_update_count, 0);
    EXPECT_EQ(Frame(), (Strings{"u:old", "u:new", "d:old", "d:new"}));
    EXPECT_EQ(added->m_existence_frame, 1u);
    EXPECT_EQ(old->m_existence_frame, 2u);
}

TEST_F(TaskManagerTest, AnObjectKilledDuringTheWalkIsUpdatedOnceMoreThenDropped) {
    // Ignores its own handle and kills the object whose handle is in the global `victim`, which is
    // set before the frame runs.
    Run("function Kill(h) SetExistence(victim, false) end");
    const TestObjectPtr killer = Add("killer", 10, 0);
    TestObjectPtr victim = Add("victim", 0, 0);
    const Game::Object::ObjectHandle victim_handle = victim->GetHandle();
    lua_pushnumber(L(), victim_handle);
    lua_setglobal(L(), "victim");
    killer->m_state_machine.AddResidentState("Kill", 0);
    victim.Reset();  // the task holds the last reference

    // The killer's higher priority puts its turn first. The victim is already dead when its own
    // turn comes, yet is still updated, and is dropped before drawing.
    EXPECT_EQ(Frame(), (Strings{"u:killer", "u:victim", "d:killer"}));
    EXPECT_EQ(Game::Object::FindObject(victim_handle), nullptr);
    EXPECT_EQ(m_tasks.GetTasks().size(), 1u);
}

TEST_F(TaskManagerTest, AnObjectKilledByTheCollisionPassIsDrawnThenUpdatedOnceMore) {
    C_RecordingPass pass;
    pass.m_log = &m_log;
    m_tasks.SetCollisionWorld(&pass);
    Add("a", 1, 0);
    TestObjectPtr b = Add("b", 0, 0);
    pass.m_victim = b.Get();
    const std::uint32_t handle = b->GetHandle();
    b.Reset();
    // The pass runs after the dead are dropped, so "b" stays for this frame's draw. The next frame
    // updates it, then drops it before the pass, which therefore sees one task.
    EXPECT_EQ(Frame(), (Strings{"u:a", "u:b", "pass:2", "debug:2", "d:a", "d:b"}));
    EXPECT_EQ(Frame(), (Strings{"u:a", "u:b", "pass:1", "debug:1", "d:a"}));
    EXPECT_EQ(Game::Object::FindObject(handle), nullptr);

    // Detaches the pass before it goes out of scope, and shows that without one neither "pass" nor
    // "debug" is logged.
    m_tasks.SetCollisionWorld(nullptr);
    EXPECT_EQ(Frame(), (Strings{"u:a", "d:a"}));
}

TEST_F(TaskManagerTest, ADroppedNamedObjectIsUnregisteredUnderItsCurrentId) {
    C_MessageManager& messages = C_MessageManager::GetInstance();
    TestObjectPtr named = Add("named", 0, 0);
    named->m_id = "Target";
    messages.RegisterObject(named);
    const TestObjectPtr other = Add("other", 0, 0);
    other->m_id = "Other";
    messages.RegisterObject(other);
    Frame();
    named->m_is_existence = false;
    const std::uint32_t handle = named->GetHandle();
    // With the test's own reference gone, the failed lookup below proves that nothing else keeps
    // the object.
    named.Reset();
    Frame();
    EXPECT_EQ(Game::Object::FindObject(handle), nullptr);
    EXPECT_EQ(messages.FindRegisteredObject("Target"), nullptr);
    EXPECT_EQ(messages.FindRegisteredObject("Other"), other.Get());
}

TEST_F(TaskManagerTest, RemovingAllTasksUnregistersPendingNamedObjectsToo) {
    C_MessageManager& messages = C_MessageManager::GetInstance();
    TestObjectPtr live = Add("live", 0, 0);
    live->m_id = "Live";
    messages.RegisterObject(live);
    // Moves "live" into the task list; "pending" is added afterwards, so RemoveAllTasks meets one
    // object in each place.
    Frame();
    TestObjectPtr pending = Add("pending", 0, 0);
    pending->m_id = "Pending";
    messages.RegisterObject(pending);
    const std::uint32_t handles[] = {live->GetHandle(), pending->GetHandle()};
    live.Reset();
    pending.Reset();

    m_tasks.RemoveAllTasks();
    EXPECT_TRUE(m_tasks.GetTasks().empty());
    EXPECT_EQ(m_tasks.GetPendingTaskCount(), 0u);
    for (const std::uint32_t handle : handles) EXPECT_EQ(Game::Object::FindObject(handle), nullptr);
    EXPECT_EQ(messages.FindRegisteredObject("Live"), nullptr);
    EXPECT_EQ(messages.FindRegisteredObject("Pending"), nullptr);
}

// Lua-driven objects in a frame loop like the game's: the scene's tasks update,
// then the messages of the frame are delivered.
TEST_F(TaskManagerTest, ScriptedObjectsStepOnceAFrameTakeDelayedMessagesAndDieInOrder) {
    // The counter is local to each coroutine, so the two objects count separately. The lifetime
    // check comes before the yield, so an object dies in the very step that reaches its lifetime.
    Run("function Walk(h) local n = 0 while true do n = n + 1; trace[#trace + 1] = names[h] .. n;"
        " if n == lifetime[h] then SetExistence(h, false) end coroutine.yield() end end");
    const TestObjectPtr first = Add("first", 1, 0);
    const TestObjectPtr second = Add("second", 0, 0);
    second->m_id = "Second";
    C_MessageManager::GetInstance().RegisterObject(second);
    Run("names, lifetime = {}, {}");
    for (const auto& [object, lifetime] : {std::pair{first, 2}, std::pair{second, 3}}) {
        const std::string handle = std::to_string(object->GetHandle());
        // Handles serve as table keys: with handle 17, the first object's chunk reads names[17] =
        // 'first'; lifetime[17] = 2.
        Run(("names[" + handle + "] = '" + object->m_name + "'; lifetime[" + handle + "] = " +
             std::to_string(lifetime)).c_str());
        object->m_state_machine.ChangeState("Walk", "", "");
    }
    // The delay of 1 lets the first Dispatch pass without delivery; the message arrives in the
    // second, which gives the counts 0, 1, 1, 1.
    C_MessageManager::GetInstance().Send("Second", "First", Game::Object::PLAYER, "ping", 1);

    std::vector<std::string> traces;
    std::vector<std::size_t> message_counts;
    for (int frame = 0; frame < 4; ++frame) {
        ClearTrace();
        m_tasks.Update();
        C_MessageManager::GetInstance().Dispatch();
        traces.push_back(Trace());
        message_counts.push_back(second->m_messages.size());
    }
    EXPECT_EQ(traces, (Strings{"first1 second1", "first2 second2", "second3", ""}));
    EXPECT_EQ(message_counts, (std::vector<std::size_t>{0, 1, 1, 1}));
    // Readable although the task is gone, because the test still holds a reference to the object.
    EXPECT_EQ(second->m_messages[0], "First|1|ping");
    EXPECT_EQ(m_tasks.GetTasks().size(), 0u);
    EXPECT_EQ(C_MessageManager::GetInstance().FindRegisteredObject("Second"), nullptr);
}

}  // namespace

// Frames of many objects with tied priorities, objects dying and joining every
// frame: the update and draw orders are those of a plain model (stable sorts of
// one list, the dead dropped after their update), and the task list follows.
TEST_F(TaskManagerTest, OrdersFollowTheStableSortsThroughDeathsAndArrivals) {
    struct S_Model {
        std::string m_name;
        float m_update;
        float m_draw;
        // Keeps the object valid for as long as its model entry exists, whatever the manager has
        // dropped.
        TestObjectPtr m_object;
    };
    std::vector<S_Model> live;
    std::vector<S_Model> pending;
    // A fixed seed gives the same deaths, arrivals and priorities on each run, so a failing frame
    // can be reproduced.
    std::uint32_t random = 12345;
    const auto next = [&random](std::uint32_t range) {
        random = random * 1664525u + 1013904223u;
        // Takes the upper half of the number, since the low bits of such a generator repeat after
        // short cycles.
        return (random >> 16) % range;
    };
    int made = 0;
    const auto add = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const std::string name = "o" + std::to_string(made++);
            // Four update values, -1 to 2, and three draw values, 0 to 2, shared by 40 or so
            // objects make ties plentiful.
            const float update = static_cast<float>(next(4)) - 1.0f;
            const float draw = static_cast<float>(next(3));
            pending.push_back(S_Model{name, update, draw, Add(name.c_str(), update, draw)});
        }
    };
    add(40);
    for (int frame = 0; frame < 25; ++frame) {
        SCOPED_TRACE(frame);
        for (S_Model& model : live) {
            // Killed before the frame, so the object is still expected among the updates and
            // leaves the model only after them.
            if (next(6) == 0) model.m_object->m_is_existence = false;
        }
        // Arrivals go behind the older entries, which is what makes them follow on a tie in the
        // stable sort.
        live.insert(live.end(), pending.begin(), pending.end());
        pending.clear();
        // Sorts the list as the previous frame's draw sort left it; starting from any other order
        // would settle ties differently.
        std::stable_sort(live.begin(), live.end(), [](const S_Model& a, const S_Model& b) { return a.m_update > b.m_update; });
        Strings expected;
        for (const S_Model& model : live) expected.push_back("u:" + model.m_name);
        live.erase(std::remove_if(live.begin(), live.end(), [](const S_Model& m) { return !m.m_object->m_is_existence; }),
                   live.end());
        std::stable_sort(live.begin(), live.end(), [](const S_Model& a, const S_Model& b) { return a.m_draw > b.m_draw; });
        for (const S_Model& model : live) expected.push_back("d:" + model.m_name);

        m_log.clear();
        m_tasks.Update();
        // Added between update and draw: the new objects must not show in this frame's draws, and
        // the model takes them in at the next turn of the loop.
        add(static_cast<int>(next(5)));  // joins next frame
        m_tasks.Draw();
        // Stops at the first frame that differs, as later ones would only carry the difference on.
        ASSERT_EQ(m_log, expected);
        const auto& tasks = m_tasks.GetTasks();
        ASSERT_EQ(tasks.size(), live.size());
        // Compares object identity in draw order, which is the order the next update sort starts
        // from.
        for (std::size_t i = 0; i < live.size(); ++i) EXPECT_EQ(tasks[i]->m_object.Get(), live[i].m_object.Get());
    }
}
