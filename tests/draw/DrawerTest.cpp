/*
 * Exercises a dynamic GPU ring buffer and the instancing drawer that writes quads through two such
 * rings, checking offsets, recorded GPU calls and bytes read back. Ring tests drive Append
 * directly on a 4096-byte buffer. Drawer tests queue quad pointers, flush between starting and
 * stopping the call log, then compare the draws and maps with the drawer's counters. Both fixtures
 * build their objects after the base device fixture is set up and release them before it is torn
 * down.
 */
#include <cstring>
#include <optional>
#include <vector>

#include "engine/draw/IndexInstancingDrawer.h"
#include "engine/draw/PrimitiveDrawer.h"
#include "support/DeviceFixture.h"

using namespace Orvin;
using namespace Orvin::D3D11;
using namespace Platform::Gpu;

namespace {

class RingTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        m_ring = Memory::NewInPool<GeneralBuffer>();
        m_ring->m_capacity = 4096;
        // The size given here must equal m_capacity, since the tests expect wrapping and refusal
        // at that limit. A failed assertion leaves only SetUp; GoogleTest then skips the test body
        // but still runs TearDown.
        ASSERT_TRUE(CreateBuffer(&m_ring->m_buffer, 4096, USAGE_DYNAMIC, BIND_VERTEX_BUFFER, CPU_ACCESS_WRITE, nullptr));
    }
    void TearDown() override {
        Utility::S_DefaultDeleter<GeneralBuffer>()(m_ring);
        DeviceFixture::TearDown();
    }
    std::vector<S_GpuCall> Maps(const std::vector<S_GpuCall>& calls) const {
        std::vector<S_GpuCall> maps;
        for (const S_GpuCall& call : calls) {
            if (call.m_call == CALL_MAP) maps.push_back(call);
        }
        return maps;
    }
    GeneralBuffer* m_ring = nullptr;
};

// 36-byte vertices, four per quad, each quad's bytes distinct.
struct S_Quads {
    // Each quad takes 4 * 36 = 144 bytes. The i / 144 term shifts the pattern per quad: quad 0
    // starts with byte 0, quad 1 with (144 * 13 + 1) mod 256 = 81, so a quad written to the wrong
    // slot shows up in a memcmp.
    explicit S_Quads(std::size_t count) : m_bytes(count * 144) {
        for (std::size_t i = 0; i < m_bytes.size(); ++i) m_bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 144);
    }
    // Returns an address inside m_bytes, and the drawer's queue is handed that address, so the
    // S_Quads object must outlive the flush.
    const void* Quad(std::size_t i) const { return &m_bytes[i * 144]; }
    std::vector<std::uint8_t> m_bytes;
};

class InstancingTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        // Emplacing here rather than in a constructor delays the drawer until the device exists,
        // and the optional lets TearDown destroy it while the device is still there.
        m_drawer_storage.emplace();
        m_drawer = &*m_drawer_storage;
        // Two index triples that share corners 1 and 2, relative to the quad's own first vertex.
        const std::uint32_t quad[6] = {0, 1, 2, 1, 2, 3};
        Draw::C_IndexInstancingDrawer::S_SetupDesc desc;
        desc.m_vertex_stride = 36;
        desc.m_vertices_per_instance = 4;
        desc.m_indices_per_instance = 6;
        desc.m_index_template = quad;
        desc.m_instances_per_batch = 2048;
        m_drawer->Setup(desc);
    }
    void TearDown() override {
        m_drawer_storage.reset();
        DeviceFixture::TearDown();
    }
    // Queues quads first … first + count − 1 and flushes, returning the calls.
    std::vector<S_GpuCall> Flush(const S_Quads& quads, std::size_t first, std::size_t count) {
        for (std::size_t i = first; i < first + count; ++i) m_drawer->m_queue.push_back(quads.Quad(i));
        StartGpuCallLog();
        m_drawer->Flush();
        return StopGpuCallLog();
    }
    // Filters by call kind and, when object is not null, by the object called on. Log order is
    // kept, so a position in the result tells which call of that kind it was.
    static std::vector<S_GpuCall> Only(const std::vector<S_GpuCall>& calls, eGpuCall kind, const void* object = nullptr) {
        std::vector<S_GpuCall> kept;
        for (const S_GpuCall& call : calls) {
            if (call.m_call == kind && (object == nullptr || call.m_object == object)) kept.push_back(call);
        }
        return kept;
    }
    // The last argument, the base vertex, stays 0 because the indices written to the ring already
    // count from the start of the vertex ring.
    static S_GpuCall DrawIndexed(std::uint32_t count, std::uint32_t start) {
        return MakeGpuCall(CALL_DRAW_INDEXED, nullptr, count, start, 0);
    }
    std::optional<Draw::C_IndexInstancingDrawer> m_drawer_storage;
    Draw::C_IndexInstancingDrawer* m_drawer = nullptr;
};

}  // namespace

