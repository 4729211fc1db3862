#pragma once

#include "engine/draw/PrimitiveDrawer.h"
#include "engine/draw/SamplerHandle.h"
#include "engine/math/Matrix.h"
#include "engine/spritestudio/AnimationDrawer.h"
#include "engine/utility/UniquePtr.h"
#include "game/draw/ModelDataListDrawer.h"
#include "game/draw/SpriteAlphanumeric.h"
#include "game/draw/SpriteDrawer.h"
#include "game/scene/DrawerSet.h"

namespace Game::Global {

// The drawers every scene shares, part of the global data manager. They are
// made by the manager's CreateDrawers and destroyed by DestroyDrawers, which
// the manager calls before it releases the Lua state. While they exist they
// are the scene manager's drawer passes.
class C_GlobalDrawers : public Scene::IC_DrawerSet {
public:
    template <class T>
    using Owned = Orvin::Utility::C_UniquePtr<T, Orvin::Utility::S_DefaultDeleter<T>>;

    // The view the 3D drawers start with: from (0, 0, 1000) towards the origin,
    // transposed.
    static Orvin::Math::S_Matrix4x4 DefaultView();
    // The 3D projection: a quarter turn of view at 16:9, depth 0.1 to 1000, transposed.
    static Orvin::Math::S_Matrix4x4 DefaultProjection();
    // Screen pixels, (0, 0) top left to (1280, 720) bottom right, transposed.
    static Orvin::Math::S_Matrix4x4 ScreenProjection();

    // Builds the projection into `projection` and makes every drawer with its
    // shaders, buffers, sampler and matrices (a drawer already there is
    // destroyed first), then hands the passes to the scene manager.
    void CreateDrawers(Orvin::Math::S_Matrix4x4& projection);
    // Takes the passes off the scene manager and destroys the drawers, the
    // last made first.
    void DestroyDrawers();

    void ResetTextCount() override;
    void BeginFrame() override;
    void FlushFrame() override;

    Owned<Orvin::SpriteStudio::C_AnimationDrawer> m_animation_drawer;
    Owned<Draw::C_PrimitiveSpriteDrawer> m_sprite_drawer_3d;
    Owned<Draw::C_PrimitiveSpriteDrawer> m_sprite_drawer_2d;
    Owned<Orvin::Draw::C_PrimitiveDrawer> m_primitive_drawer;
    Owned<Draw::C_InstancingSpriteDrawer> m_particle_drawer;
    Owned<Draw::C_SpriteAlphanumeric> m_alphanumeric;
    Owned<Draw::C_ModelDataListDrawer> m_model_list_drawer;
    Owned<Draw::C_InstancingSpriteDrawer> m_damage_font_drawer;

protected:
    C_GlobalDrawers() = default;
    ~C_GlobalDrawers() override;
};

}  // namespace Game::Global
