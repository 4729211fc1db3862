#pragma once

#include <cstdint>

#include "engine/lua/LuaHost.h"
#include "engine/memory/Allocator.h"
#include "engine/utility/AssociativeVector.h"

namespace Game::State {

// Counts every change of any state machine's thread (made or dropped), so that
// a copy of the threads stays trustworthy while the count holds.
std::uint64_t GetThreadChangeCount();

template <class T>
class IC_StateMachine {
public:
    virtual void ChangeState(const Orvin::String& state, const Orvin::String& enter, const Orvin::String& leave) = 0;
    virtual void AddResidentState(const Orvin::String& function, std::uint32_t key) = 0;
    virtual void RemoveResidentState(std::uint32_t key) = 0;
    virtual void RemoveAllResidentStates() = 0;

protected:
    // Never destroyed through the interface: the machine lives inside its owner.
    ~IC_StateMachine() = default;
};

// An object's Lua-driven behaviour. The current state is a global Lua function
// run as a coroutine on a thread of its own, started on the first Update after
// ChangeState and resumed once per Update; resident states are global Lua
// functions called every Update in ascending key order, before the coroutine.
// Each Lua function gets the owner's handle as its only argument. Calls go to
// the game's main Lua state; a call that fails counts as returning nothing.
//
// T is the owning object class; it provides GetHandle().
template <class T>
class C_StateMachine final : public IC_StateMachine<T> {
public:
    using ResidentStates = Orvin::Utility::C_AssociativeVector<std::uint32_t, Orvin::String>;

    explicit C_StateMachine(T* owner) : m_owner(owner) {}
    ~C_StateMachine();
    C_StateMachine(const C_StateMachine&) = delete;
    C_StateMachine& operator=(const C_StateMachine&) = delete;

    // Throws the running coroutine away, makes a new thread that the next Update
    // starts with `state`, and calls `leave` and then `enter` at once (an empty
    // name calls nothing). Changing to the current state starts it afresh.
    void ChangeState(const Orvin::String& state, const Orvin::String& enter, const Orvin::String& leave) override;
    // A key already present keeps its first function.
    void AddResidentState(const Orvin::String& function, std::uint32_t key) override;
    void RemoveResidentState(std::uint32_t key) override;
    void RemoveAllResidentStates() override;

    // The resident functions, then one step of the state coroutine. The resident
    // functions that run are those present when the Update began and still
    // present when their turn comes; one added during the walk runs from the
    // next Update. A coroutine that has returned or failed is not resumed again
    // until the next ChangeState.
    void Update();

    const Orvin::String& GetCurrentState() const { return m_current_state; }
    const Orvin::String& GetPreviousState() const { return m_previous_state; }
    const ResidentStates& GetResidentStates() const { return m_resident_states; }
    // The Lua thread of the current state; null before the first ChangeState.
    lua_State* GetThread() const { return m_thread.Get(); }
    // True between ChangeState and the end of the state's coroutine.
    bool IsStateRunning() const { return !m_thread.IsEmpty() && !m_is_finished; }

private:
    void RunResidentStates(lua_State* L);
    void ReleaseThreadReference(lua_State* L, int reference);

    T* m_owner;
    Orvin::String m_current_state;
    Orvin::String m_previous_state;
    Orvin::Lua::LuaStatePtr m_thread;
    bool m_is_start = false;
    int m_thread_ref = 0;
    ResidentStates m_resident_states;
    // The coroutine has returned or failed: nothing to resume.
    bool m_is_finished = false;
    // While the coroutine runs, the registry reference of its thread; a state
    // change made from inside it releases that reference only after the resume.
    int m_running_ref = 0;
    int m_deferred_ref = 0;
};

}  // namespace Game::State
