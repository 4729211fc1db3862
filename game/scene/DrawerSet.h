#pragma once

namespace Game::Scene {

// The drawers' per-frame passes as the scene manager drives them: the text
// queue reset before the updates, the begin pass before the scenes queue their
// drawing, and the flush pass (the frame's drawing order) after. The global
// data manager provides them; with none set the passes do nothing.
class IC_DrawerSet {
public:
    virtual ~IC_DrawerSet() = default;
    virtual void ResetTextCount() = 0;
    virtual void BeginFrame() = 0;
    virtual void FlushFrame() = 0;
};

}  // namespace Game::Scene
