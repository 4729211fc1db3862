/*
 * Checks the state machine of a game object: one current state, run as a coroutine, and resident
 * states, called as plain functions on every update. An update first walks the residents in key
 * order and then starts or resumes the current state. ChangeState calls the leave and enter
 * functions at once but leaves the start of the state to an update. The Lua functions write to a
 * trace, and Step clears it, runs one update and returns what was added, so each expectation reads
 * as the order of calls in that update.
 */
#include <string>

#include "platform/DebugOutput.h"
#include "support/LuaObjectFixture.h"

using Game::State::C_LuaFailureLog;

namespace {

class StateMachineTest : public LuaObjectFixture {
protected:
    void SetUp() override {
        LuaObjectFixture::SetUp();
        // Each function traces its name and the handle it got, relative to the
        // test object's, so that traces read the same whatever the handle is.
        Run("function Name(tag, h) trace[#trace + 1] = tag .. (h == subject and '' or '?' .. tostring(h)) end\n"
            "function R1(h) Name('r1', h) end\n"
            "function R3(h) Name('r3', h) end\n"
            "function R5(h) Name('r5', h) end\n"
            "function Rbig(h) Name('rbig', h) end\n"
            "function Enter(h) Name('enter', h) end\n"
            "function Leave(h) Name('leave', h) end\n"
            "function Loop(h) Name('loop-start', h); local n = 0;"
            " while true do n = n + 1; trace[#trace + 1] = 'step' .. n; coroutine.yield(n) end end\n");
        // Name reads subject only when it is called, so the global may be set after the functions
        // are defined. It must be set before the first update, or each entry would get a '?' and
        // the handle.
        m_object = MakeTestObject();
        lua_pushnumber(L(), m_object->GetHandle());
        lua_setglobal(L(), "subject");
    }
    void TearDown() override {
        // The object is released before the base fixture is torn down, so its state machine does
        // not outlast the test's Lua set-up.
        m_object.Reset();
        LuaObjectFixture::TearDown();
    }
    void ChangeState(const char* state, const char* enter = "", const char* leave = "") {
        m_object->m_state_machine.ChangeState(state, enter, leave);
    }
    void Update() { m_object->m_state_machine.Update(); }
    // Runs one update and returns what it traced.
    std::string Step() {
        // Entries left by ChangeState or an earlier update would otherwise show up in this
        // update's result.
        ClearTrace();
        Update();
        return Trace();
    }

