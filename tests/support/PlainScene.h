#pragma once

#include <functional>
#include <utility>

#include "game/scene/BaseScene.h"

// A scene that starts, goes on every frame and draws what its owner gives it
// (nothing by default); objects made while it is on top land in its tasks.
class C_PlainDrawingScene : public Game::Scene::C_BaseScene {
public:
    C_PlainDrawingScene() = default;
    explicit C_PlainDrawingScene(std::function<void()> draw) : m_draw(std::move(draw)) {}
    bool Initialize() override { return true; }
    int Update() override { return 0; }
    void Draw() override {
        if (m_draw) m_draw();
    }
    void Finalize() override {}

private:
    std::function<void()> m_draw;
};
