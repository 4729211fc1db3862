// Times the collision pass over a crowd of colliders and prints the figures.
// Not a test: it asserts nothing and runs only when asked for.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/memory/GeneralMemoryPool.h"
#include "game/collision/Box2DCollider.h"
#include "game/collision/CollisionWorld.h"
#include "game/collision/Physics.h"
#include "game/collision/QuadrangleCollider.h"
#include "game/object/Object.h"

namespace {

using namespace Game::Collision;
using Game::Object::C_Object;
using Point = Orvin::Math::S_Vector2<float>;

// The overrides are empty because Run moves the bodies itself; no object logic adds to the
// measured time.
class C_Body : public C_Object {
public:
    void Update() override {}
    void Draw() override {}
    void MessageProcess(const Orvin::String&, Game::Object::eType, const Orvin::String&) override {}
};

// A fixed sequence, so that every run measures the same scene.
std::uint32_t g_seed = 12345u;
// The seed wraps modulo 2^32. The shift keeps its upper 24 bits, which a float holds exactly, and
// the division makes them a fraction from 0 to just under 1: 0.5 between -5 and 5 gives 0. The
// seed runs on from one scene to the next, so adding or reordering calls in main changes the later
// scenes.
float Random(float low, float high) {
    g_seed = g_seed * 1664525u + 1013904223u;
    return low + (high - low) * static_cast<float>(g_seed >> 8) / static_cast<float>(1u << 24);
}

// Objects spread over the given range of x and y.
void Run(const char* scene, int object_count, float half_width, float low_y, float high_y, int frames) {
    const Game::Object::eType types[] = {Game::Object::PLAYER, Game::Object::ENEMY, Game::Object::OBSTACLE,
                                         Game::Object::ENEMY_OBJECT};
    std::vector<Orvin::Utility::C_SharedPtr<C_Body>> bodies;
    for (int i = 0; i < object_count; ++i) {
        auto body = Orvin::Utility::MakeShared<C_Body>();
        body->m_type = types[i % 4];
        body->m_local_position = C_Object::Vector3(Random(-half_width, half_width), Random(low_y, high_y), 0.0f);
        body->m_input_force = C_Object::Vector3(Random(-5, 5), Random(-5, 5), 0.0f);
        auto box = MakeBox2DCollider(body.Get());
        box->m_rect = S_CollisionRect{-30, 0, 30, 140};
        box->m_hit_mask = 0xF;
        box->m_kind = COLLIDER_KIND_TERRAIN;
        // The box goes into the terrain list and the quadrangle below into the other, which makes
        // the two colliders an object that the printed count assumes.
        body->m_terrain_colliders.push_back(box);
        auto quad = MakeQuadrangleCollider(body.Get());
        quad->m_quadrangle = S_Quadrangle{Point(0, 100), Point(60, 100), Point(0, 40), Point(60, 40)};
        quad->m_hit_mask = 0xF;
        // Together with the cycle of four types, this gives PLAYER and OBSTACLE bodies the attack
        // shapes, and ENEMY and ENEMY_OBJECT bodies the defense shapes.
        quad->m_kind = i % 2 == 0 ? COLLIDER_KIND_ATTACK : COLLIDER_KIND_DEFENSE;
        body->m_colliders.push_back(quad);
        bodies.push_back(body);
    }

    std::vector<C_Object::Vector3> starts;
    for (auto& body : bodies) starts.push_back(body->m_local_position);
    Game::Task::TaskList tasks;
    for (auto& body : bodies) tasks.push_back(Orvin::Utility::MakeShared<Game::Task::C_Task>(body, 0.0f, 0.0f));
    C_CollisionWorld world;
    // The widest scene places bodies up to 3900 across and 3800 up. The quadrangle adds 60 across
    // and the box 140 up, so they reach 3960 and 3940 before the small step of movement, still
    // inside the 4000 edge.
    world.Initialize(S_CollisionRect{-4000, -4000, 4000, 4000});
    std::vector<double> times;
    std::size_t hits = 0;
    std::size_t candidates = 0;
    for (int frame = 0; frame < frames; ++frame) {
        // Every pass starts from the same scene: the bodies back where they
        // were made, then one step of their velocities.
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            bodies[i]->m_local_position = starts[i];
            IntegrateObjectMovement(*bodies[i]);
        }
        const auto start = std::chrono::steady_clock::now();
        world.RunCollisionPass(tasks);
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        hits += world.m_script_hits.size();
        // The candidates are gathered after the clock has stopped, so counting them does not
        // lengthen the pass.
        CollisionPairs pairs;
        world.m_terrain_tree.GetCollisionPairs(pairs);
        world.m_hit_tree.GetCollisionPairs(pairs);
        candidates += pairs.size();
    }
    // Sorting puts the shortest pass first and the longest last, and the median in the middle;
    // with 300 passes that is element 150, the upper of the two middle ones.
    std::sort(times.begin(), times.end());
    double total = 0;
    for (double t : times) total += t;
    std::printf("%s: %d colliders (%d objects), %d passes: mean %.1f us, median %.1f us, min %.1f us, "
                "max %.1f us; %.0f candidate pairs and %.0f hits a pass\n",
                scene, object_count * 2, object_count, frames, total / frames, times[times.size() / 2], times.front(),
                times.back(), static_cast<double>(candidates) / frames, static_cast<double>(hits) / frames);
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to 1. At least one pass is needed, since
    // Run divides by the count and reads the first and last times.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    Orvin::Memory::g_general_memory_pool = new Orvin::Memory::C_GeneralMemoryPool();
    // The stage's playing space, crowded: every box touches several others.
    Run("stage", 2000, 2000, -200, 1200, frames);
    // The same space with a quarter of the bodies, to show how the cost grows with the crowd.
    Run("stage", 500, 2000, -200, 1200, frames);
    // The whole area of the trees.
    Run("area", 2000, 3900, -3900, 3800, frames);
    // Each Run has destroyed its bodies, tasks and world on returning, so none of them outlives
    // the pool.
    Orvin::Memory::g_general_memory_pool->Release();
    Orvin::Memory::g_general_memory_pool = nullptr;
    return 0;
}
