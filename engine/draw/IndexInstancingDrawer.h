#pragma once

#include <cstdint>

#include "engine/draw/PrimitiveDrawer.h"
#include "engine/memory/Allocator.h"

namespace Orvin::Draw {

// Copies of one small indexed shape batched into a dynamic vertex ring and a
// dynamic index ring. Both rings hold exactly one batch; the batch counters
// carry over from flush to flush, so a frame's instances follow the last
// frame's until the batch is full and the rings restart.
class C_IndexInstancingDrawer : public C_DrawerBase {
public:
    struct S_SetupDesc {
        std::uint32_t m_vertex_stride = 0;
        std::uint32_t m_vertices_per_instance = 0;
        std::uint32_t m_indices_per_instance = 0;
        const std::uint32_t* m_index_template = nullptr;
        std::uint32_t m_instances_per_batch = 0;
    };

    C_IndexInstancingDrawer();
    ~C_IndexInstancingDrawer();

    // Stores the shape and creates both rings; called once by the owner.
    void Setup(const S_SetupDesc& desc);
    // The vertex ring at slot 0 with the stride, the index ring as 32-bit indices.
    void BindBuffers() override;
    // Writes every queued instance into the rings, draws them, empties the queue.
    void Flush();

    GeneralBufferPtr m_vertex_buffer;
    GeneralBufferPtr m_index_buffer;
    std::uint32_t m_vertices_per_instance = 0;
    std::uint32_t m_vertex_stride = 0;
    std::uint32_t m_indices_per_instance = 0;
    std::uint32_t m_instances_per_batch = 0;
    std::uint32_t m_instances_in_batch = 0;
    std::uint32_t m_start_index = 0;
    // One pointer per instance to its vertices, valid until the next Flush.
    // Emptying it keeps its room, so queuing a frame like the last allocates nothing.
    Vector<const void*> m_queue;
    Vector<std::uint32_t> m_index_template;
    Vector<std::uint32_t> m_scratch_indices;
};

}  // namespace Orvin::Draw
