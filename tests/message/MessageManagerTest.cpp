/*
 * Drives the message manager singleton through objects registered under an id. A test queues
 * messages, calls Dispatch to move the manager one step on, and compares the strings the receiving
 * objects have recorded, each written as sender|type|text. A delay counts Dispatch calls: 0
 * arrives in the next one, 2 in the third. Registry and queue live in the singleton and so outlast
 * a test object, which is why the fixture sets them up and releases them around each test.
 */
#include <string>
#include <vector>

#include "game/message/MessageManager.h"
#include "support/LuaObjectFixture.h"

using Game::Message::C_MessageManager;
using Game::Object::ENEMY;
using Game::Object::NONE;
using Strings = std::vector<std::string>;

namespace {

class MessageManagerTest : public PoolFixture {
protected:
    void SetUp() override {
        PoolFixture::SetUp();
        // The pool has to be up first, and TearDown goes the other way round: the manager lets go
        // of its objects and queue before the pool they come from is taken down.
        Manager().Initialize();
    }
    void TearDown() override {
        Manager().Release();
        PoolFixture::TearDown();
    }
    static C_MessageManager& Manager() { return C_MessageManager::GetInstance(); }

    static TestObjectPtr Registered(const char* id) {
        TestObjectPtr object = MakeTestObject();
        // The id must be set before registering, because the entry is filed under the id the
        // object has at that moment and does not follow a later change.
        object->m_id = id;
        Manager().RegisterObject(object);
        return object;
    }
};

TEST_F(MessageManagerTest, MessagesArriveInSendingOrderAfterTheirDelay) {
    const TestObjectPtr camera = Registered("Camera");
    // Sent first but due last: its delay of 2 lets the first two Dispatch calls pass, so queue
    // position decides the order only among messages due together.
    Manager().Send("Camera", "Stage", ENEMY, "late", 2);
    // The short form has no sender or type, which the receiver records as an empty sender and type
    // 0.
    Manager().Send("Camera", "first", 0);
    Manager().Send("Camera", "Player", NONE, "second", 0);
    Manager().Send("Nobody", "dropped", 0);
    Manager().Dispatch();
    EXPECT_EQ(camera->m_messages, (Strings{"|0|first", "Player|0|second"}));
    Manager().Dispatch();
    EXPECT_EQ(camera->m_messages.size(), 2u);
    Manager().Dispatch();
    EXPECT_EQ(camera->m_messages.back(), "Stage|2|late");
    // Zero also shows that the message to the unknown id was discarded when due, not kept for a
    // later try.
    EXPECT_EQ(Manager().GetQueuedCount(), 0u);
}

TEST_F(MessageManagerTest, TheRegistryIsConsultedWhenTheMessageFallsDue) {
    // Nobody holds the id yet. The first Dispatch only uses up the delay of 1, so registering
    // before the second is early enough.
    Manager().Send("Late", "hello", 1);
    Manager().Dispatch();
    const TestObjectPtr late = Registered("Late");
    Manager().Dispatch();
    EXPECT_EQ(late->m_messages, Strings{"|0|hello"});

    // An id registered twice keeps its first object.
    const TestObjectPtr second = Registered("Late");
    Manager().Send("Late", "again", 0);
    Manager().Dispatch();
    EXPECT_EQ(late->m_messages.size(), 2u);
    EXPECT_TRUE(second->m_messages.empty());

    Manager().UnregisterObject(late);
    Manager().Send("Late", "gone", 0);
    Manager().Dispatch();
    EXPECT_EQ(late->m_messages.size(), 2u);
}

TEST_F(MessageManagerTest, UnregisteringLeavesAnotherObjectsEntryAlone) {
    const TestObjectPtr renamed = Registered("First");
    renamed->m_id = "Second";  // its entry stays under "First"
    const TestObjectPtr holder = Registered("Second");
    // Unregistering looks under the current id, "Second", finds a different object there and must
    // leave it. The entry under "First" can only be removed once the object carries that id again.
    Manager().UnregisterObject(renamed);
    EXPECT_EQ(Manager().FindRegisteredObject("Second"), holder.Get());
    EXPECT_EQ(Manager().FindRegisteredObject("First"), renamed.Get());
    renamed->m_id = "First";
    Manager().UnregisterObject(renamed);
    EXPECT_EQ(Manager().FindRegisteredObject("First"), nullptr);
}

TEST_F(MessageManagerTest, ToChildsReachesEveryDescendantDepthFirstButNotTheReceiver) {
    const TestObjectPtr root = Registered("Root");
    const TestObjectPtr a = MakeTestObject();
    const TestObjectPtr a1 = MakeTestObject();
    const TestObjectPtr b = MakeTestObject();
    std::vector<std::string> log;
    for (auto& [object, name] : {std::pair{a, "A"}, std::pair{a1, "A1"}, std::pair{b, "B"}}) {
        object->m_name = name;
        // All three write to one log, since their own message lists could not show the order
        // between objects.
        object->m_on_message = [](C_TestObject& self) { self.m_log->push_back(self.m_name); };
        object->m_log = &log;
    }
    ASSERT_TRUE(root->AddChild(a.Get()));
    ASSERT_TRUE(a->AddChild(a1.Get()));
    ASSERT_TRUE(root->AddChild(b.Get()));
    {
        // Destroyed at the end of this block while still listed under the root, so delivery meets
        // a child handle that no longer resolves and has to pass over it.
        const TestObjectPtr dead = MakeTestObject();
        ASSERT_TRUE(root->AddChild(dead.Get()));
    }
    Manager().SendToChilds("Root", "Boss", ENEMY, "hit", 0);
    // A1 is in the tree but was never registered, and receivers are found by registered id only.
    // Its list therefore holds just the message that came through the root.
    Manager().SendToChilds("A1", "Boss", ENEMY, "unregistered", 0);
    Manager().Dispatch();
    EXPECT_EQ(log, (Strings{"A", "A1", "B"}));
    EXPECT_EQ(a1->m_messages, Strings{"Boss|2|hit"});
    EXPECT_TRUE(root->m_messages.empty());

    const TestObjectPtr lonely = Registered("Lonely");
    Manager().SendToChilds("Lonely", "", NONE, "nobody", 0);
    Manager().Dispatch();
    EXPECT_TRUE(lonely->m_messages.empty());
}

TEST_F(MessageManagerTest, AnswersSentDuringADeliveryFollowTheirDelay) {
    const TestObjectPtr asker = Registered("Asker");
    const TestObjectPtr answerer = Registered("Answerer");
    // Runs inside Dispatch, after the message has been recorded. An answer with delay 0 is
    // delivered by the Dispatch still running, one with delay 1 by the next, so the queue must
    // tolerate growing while it is being worked through.
    answerer->m_on_message = [](C_TestObject& self) {
        if (self.m_messages.back() == "|0|now?") Manager().Send("Asker", "now", 0);
        if (self.m_messages.back() == "|0|later?") Manager().Send("Asker", "later", 1);
    };
    Manager().Send("Answerer", "now?", 0);
    Manager().Send("Answerer", "later?", 0);
    Manager().Dispatch();
    EXPECT_EQ(asker->m_messages, Strings{"|0|now"});
    Manager().Dispatch();
    EXPECT_EQ(asker->m_messages, (Strings{"|0|now", "|0|later"}));
}

TEST_F(MessageManagerTest, WithoutContainersNothingHappens) {
    const TestObjectPtr object = Registered("Object");
    Manager().Release();
    EXPECT_EQ(object.GetReferenceCount(), 1);
    Manager().Send("Object", "lost", 0);
    // With the containers gone this must keep no reference: the count stays at 1, the test's own
    // pointer.
    Manager().RegisterObject(object);
    Manager().Dispatch();
    EXPECT_TRUE(object->m_messages.empty());
    EXPECT_EQ(object.GetReferenceCount(), 1);
    // A new start begins empty, so the message sent in between does not turn up afterwards.
    Manager().Initialize();
    Manager().Dispatch();
    EXPECT_TRUE(object->m_messages.empty());
}

}  // namespace
