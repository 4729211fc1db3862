#include "game/state/StateMachine.h"

#include <lua.hpp>

#include "game/global/GlobalDataManager.h"
#include "game/object/Object.h"
#include "game/state/LuaCall.h"

namespace Game::State {

namespace {

// Resident walks of up to this many entries need no allocation.
constexpr std::size_t kInlineResidentKeys = 8;

std::uint64_t g_thread_changes = 0;

}  // namespace

std::uint64_t GetThreadChangeCount() { return g_thread_changes; }

template <class T>
C_StateMachine<T>::~C_StateMachine() {
    lua_State* L = GetMainLuaState();
    if (L != nullptr && m_thread_ref != 0) luaL_unref(L, LUA_REGISTRYINDEX, m_thread_ref);
}

template <class T>
void C_StateMachine<T>::ReleaseThreadReference(lua_State* L, int reference) {
    if (reference == 0) return;
    if (reference == m_running_ref) {
        // The thread is running under our feet: keep it until the resume returns.
        m_deferred_ref = reference;
        return;
    }
    luaL_unref(L, LUA_REGISTRYINDEX, reference);
}

template <class T>
void C_StateMachine<T>::ChangeState(const Orvin::String& state, const Orvin::String& enter,
                                    const Orvin::String& leave) {
    // The enter and leave functions may change this machine's state again, so
    // the arguments may not stay valid through them.
    const Orvin::String next_state = state;
    const Orvin::String enter_function = enter;
    const Orvin::String leave_function = leave;

    m_thread.Reset();
    ++g_thread_changes;
    m_is_finished = false;
    m_is_start = true;
    lua_State* L = GetMainLuaState();
    if (L != nullptr) {
        const int top = lua_gettop(L);
        m_thread = Orvin::Lua::CreateLuaThread(Global::g_global_data_manager->m_lua_state);
        ReleaseThreadReference(L, m_thread_ref);
        m_thread_ref = luaL_ref(L, LUA_REGISTRYINDEX);  // pops the new thread
        lua_settop(L, top);
        const std::uint32_t handle = m_owner->GetHandle();
        if (!leave_function.empty()) CallLuaFunction(L, leave_function.c_str(), handle);
        if (!enter_function.empty()) CallLuaFunction(L, enter_function.c_str(), handle);
    }
    m_previous_state = m_current_state;
    m_current_state = next_state;
}

template <class T>
void C_StateMachine<T>::AddResidentState(const Orvin::String& function, std::uint32_t key) {
    m_resident_states.Insert(key, function);
}

template <class T>
void C_StateMachine<T>::RemoveResidentState(std::uint32_t key) {
    m_resident_states.Erase(key);
}

template <class T>
void C_StateMachine<T>::RemoveAllResidentStates() {
    m_resident_states.Clear();
}

template <class T>
void C_StateMachine<T>::RunResidentStates(lua_State* L) {
    const std::size_t count = m_resident_states.Size();
    if (count == 0) return;
    // The functions may add or remove resident states: walk the keys as they
    // were, and look each one up again when its turn comes.
    std::uint32_t inline_keys[kInlineResidentKeys];
    Orvin::Vector<std::uint32_t> heap_keys;
    std::uint32_t* keys = inline_keys;
    if (count > kInlineResidentKeys) {
        heap_keys.resize(count);
        keys = heap_keys.data();
    }
    for (std::size_t i = 0; i < count; ++i) keys[i] = m_resident_states[i].first;

    const std::uint32_t handle = m_owner->GetHandle();
    for (std::size_t i = 0; i < count; ++i) {
        const Orvin::String* function = m_resident_states.FindValue(keys[i]);
        if (function != nullptr) CallLuaFunction(L, function->c_str(), handle);
    }
}

template <class T>
void C_StateMachine<T>::Update() {
    lua_State* L = GetMainLuaState();
    if (L == nullptr) return;
    RunResidentStates(L);
    if (m_thread.IsEmpty() || m_is_finished) return;

    lua_State* thread = m_thread.Get();
    m_running_ref = m_thread_ref;
    eResumeResult result;
    if (m_is_start) {
        m_is_start = false;
        result = StartLuaThread(thread, L, m_current_state.c_str(), m_owner->GetHandle());
    } else {
        result = ResumeLuaThread(thread, L);
    }
    m_running_ref = 0;
    if (m_deferred_ref != 0) {
        luaL_unref(L, LUA_REGISTRYINDEX, m_deferred_ref);
        m_deferred_ref = 0;
    }
    // A state change from inside the coroutine gave the machine a new thread,
    // which has not run yet; only the thread that ran can have finished.
    if (m_thread.Get() == thread && result != eResumeResult::YIELDED) m_is_finished = true;
}

template class C_StateMachine<Object::C_Object>;

}  // namespace Game::State
