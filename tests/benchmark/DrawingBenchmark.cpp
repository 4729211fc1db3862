// CPU milliseconds a frame of the drawers under load, headless: 6000 textured
// quads through the sprite drawers, 5000 particles through the instancing
// drawer and 1000 playing eight-part animations. Run from the game's working
// folder (build/game) so the shaders load.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "BenchTiming.h"
#include "engine/d3d11/Device.h"
#include "engine/d3d11/RenderStates.h"
#include "engine/memory/GeneralMemoryPool.h"
#include "engine/spritestudio/AnimationPlayer.h"
#include "engine/spritestudio/PartGeometry.h"
#include "game/global/GlobalDataManager.h"
#include "game/global/ResourceManager.h"
#include "game/object/Effects.h"
#include "game/scene/SceneManager.h"
#include "platform/gpu/GpuDriverTime.h"
#include "platform/gpu/GpuSwapChain.h"
#include "platform/gpu/GpuTestWindow.h"
#include "support/PlainScene.h"
#include "support/TextureHandleSupport.h"
#include "tools/ssdata/SSDataWriter.h"

using namespace Orvin;
namespace GameDraw = Game::Draw;
namespace Global = Game::Global;
using BenchTiming::Clock;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Half of these go to the 3D sprite drawer and half to the 2D one.
constexpr int kQuads = 6000;
constexpr int kParticles = 5000;
constexpr int kFigures = 1000;
constexpr int kPartsPerFigure = 8;
constexpr int kWarmUpFrames = 10;
// Also the divisor of every per-frame figure, so a timer must have gathered exactly this many
// frames when it is printed.
constexpr int kMeasuredFrames = 60;

using BenchTiming::Milliseconds;

// Adds the time one call takes to a running total, and apart from it the time
// the driver spent inside the draw calls made meanwhile (a software rasteriser
// shades and sets up the primitives there).
struct S_Timer {
    Clock::duration m_total{};
    std::uint64_t m_driver_nanoseconds = 0;
    void Time(const std::function<void()>& work) {
        // The result is dropped on purpose: this call empties the driver's counter, so that the
        // one after the work returns only what the work added.
        Platform::Gpu::TakeDriverTime();
        const auto start = Clock::now();
        work();
        m_total += Clock::now() - start;
        m_driver_nanoseconds += Platform::Gpu::TakeDriverTime().m_nanoseconds;
    }
    // A total of 120 ms over the 60 frames gives 2 ms. If the driver took 30,000,000 ns of that,
    // its share is 0.5 ms and the engine's is 1.5 ms.
    double PerFrame() const { return Milliseconds(m_total) / kMeasuredFrames; }
    double DriverPerFrame() const { return static_cast<double>(m_driver_nanoseconds) / 1e6 / kMeasuredFrames; }
    // The engine's own part.
    double EnginePerFrame() const { return PerFrame() - DriverPerFrame(); }
};

// A figure of eight chained parts that turn and move over 60 frames.
Utility::C_SharedPtr<SpriteStudio::S_SSDataChunk> MakeFigure(const Resource::TextureManager::TextureHandlePtr& texture) {
    namespace SS = DataKit::SSData;
    // The figure is described in memory, written out as bytes and read back by the engine's own
    // reader, so the players get the same kind of chunk as from stored data.
    SS::S_SSDataDesc desc;
    desc.m_cell_maps.push_back({"map", "map.png", {}});
    desc.m_cells.push_back({"cell", 0, 0, 0, 16, 16});
    SS::S_AnimePackDesc pack;
    pack.m_name = "pack";
    for (int i = 0; i < kPartsPerFigure; ++i) {
        SS::S_PartDesc part;
        part.m_name = "part" + std::to_string(i);
        // Each part hangs from the one before it; part 0 gets -1, which stands for no parent.
        part.m_parent = static_cast<std::int16_t>(i - 1);
        pack.m_parts.push_back(part);
    }
    SS::S_AnimationDesc animation;
    animation.m_name = "anim";
    animation.m_fps = 60;
    for (int frame = 0; frame < 60; ++frame) {
        SS::S_FrameDesc frame_desc;
        for (int i = 0; i < kPartsPerFigure; ++i) {
            SS::S_EntryDesc entry;
            entry.m_part = static_cast<std::int16_t>(i);
            // The position depends on the part alone, from 100 to 170. What changes from frame to
            // frame is the rotation.
            entry.m_position_x = static_cast<std::int16_t>(100 + 10 * i);
            // Six degrees a frame make a full turn in 60 frames, so the loop closes without a
            // jump. Part 3 in frame 10 stands at 60 + 30 = 90 degrees.
            entry.m_rotation_z = static_cast<float>(frame * 6 + i * 10);
            entry.m_rotation_x = static_cast<float>(frame % 7);
            frame_desc.m_entries.push_back(entry);
        }
        animation.m_frames.push_back(frame_desc);
    }
    pack.m_animations.push_back(animation);
    desc.m_packs.push_back(pack);
    const DataKit::Bytes bytes = SS::BuildSSData(desc);
    auto chunk = SpriteStudio::ReadSSData(bytes.data(), bytes.size());
    if (chunk) {
        // The cells take the caller's texture directly, so no image called map.png has to exist. A
        // chunk that did not load skips this and is returned empty for the caller to check.
        for (auto& cell : chunk->m_cells) cell.m_texture = texture;
    }
    return chunk;
}

