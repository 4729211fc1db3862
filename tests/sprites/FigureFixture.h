#pragma once

#include <string>
#include <vector>

#include <initializer_list>

#include "game/collision/CollisionWorld.h"
#include "game/object/SpriteStudioDrawObject.h"
#include "game/task/Task.h"
#include "spritestudio/SpriteStudioFixture.h"

// Small test figures: pack "pack", animation "anim" of two frames at 30 a
// second; part i is a 100 x 50 cell at (30 i, 0). In frame 0 part i carries
// the collision kind kinds[i] (0: no collision data); frame 1 carries none.
namespace FigureTest {

namespace SS = DataKit::SSData;

inline SS::S_SSDataDesc FigureDesc(const std::vector<int>& kinds) {
    const int count = static_cast<int>(kinds.size());
    SS::S_SSDataDesc desc = SpriteStudioTest::SimpleDesc(count, 2);
    SS::S_AnimationDesc& anim = SpriteStudioTest::Anim(desc);
    std::vector<SS::S_UserEntryDesc> first_frame;
    for (int i = 0; i < count; ++i) {
        desc.m_packs[0].m_parts[static_cast<std::size_t>(i)].m_bounds_type = 1;
        SS::S_InitialDesc initial;
        initial.m_position[0] = static_cast<std::int16_t>(300 * i);  // tenths
        anim.m_initial.push_back(initial);
        if (kinds[static_cast<std::size_t>(i)] == 0) continue;
        SS::S_UserEntryDesc user;
        user.m_part = static_cast<std::int16_t>(i);
        user.m_integer = kinds[static_cast<std::size_t>(i)];
        first_frame.push_back(user);
    }
    anim.m_user_data = {first_frame, {}};
    return desc;
}

inline SpriteStudioTest::ChunkHandle Figure(const std::vector<int>& kinds) {
    return SpriteStudioTest::Read(FigureDesc(kinds));
}

// The figure's part names in the order of its colliders.
inline std::string ColliderNames(const Game::Object::C_Object& object) {
    std::string names;
    for (const auto& collider : object.m_colliders) {
        if (!names.empty()) names += " ";
        names += collider->GetName().c_str();
        names += collider->m_kind == 1 ? ":a" : collider->m_kind == 2 ? ":d" : ":?";
    }
    return names;
}

// One collision pass over the objects in a world over the stage's area, as
// the task manager runs it.
inline void CollisionPass(std::initializer_list<Game::Task::C_Task::ObjectPtr> objects) {
    Game::Collision::C_CollisionWorld world;
    world.Initialize(Game::Collision::S_CollisionRect{-4000, -4000, 4000, 4000});
    Game::Task::TaskList tasks;
    for (const auto& object : objects) tasks.push_back(Orvin::Utility::MakeShared<Game::Task::C_Task>(object, 0.0f, 0.0f));
    world.RunCollisionPass(tasks);
}

}  // namespace FigureTest