TEST_F(RingTest, AppendsWithoutOverwriteThenRestartsWithDiscard) {
    std::vector<std::uint8_t> first(96);
    for (std::size_t i = 0; i < first.size(); ++i) first[i] = static_cast<std::uint8_t>(i + 1);
    const std::uint8_t second[4] = {0xA1, 0xA2, 0xA3, 0xA4};
    // Leaves exactly 96 bytes free, so the first append fills the ring and the next one has to
    // wrap.
    m_ring->m_write_offset = 4000;

    StartGpuCallLog();
    EXPECT_TRUE(m_ring->Append(first.data(), 96));
    EXPECT_EQ(m_ring->m_last_offset, 4000u);
    EXPECT_EQ(m_ring->m_write_offset, 4096u);  // ends exactly at the capacity: still fits
    EXPECT_TRUE(m_ring->Append(second, 4));
    EXPECT_EQ(m_ring->m_last_offset, 0u);
    EXPECT_EQ(m_ring->m_write_offset, 4u);
    const std::vector<S_GpuCall> maps = Maps(StopGpuCallLog());
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[0], MakeGpuCall(CALL_MAP, m_ring->m_buffer, MAP_WRITE_NO_OVERWRITE, 0));
    EXPECT_EQ(maps[1], MakeGpuCall(CALL_MAP, m_ring->m_buffer, MAP_WRITE_DISCARD, 0));

    std::vector<std::uint8_t> data;
    ASSERT_TRUE(Succeeded(ReadBufferData(m_ring->m_buffer, &data)));
    // Only the four new bytes are compared, because a discarding map leaves the rest of the buffer
    // undefined.
    EXPECT_EQ(std::memcmp(&data[0], second, 4), 0);
}

TEST_F(RingTest, WholeCapacityFitsOnceAndLargerIsRefused) {
    std::vector<std::uint8_t> bytes(4097, 0x5A);
    StartGpuCallLog();
    // Starting at offset 0 does not by itself cause a discard: this append fits, so it maps
    // without overwrite. The single byte that follows no longer fits and discards.
    EXPECT_TRUE(m_ring->Append(bytes.data(), 4096));
    EXPECT_EQ(m_ring->m_write_offset, 4096u);
    EXPECT_TRUE(m_ring->Append(bytes.data(), 1));
    EXPECT_EQ(m_ring->m_last_offset, 0u);
    // More than the ring holds is refused: nothing mapped, nothing moved.
    EXPECT_FALSE(m_ring->Append(bytes.data(), 4097));
    EXPECT_EQ(m_ring->m_last_offset, 0u);
    EXPECT_EQ(m_ring->m_write_offset, 1u);
    const std::vector<S_GpuCall> maps = Maps(StopGpuCallLog());
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[0].m_args[0], MAP_WRITE_NO_OVERWRITE);
    EXPECT_EQ(maps[1].m_args[0], MAP_WRITE_DISCARD);
}

TEST_F(RingTest, FailingMapCopiesNothingButMovesTheOffsets) {
    const std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    SetGpuFailPoint(FAIL_MAP, true);
    // An EXPECT does not stop the test on failure, so the fail point is cleared on the next line
    // either way.
    EXPECT_FALSE(m_ring->Append(bytes, 8));
    SetGpuFailPoint(FAIL_MAP, false);
    EXPECT_EQ(m_ring->m_write_offset, 8u);
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(Succeeded(ReadBufferData(m_ring->m_buffer, &data)));
    EXPECT_NE(std::memcmp(&data[0], bytes, 8), 0);
}

TEST_F(InstancingTest, SetupSizesBothRings) {
    // 2048 quads * 4 vertices * 36 bytes = 294912, and 2048 quads * 6 indices * 4 bytes = 49152.
    // Both rings therefore fill up at the same quad.
    EXPECT_EQ(m_drawer->m_vertex_buffer->m_capacity, 294912u);
    EXPECT_EQ(m_drawer->m_index_buffer->m_capacity, 49152u);
    S_BufferDesc desc;
    m_drawer->m_index_buffer->m_buffer->GetDesc(&desc);
    EXPECT_EQ(desc.m_usage, USAGE_DYNAMIC);
    EXPECT_EQ(desc.m_bind_flags, BIND_INDEX_BUFFER);
    StartGpuCallLog();
    m_drawer->BindBuffers();
    const std::vector<S_GpuCall> calls = StopGpuCallLog();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], MakeGpuCall(CALL_IA_SET_VERTEX_BUFFER, m_drawer->m_vertex_buffer->m_buffer, 0, 36, 0));
    EXPECT_EQ(calls[1], MakeGpuCall(CALL_IA_SET_INDEX_BUFFER, m_drawer->m_index_buffer->m_buffer, FORMAT_R32_UINT, 0));
}