GameDraw::S_SpriteRecord Quad(float x, float y, float angle, const Resource::TextureManager::TextureHandlePtr& texture) {
    GameDraw::S_SpriteRecord record;
    record.m_position = Math::S_Vector3<float>(x, y, 0.0f);
    record.m_rotation = Math::S_Vector3<float>(0.0f, 0.0f, angle);
    record.m_scale = Math::S_Vector3<float>(1.0f, 1.0f, 1.0f);
    // The corners run row by row, not around the edge: the second and third are diagonal to each
    // other. The square is 8 units wide.
    const float corners[4][2] = {{0, 0}, {8, 0}, {0, 8}, {8, 8}};
    for (int i = 0; i < 4; ++i) {
        record.m_vertices[i].m_position = Math::S_Vector3<float>(corners[i][0], corners[i][1], 0.0f);
        record.m_vertices[i].m_color = Math::S_Vector4<float>(1.0f, 1.0f, 1.0f, 0.5f);
    }
    record.m_texture = texture;
    return record;
}

// The part matrices of every figure for one frame, made anew or through the
// states' kept rotations: the cost the kept rotations remove.
void ReportPartMatrices(const SpriteStudio::S_SSDataChunk& chunk) {
    // Relies on the chunk holding at least one pack with one animation, as MakeFigure builds it.
    const SpriteStudio::PartMap& parts = chunk.m_anime_packs[0].m_animations[0].m_parts;
    const Math::S_Vector3<float> position(1.0f, 2.0f, 0.0f);
    const Math::S_Vector2<float> scale(1.0f, 1.0f);
    // Every matrix adds one element to this sum, and the sum decides what is printed at the end.
    // Without that use the compiler could drop the matrix work and the times would mean nothing.
    float sink = 0.0f;
    S_Timer fresh;
    S_Timer kept;
    for (int frame = 0; frame < kMeasuredFrames; ++frame) {
        // MakeFigure writes 60 frames, so the remainder keeps the index within each part's states
        // even if more frames are measured.
        const auto state_index = static_cast<std::size_t>(frame % 60);
        fresh.Time([&] {
            for (int figure = 0; figure < kFigures; ++figure) {
                for (const auto& part : parts) {
                    const SpriteStudio::S_PartState& s = part.second.m_states[state_index];
                    // The factor is pi / 180, turning the state's degrees into radians. The
                    // rotation is worked out again for every part of every figure, which is the
                    // cost to compare with the second loop.
                    const Math::S_Matrix4x4 m = Math::MakeWorldMatrix(
                        s.m_position + position, s.m_rotation * 0.017453292f,
                        Math::S_Vector3<float>(s.m_scale.m_x * scale.m_x, s.m_scale.m_y * scale.m_y, 0.0f));
                    sink += m.m_elements[0][0];
                }
            }
        });
        kept.Time([&] {
            for (int figure = 0; figure < kFigures; ++figure) {
                for (const auto& part : parts) {
                    const Math::S_Matrix4x4 m =
                        SpriteStudio::MakePartWorldMatrix(part.second.m_states[state_index], position, scale, 1, 1);
                    sink += m.m_elements[0][0];
                }
            }
        });
    }
    std::printf("part matrices, %d figures x %d parts: made anew %.3f ms, kept rotations %.3f ms  (%g)\n", kFigures,
                kPartsPerFigure, fresh.PerFrame(), kept.PerFrame(), sink > 0 ? 0.0 : 1.0);
}

}  // namespace

