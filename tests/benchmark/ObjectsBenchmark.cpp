// Cost of one frame of a scene of script-driven objects: 1000 objects whose
// states are Lua coroutines yielding once a frame, each receiving a message
// every 10 frames, with mixed update and draw priorities. Prints microseconds
// per frame. Usage: objects_benchmark [frames] (default 600).
#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/memory/GeneralMemoryPool.h"
#include "game/global/GlobalDataManager.h"
#include "game/message/MessageManager.h"
#include "game/object/Object.h"
#include "game/task/TaskManager.h"

namespace {

constexpr int kObjectCount = 1000;
constexpr std::uint32_t kMessageInterval = 10;

using Game::Message::C_MessageManager;

// Runs its state machine; answers each message by sending the next one to
// itself, due kMessageInterval frames after this one (a message sent during a
// dispatch counts its first frame down in that same dispatch).
class C_BenchObject final : public Game::Object::C_Object {
public:
    void Update() override { m_state_machine.Update(); }
    void Draw() override { ++m_draw_count; }
    void MessageProcess(const Orvin::String&, Game::Object::eType, const Orvin::String& message) override {
        ++m_message_count;
        C_MessageManager::GetInstance().Send(m_id, message, kMessageInterval);
    }
    std::uint32_t m_draw_count = 0;
    std::uint32_t m_message_count = 0;
};

const char* const kScript =
    "function Walk(h)\n"
    "  local n = 0\n"
    "  while true do n = n + 1; coroutine.yield() end\n"
    "end\n";

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;

    Orvin::Memory::g_general_memory_pool = new Orvin::Memory::C_GeneralMemoryPool();
    Game::Global::C_GlobalDataManager::Create(Game::Global::g_global_data_manager);
    if (!Game::Global::g_global_data_manager->InitializeLua()) return 1;
    lua_State* L = Game::Global::g_global_data_manager->m_lua_state.Get();
    if (luaL_dostring(L, kScript) != LUA_OK) return 1;
    C_MessageManager& messages = C_MessageManager::GetInstance();
    messages.Initialize();

    long long total_messages = 0;
    std::vector<double> frame_us;
    {
        Game::Task::C_TaskManager tasks;
        std::vector<Orvin::Utility::C_SharedPtr<C_BenchObject>> objects;
        for (int i = 0; i < kObjectCount; ++i) {
            auto object = Orvin::Utility::MakeShared<C_BenchObject>();
            object->m_id = ("object" + std::to_string(i)).c_str();
            object->m_state_machine.ChangeState("Walk", "", "");
            messages.RegisterObject(object);
            // Staggered so that a tenth of the objects receive a message each frame.
            messages.Send(object->m_id, "tick", static_cast<std::uint32_t>(i) % kMessageInterval);
            tasks.AddTask(object, static_cast<float>(i % 7), static_cast<float>(i % 5));
            objects.push_back(object);
        }

        frame_us.reserve(static_cast<std::size_t>(frames));
        for (int frame = 0; frame < frames; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            tasks.Update();
            messages.Dispatch();
            tasks.Draw();
            const auto end = std::chrono::steady_clock::now();
            frame_us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
        for (const auto& object : objects) total_messages += object->m_message_count;
        tasks.RemoveAllTasks();
    }
    messages.Release();
    Game::Global::C_GlobalDataManager::Destroy(Game::Global::g_global_data_manager);
    Orvin::Memory::g_general_memory_pool->Release();  // the pool ends itself
    Orvin::Memory::g_general_memory_pool = nullptr;

    // The first frame starts every coroutine; report it apart from the steady ones.
    std::vector<double> steady(frame_us.begin() + 1, frame_us.end());
    std::sort(steady.begin(), steady.end());
    double sum = 0.0;
    for (const double us : steady) sum += us;
    std::printf("objects: %d, frames: %d, messages delivered: %lld\n", kObjectCount, frames, total_messages);
    std::printf("first frame (starts every coroutine): %.1f us\n", frame_us.front());
    if (!steady.empty()) {
        std::printf("later frames: mean %.1f us, median %.1f us, min %.1f us, max %.1f us\n",
                    sum / static_cast<double>(steady.size()), steady[steady.size() / 2], steady.front(),
                    steady.back());
    }
    const long long expected = static_cast<long long>(kObjectCount) * frames / kMessageInterval;
    return total_messages >= expected - kObjectCount ? 0 : 1;
}
