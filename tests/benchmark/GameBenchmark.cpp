// talvira_bench [frames] [objects] [particles] [colliders]: the real engine, the
// global data manager and the Lua interface over a scene of script-driven
// sprite objects whose states are Lua coroutines yielding once a frame, live
// particles and colliders in the scene's collision world, every object drawn as
// a textured quad; headless. Prints milliseconds a frame (median, best, worst)
// for the update; for the update with the engine's draw submission, that is
// without the time the driver spends inside the draw calls (a software
// rasteriser shades and sets up the primitives there, on this thread); for the
// driver's draw calls alone; and for the whole of the update and the drawing.
// Each frame is timed once the rasteriser has finished the frames before it,
// which it would otherwise still be drawing on every processor beside the update.
// Defaults: 600 frames, 1000 objects, 5000 particles, 500 colliders. Each count
// is a whole number in decimal digits alone, up to a million (frames from 1);
// anything else is refused with the usage line and status 2, before the
// window opens.
#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/GameFolder.h"
#include "engine/d3d11/Device.h"
#include "engine/input/Gamepad.h"
#include "engine/resource/sound/SoundManager.h"
#include "game/collision/CollisionWorld.h"
#include "game/global/ResourceManager.h"
#include "game/scene/SceneManager.h"
#include "game/scene/ScreenScenes.h"
#include "game/state/LuaCall.h"
#include "platform/gpu/GpuDriverTime.h"
#include "platform/window/WindowTesting.h"

namespace {

struct S_Counts {
    int m_frames = 600;
    int m_objects = 1000;
    int m_particles = 5000;
    int m_colliders = 500;
};

S_Counts g_counts;

constexpr long kMostCount = 1000000;
constexpr int kUsageStatus = 2;
const char* const kCountNames[] = {"frames", "objects", "particles", "colliders"};
constexpr int kCountArguments = sizeof(kCountNames) / sizeof(kCountNames[0]);

// Digits alone: a sign, a space, a fraction or a trailing letter would be read
// by atoi as some other count, or as none. The bound keeps the arithmetic on
// the frame count (the particles live it and a hundred more) far from overflow.
bool ReadCount(const char* text, long lowest, int& count) {
    if (*text == '\0') return false;
    long value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return false;
        value = value * 10 + (*c - '0');
        if (value > kMostCount) return false;
    }
    if (value < lowest) return false;
    count = static_cast<int>(value);
    return true;
}

bool ReadCounts(int argc, char** argv, S_Counts& counts) {
    int* const fields[] = {&counts.m_frames, &counts.m_objects, &counts.m_particles, &counts.m_colliders};
    if (argc - 1 > kCountArguments) {
        std::fprintf(stderr, "talvira_bench: at most %d counts\n", kCountArguments);
        return false;
    }
    for (int i = 1; i < argc; ++i) {
        const long lowest = i == 1 ? 1 : 0;
        if (!ReadCount(argv[i], lowest, *fields[i - 1])) {
            std::fprintf(stderr, "talvira_bench: \"%s\" is not a count of %s (a whole number from %ld to %ld)\n",
                         argv[i], kCountNames[i - 1], lowest, kMostCount);
            return false;
        }
    }
    return true;
}

// Without its textures the scene would draw nothing, and its figures would be
// those of an empty frame.
bool BenchTexturesLoaded() {
    const Game::Global::C_ResourceManager* resources = Game::Global::g_resource_manager;
    return resources != nullptr && resources->GetTexture("white") && resources->GetTexture("effect_00");
}

// The objects walk back and forth, each its own coroutine; the particles live
// for the whole run; the first objects carry a collider each.
const char* const kSetUp =
    "function BenchWalk(h)\n"
    "  local step = Vector3(1, 0, 0)\n"
    "  local back = Vector3(-1, 0, 0)\n"
    "  while true do\n"
    "    for _ = 1, 30 do AddLocalPosition(h, step) coroutine.yield() end\n"
    "    for _ = 1, 30 do AddLocalPosition(h, back) coroutine.yield() end\n"
    "  end\n"
    "end\n"
    "function BenchSetUp(objects, particles, colliders, life)\n"
    "  for i = 1, objects do\n"
    "    local h = CreateGameObject(CreateGameObjectType.SPRITE_3D_OBJ, 0, i % 7)\n"
    "    SpriteDrawObjectSetTextures(h, 'white')\n"
    "    SpriteDrawObjectSetVertexPositions(h, Vector2(12, 12))\n"
    "    SetLocalPosition(h, Vector3((i % 40) * 20 - 400, math.floor(i / 40) * 20 - 250, 100))\n"
    "    if i <= colliders then\n"
    "      SpriteDrawObjectAddDefenseCollider(h, 2, '', 'body', Vector2(-6, 6), Vector2(6, 6), Vector2(-6, -6),"
    " Vector2(6, -6))\n"
    "      SetType(h, ObjectType.ENEMY)\n"
    "    end\n"
    "    ChangeState(h, 'BenchWalk', '', '')\n"
    "  end\n"
    "  for i = 1, particles do\n"
    "    local p = CreateGeneralParticle((i % 3) * 0.01, 0, 6, 6, 0, 0, 1, 255, 0, life)\n"
    "    SetLocalPosition(p, Vector3((i % 100) * 8 - 400, math.floor(i / 100) * 8 - 200, 100))\n"
    "    SpriteDrawObjectSetTextures(p, 'effect_00')\n"
    "  end\n"
    "end\n";

