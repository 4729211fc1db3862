#pragma once

#include <cstdint>

#include "engine/draw/IndexInstancingDrawer.h"
#include "engine/draw/PrimitiveDrawer.h"
#include "engine/draw/SamplerHandle.h"
#include "engine/math/Matrix.h"
#include "engine/memory/Allocator.h"
#include "game/draw/SpriteRecord.h"

namespace Game::Draw {

// The frame's sprites over one engine drawer D:
//  - C_PrimitiveDrawer: one draw per sprite with its own texture, blend state
//    and world matrix, transformed by the vertex shader;
//  - C_IndexInstancingDrawer: corners transformed here and every sprite of the
//    frame drawn in batches with the first sprite's texture and blend state.
template <class D>
class C_SpriteDrawer : public IC_SpriteDrawer {
public:
    using SamplerPtr = Orvin::Utility::C_SharedPtr<Orvin::Draw::SamplerManager::IC_SamplerHandle>;
    using ShaderPtr = Orvin::Utility::C_SharedPtr<Orvin::Resource::ShaderManager::IC_ShaderObject>;

    // Room for 2,048 sprites in either form before the ring restarts.
    static constexpr std::uint32_t kSpritesPerRing = 2048;

    C_SpriteDrawer();
    ~C_SpriteDrawer() override;
    C_SpriteDrawer(const C_SpriteDrawer&) = delete;
    C_SpriteDrawer& operator=(const C_SpriteDrawer&) = delete;

    // The sprite shaders by name and the engine drawer's buffers.
    void Initialize();
    void SetSamplerState(const SamplerPtr& sampler);
    void Add(const S_SpriteRecord& record) override;
    // Empties the queue, then binds the drawer's state.
    void Clear();
    // No culling, the sampler, the shaders and buffers; again right before Draw,
    // since the drawers flushed before bind their own.
    void BindRenderState();
    // Draws the queue; it stays until the next Clear.
    void Draw();

    std::size_t GetRecordCount() const { return m_records.size(); }

    D m_engine_drawer;
    Orvin::Math::S_Matrix4x4 m_view;
    Orvin::Math::S_Matrix4x4 m_projection;
    ShaderPtr m_vertex_shader;
    std::uint32_t m_sampler_slot = 0;
    SamplerPtr m_sampler;
    // This frame's queue in the order of Add. Emptying it keeps its room, so a
    // frame like the last one queues without allocating.
    Orvin::Vector<S_SpriteRecord> m_records;
    Orvin::Vector<S_SpriteVertex> m_vertex_store;  // instancing form only

private:
    void InitializeBuffers();
    // False while a shader of the set is missing: the drawer then draws nothing
    // rather than with what another drawer left bound.
    bool m_is_state_complete = false;
};

using C_PrimitiveSpriteDrawer = C_SpriteDrawer<Orvin::Draw::C_PrimitiveDrawer>;
using C_InstancingSpriteDrawer = C_SpriteDrawer<Orvin::Draw::C_IndexInstancingDrawer>;

extern template class C_SpriteDrawer<Orvin::Draw::C_PrimitiveDrawer>;
extern template class C_SpriteDrawer<Orvin::Draw::C_IndexInstancingDrawer>;

}  // namespace Game::Draw