    TestObjectPtr m_object;
};

TEST_F(StateMachineTest, ResidentStatesRunInUnsignedKeyOrderAndKeepTheFirstPerKey) {
    auto& machine = m_object->m_state_machine;
    machine.AddResidentState("R5", 5);
    // As a signed number this key would be negative and sort first; compared as unsigned it comes
    // last.
    machine.AddResidentState("Rbig", 0x80000000u);
    machine.AddResidentState("R1", 1);
    machine.AddResidentState("R3", 3);
    machine.AddResidentState("R5", 3);  // key taken: no effect
    EXPECT_EQ(Step(), "r1 r3 r5 rbig");  // no state: only the residents run
    EXPECT_EQ(Step(), "r1 r3 r5 rbig");
    machine.RemoveResidentState(3);
    // Key 4 was never added, and removing it must change nothing.
    machine.RemoveResidentState(4);
    EXPECT_EQ(Step(), "r1 r5 rbig");
    machine.RemoveAllResidentStates();
    EXPECT_EQ(Step(), "");
}

TEST_F(StateMachineTest, ChangeStateCallsLeaveThenEnterAtOnceAndStartsTheStateOnTheNextUpdate) {
    // Both names belong to this call, not to the states. Leave therefore runs even though no state
    // was set before.
    ChangeState("Loop", "Enter", "Leave");
    EXPECT_EQ(Trace(), "leave enter");
    EXPECT_EQ(m_object->m_state_machine.GetCurrentState(), "Loop");

    m_object->m_state_machine.AddResidentState("R1", 1);
    EXPECT_EQ(Step(), "r1 loop-start step1");
    EXPECT_EQ(Step(), "r1 step2");
    EXPECT_EQ(Step(), "r1 step3");

    // No enter or leave names: nothing is called; the same state starts afresh.
    ClearTrace();
    ChangeState("Loop");
    EXPECT_EQ(Trace(), "");
    EXPECT_EQ(m_object->m_state_machine.GetPreviousState(), "Loop");
    // Counting from step1 again shows a new coroutine: n is local to Loop, and resuming the old
    // one would have given step4.
    EXPECT_EQ(Step(), "r1 loop-start step1");
}

TEST_F(StateMachineTest, AStateThatChangesItsOwnStateRunsOnUntilItYields) {
    // A collection while the old coroutine waits on a nested one must not free
    // the old coroutine's thread.
    Run("function First(h) trace[#trace + 1] = 'first'; ChangeState(h, 'Loop', 'Enter', '');"
        " coroutine.wrap(function() collectgarbage('collect') end)();"
        " trace[#trace + 1] = 'first-after'; coroutine.yield(); trace[#trace + 1] = 'never' end");
    ChangeState("First");
    // The change made inside First calls Enter at once, but the running coroutine is not cut off:
    // it goes on to its yield and is then abandoned, so 'never' does not appear.
    EXPECT_EQ(Step(), "first enter first-after");
    EXPECT_EQ(Step(), "loop-start step1");
    // This collection checks the new coroutine: it waits between two updates and must still be
    // held by a reference to reach step2.
    Run("collectgarbage('collect')");
    EXPECT_EQ(Step(), "step2");
}

TEST_F(StateMachineTest, AResidentThatChangesTheStateStartsItInTheSameUpdate) {
    // The global switched limits the change to one. Without it each update would start Loop afresh
    // and step2 would never come.
    Run("function Switch(h) Name('switch', h); if not switched then switched = true; ChangeState(h, 'Loop', '', '') end end");
    m_object->m_state_machine.AddResidentState("Switch", 0);
    EXPECT_EQ(Step(), "switch loop-start step1");
    EXPECT_EQ(Step(), "switch step2");
}

TEST_F(StateMachineTest, AFinishedOrFailedStateIsNotResumedUntilTheNextChange) {
    Run("function Short(h) trace[#trace + 1] = 'short'; coroutine.yield(); trace[#trace + 1] = 'done' end\n"
        "function Broken(h) trace[#trace + 1] = 'broken'; error('state failed') end");
    Platform::StartDebugCapture();
    ChangeState("Short");
    EXPECT_EQ(Step(), "short");
    // A state waiting at a yield counts as running; it stops counting once its function returns.
    EXPECT_TRUE(m_object->m_state_machine.IsStateRunning());
    EXPECT_EQ(Step(), "done");
    EXPECT_FALSE(m_object->m_state_machine.IsStateRunning());
    // The trace alone could not show a failed attempt to resume the finished coroutine, so the
    // failure count is compared too.
    std::uint64_t failures = C_LuaFailureLog::GetFailureCount();
    EXPECT_EQ(Step(), "");
    EXPECT_EQ(C_LuaFailureLog::GetFailureCount(), failures);

    // Each state may add exactly one failure, on its first update. The second update must add
    // neither a trace nor a failure, and the new count becomes the base for the next state.
    for (const char* state : {"Broken", "NoSuchFunction"}) {
        ChangeState(state);
        Step();
        const std::uint64_t after_failure = C_LuaFailureLog::GetFailureCount();
        EXPECT_EQ(after_failure, failures + 1) << state;
        EXPECT_EQ(Step(), "") << state;
        EXPECT_EQ(C_LuaFailureLog::GetFailureCount(), after_failure) << state;
        failures = after_failure;
    }
    // A failure ends only that state; the next change starts a state as usual.
    ChangeState("Loop");
    EXPECT_EQ(Step(), "loop-start step1");
    Platform::StopDebugCapture();
}

TEST_F(StateMachineTest, AFailingResidentStopsNeitherTheOthersNorTheState) {
    Run("function Bad(h) error('resident failed') end");
    auto& machine = m_object->m_state_machine;
    // The two failing residents lie between R1 and R5, so r5 in the trace shows that the walk went
    // on past both.
    machine.AddResidentState("R1", 1);
    machine.AddResidentState("Bad", 2);
    machine.AddResidentState("Missing", 3);
    machine.AddResidentState("R5", 5);
    ChangeState("Loop");
    Platform::StartDebugCapture();
    EXPECT_EQ(Step(), "r1 r5 loop-start step1");
    EXPECT_EQ(Step(), "r1 r5 step2");
    Platform::StopDebugCapture();
    // Two updates with failing calls must leave nothing behind on the main stack.
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(StateMachineTest, ResidentsAddedOrRemovedDuringTheWalkTakeEffectSafely) {
    // R2 removes R3 (not yet run) and itself, and adds R4 (runs from the next update).
    Run("function R2(h) Name('r2', h); RemoveResidentState(h, 3); RemoveResidentState(h, 2);"
        " AddResidentState(h, 'R4', 4); for k = 10, 40 do AddResidentState(h, 'R1', k) end end\n"
        "function R4(h) Name('r4', h) end");
    auto& machine = m_object->m_state_machine;
    machine.AddResidentState("R1", 1);
    machine.AddResidentState("R2", 2);
    machine.AddResidentState("R3", 3);
    machine.AddResidentState("R5", 5);
    // Keys 4 and 10 to 40 lie ahead of R2 in the walk but were added during it, so they wait. The
    // 31 additions also make it likely that a container has to grow while it is being walked.
    EXPECT_EQ(Step(), "r1 r2 r5");
    machine.RemoveResidentState(1);
    // The copies of R1 are taken out so that the trace shows just the rest: R4 has joined, and R2
    // and R3 are gone.
    for (std::uint32_t k = 10; k <= 40; ++k) machine.RemoveResidentState(k);
    EXPECT_EQ(Step(), "r4 r5");
}

TEST_F(StateMachineTest, AStateChangedFromOutsideWaitsForTheNextUpdateAndGetsTheHandle) {
    Run("function Plain(h) Name('plain', h) end");
    ChangeState("Plain");
    EXPECT_EQ(Trace(), "");
    // Plain never yields, so it runs to its end within this one update. A trace without '?' shows
    // that it got the object's own handle.
    EXPECT_EQ(Step(), "plain");
}

}  // namespace
