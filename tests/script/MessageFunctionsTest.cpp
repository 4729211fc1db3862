/*
 * Runs the script calls Send and SendToChilds and compares what two test objects received with the
 * expected text. SetUp registers the camera and hangs the child below it without registering the
 * child, so the child is reached through its parent. Messages arrive during Dispatch, which is why
 * the tests read the received lists after dispatching. An entry has the form sender|type|message,
 * so |0|SHAKE has no sender and type 0.
 */
#include <string>
#include <vector>

#include "support/ScriptInterfaceFixture.h"

using Game::Message::C_MessageManager;

namespace {

class MessageFunctionsTest : public ScriptInterfaceFixture {
protected:
    void SetUp() override {
        ScriptInterfaceFixture::SetUp();
        m_camera = MakeTestObject();
        m_camera->m_id = "Camera";
        m_child = MakeTestObject();
        m_camera->AddChild(m_child.Get());
        C_MessageManager::GetInstance().RegisterObject(m_camera);
    }
    void TearDown() override {
        m_camera.Reset();
        m_child.Reset();
        ScriptInterfaceFixture::TearDown();
    }
    TestObjectPtr m_camera, m_child;
};

TEST_F(MessageFunctionsTest, EachFormSendsItsSenderAndType) {
    const struct {
        const char* call;
        const char* camera;  // what the camera received, "" for nothing
        const char* child;
    } cases[] = {
        {"Send('Camera', 'SHAKE', 0)", "|0|SHAKE", ""},
        {"Send('Camera', 'Player', 'SHAKE', 0)", "Player|0|SHAKE", ""},
        {"Send('Camera', 2, 'SHAKE', 0)", "|2|SHAKE", ""},  // the number takes the type form
        {"Send('Camera', 'Player', ObjectType.ENEMY, 'HIT', 0)", "Player|2|HIT", ""},
        {"SendToChilds('Camera', 'SHAKE', 0)", "", "|0|SHAKE"},
        {"SendToChilds('Camera', 'Stage', 'GO', 0)", "", "Stage|0|GO"},
        {"SendToChilds('Camera', ObjectType.OBSTACLE, 'GO', 0)", "", "|4|GO"},
        {"SendToChilds('Camera', 'Stage', 1, 'GO', 0)", "", "Stage|1|GO"},
        {"Send('Nobody', 'SHAKE', 0)", "", ""},
        {"Send(nil, nil, 0)", "", ""},
    };
    for (const auto& c : cases) {
        // Cleared per row, or a message from an earlier row would answer for a call that delivers
        // nothing.
        m_camera->m_messages.clear();
        m_child->m_messages.clear();
        ASSERT_EQ(Run(c.call), "") << c.call;
        C_MessageManager::GetInstance().Dispatch();
        const std::string camera = m_camera->m_messages.empty() ? "" : m_camera->m_messages.front();
        const std::string child = m_child->m_messages.empty() ? "" : m_child->m_messages.front();
        EXPECT_EQ(camera, c.camera) << c.call;
        EXPECT_EQ(child, c.child) << c.call;
        // The two front entries would hide a second delivery; the sum of both lists bounds the row
        // to one message.
        EXPECT_LE(m_camera->m_messages.size() + m_child->m_messages.size(), 1u) << c.call;
    }
}

TEST_F(MessageFunctionsTest, ANumericStringForSenderOrTypeIsAmbiguous) {
    // The string '2' fits both as a sender name and, since an enumeration takes a numeric string,
    // as a type, so neither form wins.
    for (const char* call : {"Send('Camera', '2', 'SHAKE', 0)", "SendToChilds('Camera', '2', 'SHAKE', 0)"}) {
        const std::string error = Run(call);
        EXPECT_EQ(error.rfind("Ambiguous, candidates:\n", 0), 0u) << error;
    }
    const std::string error = Run("Send('Camera')");
    EXPECT_EQ(error.rfind("No matching overload found, candidates:\n", 0), 0u) << error;
    C_MessageManager::GetInstance().Dispatch();
    EXPECT_TRUE(m_camera->m_messages.empty());
}

TEST_F(MessageFunctionsTest, ADelayCountsFrames) {
    // A delay of 2 is let through by the third dispatch: two pass with nothing received, the next
    // delivers.
    ASSERT_EQ(Run("Send('Camera', 'LATER', 2)"), "");
    C_MessageManager::GetInstance().Dispatch();
    C_MessageManager::GetInstance().Dispatch();
    EXPECT_TRUE(m_camera->m_messages.empty());
    C_MessageManager::GetInstance().Dispatch();
    EXPECT_EQ(m_camera->m_messages, std::vector<std::string>{"|0|LATER"});
}

}  // namespace