// Two frames: 10 quads, then 3 written after them without discarding.
TEST_F(InstancingTest, FramesContinueInTheRings) {
    S_Quads quads(13);
    EXPECT_TRUE(Only(Flush(quads, 0, 0), CALL_DRAW_INDEXED).empty());  // an empty queue draws nothing
    EXPECT_EQ(m_drawer->m_instances_in_batch, 0u);

    std::vector<S_GpuCall> calls = Flush(quads, 0, 10);
    EXPECT_EQ(Only(calls, CALL_DRAW_INDEXED), std::vector<S_GpuCall>{DrawIndexed(60, 0)});
    EXPECT_EQ(m_drawer->m_instances_in_batch, 10u);
    EXPECT_EQ(m_drawer->m_start_index, 60u);
    EXPECT_TRUE(m_drawer->m_queue.empty());
    std::vector<std::uint8_t> indices;
    ASSERT_TRUE(Succeeded(ReadBufferData(m_drawer->m_index_buffer->m_buffer, &indices)));
    std::uint32_t tenth[6];
    // The tenth quad's indices start at byte 9 * 24 = 216. Its vertices start at 9 * 4 = 36, which
    // is added to each template entry.
    std::memcpy(tenth, &indices[9 * 24], 24);
    EXPECT_EQ(std::vector<std::uint32_t>(tenth, tenth + 6), (std::vector<std::uint32_t>{36, 37, 38, 37, 38, 39}));

    calls = Flush(quads, 10, 3);
    // Three quads give 18 indices, and the draw starts at 60, just after the first frame's 10 * 6.
    EXPECT_EQ(Only(calls, CALL_DRAW_INDEXED), std::vector<S_GpuCall>{DrawIndexed(18, 60)});
    for (const S_GpuCall& map : Only(calls, CALL_MAP)) EXPECT_EQ(map.m_args[0], MAP_WRITE_NO_OVERWRITE);
    EXPECT_EQ(m_drawer->m_start_index, 78u);
    std::vector<std::uint8_t> vertices;
    ASSERT_TRUE(Succeeded(ReadBufferData(m_drawer->m_vertex_buffer->m_buffer, &vertices)));
    // Vertex 40 is the first one after the ten earlier quads.
    EXPECT_EQ(std::memcmp(&vertices[40 * 36], quads.Quad(10), 3 * 144), 0);
    EXPECT_EQ(std::memcmp(&vertices[0], quads.Quad(0), 10 * 144), 0);  // the first frame's quads stay
}

TEST_F(InstancingTest, FiveThousandQuadsDrawInFullBatches) {
    S_Quads quads(5000);
    const std::vector<S_GpuCall> calls = Flush(quads, 0, 5000);
    // A full batch is 2048 * 6 = 12288 indices. After two of them 5000 - 4096 = 904 quads remain,
    // giving 5424 indices, and each batch starts again at index 0.
    EXPECT_EQ(Only(calls, CALL_DRAW_INDEXED),
              (std::vector<S_GpuCall>{DrawIndexed(12288, 0), DrawIndexed(12288, 0), DrawIndexed(5424, 0)}));
    EXPECT_EQ(m_drawer->m_instances_in_batch, 904u);
    EXPECT_EQ(m_drawer->m_start_index, 5424u);
    const std::vector<S_GpuCall> vertex_maps = Only(calls, CALL_MAP, m_drawer->m_vertex_buffer->m_buffer);
    // Each quad is appended with its own vertex map, so a position in vertex_maps is also the
    // quad's number.
    ASSERT_EQ(vertex_maps.size(), 5000u);
    std::vector<std::size_t> discards;
    for (std::size_t i = 0; i < vertex_maps.size(); ++i) {
        if (vertex_maps[i].m_args[0] == MAP_WRITE_DISCARD) discards.push_back(i);
    }
    EXPECT_EQ(discards, (std::vector<std::size_t>{2048, 4096}));  // the 2049th and 4097th quads restart the ring
}

TEST_F(InstancingTest, FillingTheBatchRestartsTheNextFrame) {
    S_Quads quads(9);
    // The drawer as it stands with 2040 quads in its batch.
    m_drawer->m_instances_in_batch = 2040;
    m_drawer->m_start_index = 12240;
    // The ring offsets have to agree with the batch count, or the start index would not point at
    // the indices just written.
    m_drawer->m_vertex_buffer->m_write_offset = 2040 * 144;
    m_drawer->m_index_buffer->m_write_offset = 2040 * 24;
    std::vector<S_GpuCall> calls = Flush(quads, 0, 8);
    EXPECT_EQ(Only(calls, CALL_DRAW_INDEXED), std::vector<S_GpuCall>{DrawIndexed(48, 12240)});
    // 2040 + 8 reaches 2048, so the counters return to 0 within the flush itself. Both rings are
    // now exactly full, so the next quad's appends discard and land at offset 0, matching the
    // reset start index.
    EXPECT_EQ(m_drawer->m_start_index, 0u);
    EXPECT_EQ(m_drawer->m_instances_in_batch, 0u);

    calls = Flush(quads, 8, 1);
    const std::vector<S_GpuCall> maps = Only(calls, CALL_MAP);
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[0], MakeGpuCall(CALL_MAP, m_drawer->m_vertex_buffer->m_buffer, MAP_WRITE_DISCARD, 0));
    EXPECT_EQ(maps[1], MakeGpuCall(CALL_MAP, m_drawer->m_index_buffer->m_buffer, MAP_WRITE_DISCARD, 0));
    EXPECT_EQ(Only(calls, CALL_DRAW_INDEXED), std::vector<S_GpuCall>{DrawIndexed(6, 0)});
}