int main() {
    // The last argument 0 leaves a value already in the environment alone, so the caller can pick
    // another video driver. It has to be set before the window is made, when SDL chooses its
    // driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Comes before anything allocated from the pool, such as the scene manager below.
    Memory::g_general_memory_pool = new Memory::C_GeneralMemoryPool();
    Platform::WindowHandle window = Platform::Gpu::CreateGpuTestWindow(kWidth, kHeight);
    // The device is tried only when there is a window; either failure ends the run with status 1.
    if (window == nullptr || !D3D11::InitializeDevice(window, kWidth, kHeight)) {
        std::fprintf(stderr, "no GPU device\n");
        return 1;
    }
    D3D11::CreateRenderStates();
    Game::Scene::C_SceneManager* scenes = Memory::NewInPool<Game::Scene::C_SceneManager>();
    Game::Scene::g_scene_manager_ptr = scenes;
    // The particles below are made while this scene is on top, and its task manager is the one
    // that updates and draws them.
    scenes->PushRootScene(Memory::NewInPool<C_PlainDrawingScene>());
    Global::C_GlobalDataManager::Create(Global::g_global_data_manager);
    Global::g_resource_manager->Start();
    Global::g_global_data_manager->CreateDrawers();
    Global::C_GlobalDrawers& drawers = *Global::g_global_data_manager;
    {
        // This block bounds the life of the texture, the chunk and the players, so they are gone
        // before the managers, the device and the pool are taken down.
        const auto texture = MakeWhiteTextureHandle(1);
        const auto chunk = MakeFigure(texture);
        if (!chunk) {
            std::fprintf(stderr, "figure data did not load\n");
            return 1;
        }
        std::vector<SpriteStudio::C_AnimationPlayer> players(kFigures);
        for (int i = 0; i < kFigures; ++i) {
            players[static_cast<std::size_t>(i)].SetDrawer(drawers.m_animation_drawer.Get());
            players[static_cast<std::size_t>(i)].SetSSDataChunk(chunk);
            players[static_cast<std::size_t>(i)].SetLoop(true);
            // Start frames are spread over the animation, so the figures do not all show the same
            // state: player 61 starts at frame 1.
            players[static_cast<std::size_t>(i)].SetCurrentFrame(static_cast<std::uint32_t>(i % 60));
            // A grid of 40 columns and 25 rows, 20 units apart. Player 41 falls in column 1 of row
            // 1, at x = -380 and y = -230.
            players[static_cast<std::size_t>(i)].m_position =
                Math::S_Vector3<float>(static_cast<float>(i % 40) * 20.0f - 400.0f, static_cast<float>(i / 40) * 20.0f - 250.0f, 0.0f);
        }

        // Particles that live through the whole run, spread over the view.
        Game::Task::C_TaskManager& tasks = scenes->GetTopScene()->GetTaskManager();
        for (int i = 0; i < kParticles; ++i) {
            Game::Object::S_ParticleSettings settings;
            settings.m_velocity = Math::S_Vector2<float>(0.1f, 0.05f);
            settings.m_size = Math::S_Vector2<float>(8.0f, 8.0f);
            settings.m_size_growth = Math::S_Vector2<float>(0.01f, 0.01f);
            settings.m_spin_degrees = 3.0f;
            settings.m_alpha = 255;
            settings.m_alpha_step = 0;
            // The loop runs only 70 frames and the alpha never steps down, so the load stays at
            // the full number of particles from the first frame to the last.
            settings.m_life = 1000000;
            const auto handle = Game::Object::CreateGeneralParticle(settings, drawers.m_particle_drawer.Get());
            auto* particle = Game::Object::FindObjectOfKind<Game::Object::C_SpriteDrawObject>(handle);
            particle->SetTextures(&texture, 1);
            // A grid of 100 columns and 50 rows, 8 units apart. Particle 250 falls in column 50 of
            // row 2, at x = 0 and y = -184.
            particle->m_local_position = Math::S_Vector3<float>(static_cast<float>(i % 100) * 8.0f - 400.0f,
                                                                static_cast<float>(i / 100) * 8.0f - 200.0f, 0.0f);
        }

        // Filling the drawers and flushing them are timed apart, with one timer for each kind of
        // load.
        S_Timer queue_quads, queue_particles, queue_figures;
        S_Timer flush_3d, flush_2d, flush_particles, flush_figures;
        Platform::Gpu::SetDriverTiming(true);
        for (int frame = 0; frame < kWarmUpFrames + kMeasuredFrames; ++frame) {
            // The totals are thrown away once the warm-up is over, so they cover frames 10 to 69,
            // the 60 that PerFrame divides by.
            if (frame == kWarmUpFrames) {
                queue_quads = queue_particles = queue_figures = S_Timer();
                flush_3d = flush_2d = flush_particles = flush_figures = S_Timer();
            }
            drawers.BeginFrame();
            const float angle = static_cast<float>(frame) * 0.05f;
            // Each pass of the loop adds one quad to either drawer, so half of kQuads passes queue
            // them all. Building the records is part of the time.
            queue_quads.Time([&] {
                for (int i = 0; i < kQuads / 2; ++i) {
                    drawers.m_sprite_drawer_3d->Add(Quad(static_cast<float>(i % 80) * 10.0f - 400.0f,
                                                         static_cast<float>(i / 80) * 10.0f - 200.0f, angle, texture));
                    drawers.m_sprite_drawer_2d->Add(Quad(static_cast<float>(i % 80) * 16.0f,
                                                         static_cast<float>(i / 80) * 16.0f, angle, texture));
                }
            });
            queue_particles.Time([&] {
                // The scene's tasks move the particles and then queue them, so this figure holds
                // both the update and the queueing.
                tasks.Update();
                tasks.Draw();
            });
            queue_figures.Time([&] {
                for (auto& player : players) {
                    player.Update(player.GetFrameCount(), 60);
                    player.Draw();
                }
            });
            // From here the queued work is drawn, one drawer after another. Each binds its own
            // state first, since the drawer before it has left a different one, and that binding
            // counts towards its flush.
            flush_figures.Time([&] {
                drawers.m_animation_drawer->SetRenderState();
                drawers.m_animation_drawer->Draw();
            });
            flush_3d.Time([&] {
                drawers.m_sprite_drawer_3d->BindRenderState();
                drawers.m_sprite_drawer_3d->Draw();
            });
            flush_particles.Time([&] {
                drawers.m_particle_drawer->BindRenderState();
                drawers.m_particle_drawer->Draw();
            });
            flush_2d.Time([&] {
                drawers.m_sprite_drawer_2d->BindRenderState();
                drawers.m_sprite_drawer_2d->Draw();
            });
            // Outside every timer, so presenting is in none of the figures. The first 0 asks for
            // no wait for the vertical blank.
            D3D11::g_device->m_swap_chain->Present(0, 0);
        }
        // In each pair below the two numbers add up to the whole time of that flush.
        std::printf("CPU ms a frame, mean of %d frames (after %d to warm up); a flush as the engine's part + the\n"
                    "driver's time inside the draw calls:\n",
                    kMeasuredFrames, kWarmUpFrames);
        std::printf("  %d quads (3D and 2D sprite drawers): queue %.3f, flush 3D %.3f + %.3f, 2D %.3f + %.3f\n",
                    kQuads, queue_quads.PerFrame(), flush_3d.EnginePerFrame(), flush_3d.DriverPerFrame(),
                    flush_2d.EnginePerFrame(), flush_2d.DriverPerFrame());
        std::printf("  %d particles (instancing drawer):     update and queue %.3f, flush %.3f + %.3f\n", kParticles,
                    queue_particles.PerFrame(), flush_particles.EnginePerFrame(), flush_particles.DriverPerFrame());
        std::printf("  %d figures x %d parts (animation):  update and queue %.3f, flush %.3f + %.3f\n", kFigures,
                    kPartsPerFigure, queue_figures.PerFrame(), flush_figures.EnginePerFrame(),
                    flush_figures.DriverPerFrame());
        // Driver timing is needed only for the drawing loop; the matrix comparison makes no draw
        // calls.
        Platform::Gpu::SetDriverTiming(false);
        ReportPartMatrices(*chunk);
        drawers.BeginFrame();
    }
    // Teardown runs roughly backwards through the setup: resources, managers and scenes go while
    // the device still exists, then the device, then its window.
    Global::g_resource_manager->Clear();
    Global::C_GlobalDataManager::Destroy(Global::g_global_data_manager);
    scenes->Finalize();
    // The scene manager came from the pool, so it is destroyed through the matching deleter while
    // the pool is still there. The global pointer is cleared after it, so that it does not dangle.
    Utility::S_DefaultDeleter<Game::Scene::C_SceneManager>()(scenes);
    Game::Scene::g_scene_manager_ptr = nullptr;
    D3D11::ReleaseRenderStates();
    D3D11::FinalizeDevice();
    Platform::Gpu::DestroyGpuTestWindow(window);
    // Last of all, since the objects made above were allocated from this pool.
    Memory::g_general_memory_pool->Release();
    Memory::g_general_memory_pool = nullptr;
    return 0;
}