class C_BenchScene final : public Game::Scene::C_BaseScene {
public:
    bool Initialize() override {
        if (!BenchTexturesLoaded()) {
            std::fprintf(stderr, "bench set-up: the textures \"white\" and \"effect_00\" are not loaded\n");
            return false;
        }
        Game::Scene::SetUpSceneCollisionWorld(m_collision_world, m_task_manager);
        lua_State* L = Game::State::GetMainLuaState();
        if (L == nullptr || luaL_dostring(L, kSetUp) != LUA_OK) return false;
        lua_getglobal(L, "BenchSetUp");
        lua_pushinteger(L, g_counts.m_objects);
        lua_pushinteger(L, g_counts.m_particles);
        lua_pushinteger(L, g_counts.m_colliders);
        lua_pushinteger(L, g_counts.m_frames + 100);
        if (lua_pcall(L, 4, 0, 0) != LUA_OK) {
            std::fprintf(stderr, "bench set-up: %s\n", lua_tostring(L, -1));
            lua_pop(L, 1);
            return false;
        }
        return true;
    }
    int Update() override {
        m_task_manager.Update();
        return 0;
    }
    void Draw() override { m_task_manager.Draw(); }
    void Finalize() override { m_task_manager.RemoveAllTasks(); }

private:
    Game::Collision::C_CollisionWorld m_collision_world;
};

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The frame loop's own order, timed: the scenes' update, then their draw
// submission; the present (the rasteriser's work) is not counted.
class C_BenchWindow final : public Orvin::Game::C_MainWindow {
public:
    void Initialize() override {
        C_MainWindow::Initialize();
        // Over the logo, which neither updates nor draws beneath it.
        Game::Scene::g_scene_manager->PushScene(Orvin::Utility::MakeShared<C_BenchScene>(), false, false);
    }
    void Update() override {
        using Clock = std::chrono::steady_clock;
        static const float kClear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        Orvin::D3D11::C_Device* device = Orvin::D3D11::g_device;
        device->m_immediate_context->ClearRenderTargetView(device->m_render_target_view, kClear);
        device->m_immediate_context->ClearDepthStencilView(
            device->m_depth_stencil_view, Platform::Gpu::CLEAR_DEPTH | Platform::Gpu::CLEAR_STENCIL, 1.0f, 0);
        Orvin::Input::UpdateGamepads();
        // The rasteriser's work on the frames before is not the engine's: it
        // is done before the timing starts, not beside the update.
        Platform::Gpu::FinishDriverWork();
        Platform::Gpu::SetDriverTiming(true);
        const Clock::time_point start = Clock::now();
        const int result = Game::Scene::g_scene_manager->Update();
        const Clock::time_point updated = Clock::now();
        Game::Scene::g_scene_manager->Draw();
        const Clock::time_point drawn = Clock::now();
        const Platform::Gpu::S_GpuDriverTime driver = Platform::Gpu::TakeDriverTime();
        Platform::Gpu::SetDriverTiming(false);
        Orvin::Resource::SoundManager::UpdateSounds();
        device->m_swap_chain->Present(1, 0);
        // The first two frames apply the pushes and make the objects.
        if (++m_frame > 2) {
            m_update.push_back(Milliseconds(updated - start));
            const double driver_ms = static_cast<double>(driver.m_nanoseconds) / 1e6;
            m_total.push_back(Milliseconds(drawn - start));
            m_driver.push_back(driver_ms);
            m_submission.push_back(m_total.back() - driver_ms);
            m_draws = driver.m_draws;
        }
        if (result != 0 || m_frame >= g_counts.m_frames + 2) Platform::Testing::PostCloseRequest(GetWindowHandle());
    }
    std::vector<double> m_update;
    std::vector<double> m_submission;
    std::vector<double> m_driver;
    std::vector<double> m_total;
    std::uint64_t m_draws = 0;

private:
    int m_frame = 0;
};

void Print(const char* what, std::vector<double> values) {
    if (values.empty()) return;
    std::sort(values.begin(), values.end());
    std::printf("%-34s median %.3f ms, best %.3f ms, worst %.3f ms\n", what, values[values.size() / 2], values.front(),
                values.back());
}

}  // namespace

int main(int argc, char** argv) {
    if (!ReadCounts(argc, argv, g_counts)) {
        std::fprintf(stderr, "usage: talvira_bench [frames] [objects] [particles] [colliders]\n");
        return kUsageStatus;
    }
    if (!Orvin::Game::EnterGameFolder()) return 1;
    C_BenchWindow* window = new C_BenchWindow();
    const int status = Orvin::Game::RunApplication(window);
    // Figures are printed only for a scene that was set up and ran.
    if (status != 0 || window->m_update.empty()) {
        if (status == 0) std::fprintf(stderr, "talvira_bench: the bench scene did not run; no timings\n");
        delete window;
        return 1;
    }
    std::printf("%d frames: %d script objects, %d particles, %d colliders\n", static_cast<int>(window->m_update.size()),
                g_counts.m_objects, g_counts.m_particles, std::min(g_counts.m_colliders, g_counts.m_objects));
    Print("update:", window->m_update);
    Print("update and draw submission:", window->m_submission);
    std::printf("driver's draw calls (%llu a frame):\n", static_cast<unsigned long long>(window->m_draws));
    Print("  time inside them:", window->m_driver);
    Print("update and draw, whole:", window->m_total);
    delete window;
    return 0;
}
