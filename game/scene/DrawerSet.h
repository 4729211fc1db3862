#pragma once

namespace Game::Scene {

// The drawers' per-frame passes as the scene manager drives them. The global
// data manager provides them; with none set the passes do nothing.
//  - ResetTextCount: before the scenes update, so the text queued by this
//    frame's updates is what the frame draws.
//  - BeginFrame: before the scenes queue their drawing; front-face culling, the
//    model drawer bound and its list cleared, the animation drawer's frame begun,
//    the 2D, 3D and particle sprite queues cleared, the primitive drawer bound,
//    the text and damage-digit queues cleared.
//  - FlushFrame: after the scenes; draws in the frame's fixed order: models,
//    SpriteStudio parts, 3D sprites, damage digits, particles, text, 2D sprites.
class IC_DrawerSet {
public:
    virtual ~IC_DrawerSet() = default;
    virtual void ResetTextCount() = 0;
    virtual void BeginFrame() = 0;
    virtual void FlushFrame() = 0;
};

}  // namespace Game::Scene
