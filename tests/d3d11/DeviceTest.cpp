/*
 * Checks the graphics device from start-up to release: the device record, the fixed render states,
 * the constant buffers, and what remains when a creation step fails. Tests on DeviceTest find a
 * device already started by their fixture, while DeviceCreationTest starts its own so that fail
 * points can be set beforehand. All of them work through global pointers such as g_device and the
 * g_blend states. A start, even a failed one, has to be followed by FinalizeDevice before the
 * next. Objects obtained through the context's getters carry a reference that the test gives back.
 */
#include <cstring>

#include "engine/d3d11/SafeRelease.h"
#include "support/DeviceFixture.h"

using namespace Orvin::D3D11;
using namespace Platform::Gpu;

namespace {

class DeviceTest : public DeviceFixture {};

// A device record against fail points, without the fixture's device.
class DeviceCreationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pool is set up before any device work and removed after FinalizeDevice, so that the
        // device record never outlives the memory pool.
        Orvin::Memory::g_general_memory_pool = new Orvin::Memory::C_GeneralMemoryPool();
        m_window = CreateGpuTestWindow(1280, 720);
        ASSERT_NE(m_window, nullptr);
    }
    void TearDown() override {
        ClearGpuFailPoints();
        // Runs whatever state the test left: a working device, a record from a failed start, or
        // none at all if the window could not be made, since gtest calls TearDown even after a
        // fatal failure in SetUp. The window goes only after the device that draws to it.
        FinalizeDevice();
        DestroyGpuTestWindow(m_window);
        Orvin::Memory::g_general_memory_pool->Release();
        Orvin::Memory::g_general_memory_pool = nullptr;
    }
    // The qualified name is needed: inside the class, the plain name would find this member and
    // not the function of the namespace.
    bool InitializeDevice() { return Orvin::D3D11::InitializeDevice(m_window, 1280, 720); }
    Platform::WindowHandle m_window = nullptr;
};

}  // namespace

TEST_F(DeviceTest, RecordAfterStartUp) {
    ASSERT_NE(g_device, nullptr);
    ASSERT_NE(g_render_state_cache, nullptr);
    EXPECT_EQ(g_render_state_cache->m_context, g_device->m_immediate_context);
    EXPECT_EQ(g_render_state_cache->m_vertex_shader, nullptr);
    EXPECT_EQ(g_render_state_cache->m_topology, PRIMITIVE_TOPOLOGY_UNDEFINED);
    for (auto* pointer : {static_cast<const void*>(g_device->m_device), static_cast<const void*>(g_device->m_swap_chain),
                          static_cast<const void*>(g_device->m_dxgi_device), static_cast<const void*>(g_device->m_adapter),
                          static_cast<const void*>(g_device->m_factory),
                          static_cast<const void*>(g_device->m_render_target_view),
                          static_cast<const void*>(g_device->m_depth_stencil_view)}) {
        EXPECT_NE(pointer, nullptr);
    }
    // The back buffer is never multisampled; the level follows the texture size limit.
    EXPECT_EQ(g_device->m_multisample_count, 1u);
    EXPECT_EQ(g_device->m_multisample_quality, 0u);
    EXPECT_EQ(g_device->m_feature_level, g_device->m_device->GetFeatureLevel());
    EXPECT_TRUE(g_device->m_feature_level == FEATURE_LEVEL_11_0 || g_device->m_feature_level == FEATURE_LEVEL_10_1);
    S_SwapChainDesc desc;
    g_device->m_swap_chain->GetDesc(&desc);
    EXPECT_EQ(desc.m_buffer_desc.m_width, 1280u);
    EXPECT_EQ(desc.m_buffer_desc.m_height, 720u);
    S_Viewport viewport;
    // Goes in as the room available in the array and comes back as the number of viewports, so it
    // must be set before the call.
    std::uint32_t count = 1;
    Context()->RSGetViewports(&count, &viewport);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(viewport.m_width, 1280.0f);
    EXPECT_EQ(viewport.m_height, 720.0f);
    EXPECT_EQ(viewport.m_max_depth, 1.0f);
}

// Start-up leaves front faces culled (cull back is bound first, then replaced),
// depth test and write with LESS_EQUAL, and alpha blending.
TEST_F(DeviceTest, StartUpStates) {
    C_GpuRasterizerState* rasterizer = nullptr;
    Context()->RSGetState(&rasterizer);
    EXPECT_EQ(rasterizer, g_rasterizer_cull_front);
    S_RasterizerDesc rasterizer_desc;
    rasterizer->GetDesc(&rasterizer_desc);
    // Clockwise triangles count as front faces because the counter-clockwise flag is off, so
    // CULL_FRONT drops those and draws the counter-clockwise ones.
    EXPECT_EQ(rasterizer_desc.m_cull_mode, CULL_FRONT);
    EXPECT_FALSE(rasterizer_desc.m_front_counter_clockwise);
    EXPECT_EQ(rasterizer_desc.m_depth_bias_clamp, 1.0f);
    // RSGetState added a reference for the caller. Without this release the state would stay alive
    // after the device lets it go; the depth and blend states below follow the same rule.
    rasterizer->Release();

    C_GpuDepthStencilState* depth = nullptr;
    // Starts at a value that is not expected, so that reading 0 proves the call wrote it. The
    // blend factor and mask further down start at 0 for the same reason.
    std::uint32_t reference = 99;
    Context()->OMGetDepthStencilState(&depth, &reference);
    EXPECT_EQ(depth, g_depth_test_write);
    EXPECT_EQ(reference, 0u);
    depth->Release();

    struct S_DepthCase {
        C_GpuDepthStencilState* m_state;
        bool m_test;
        eDepthWriteMask m_write;
    };
    for (const S_DepthCase& c : {S_DepthCase{g_depth_test_write, true, DEPTH_WRITE_MASK_ALL},
                                 S_DepthCase{g_depth_test_no_write, true, DEPTH_WRITE_MASK_ZERO},
                                 S_DepthCase{g_depth_write_no_test, false, DEPTH_WRITE_MASK_ALL},
                                 S_DepthCase{g_depth_off, false, DEPTH_WRITE_MASK_ZERO}}) {
        S_DepthStencilDesc desc;
        c.m_state->GetDesc(&desc);
        EXPECT_EQ(desc.m_depth_enable, c.m_test);
        EXPECT_EQ(desc.m_depth_write_mask, c.m_write);
        EXPECT_EQ(desc.m_depth_func, COMPARISON_LESS_EQUAL);
        EXPECT_FALSE(desc.m_stencil_enable);
    }

    C_GpuBlendState* blend = nullptr;
    float factor[4] = {};
    std::uint32_t mask = 0;
    Context()->OMGetBlendState(&blend, factor, &mask);
    EXPECT_EQ(blend, g_blend_alpha);
    EXPECT_EQ(mask, 0xFFFFFFFFu);
    EXPECT_EQ(factor[3], 1.0f);
    blend->Release();
}

TEST_F(DeviceTest, BlendStatesAndSetBlendMode) {
    struct S_BlendCase {
        C_GpuBlendState* m_state;
        eBlend m_src;
        eBlend m_dest;
        eBlendOp m_op;
        eBlend m_dest_alpha;
    };
    // The colour result is source times its factor, combined with destination times its factor.
    // With source 0.8, alpha 0.5 and destination 0.6, alpha blending gives 0.4 + 0.3 = 0.7, adding
    // gives 0.4 + 0.6 = 1.0, and the reversed subtraction gives 0.6 - 0.4 = 0.2. Multiply ignores
    // the source alpha: 0.6 * 0.8 = 0.48.
    for (const S_BlendCase& c :
         {S_BlendCase{g_blend_alpha, BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA, BLEND_OP_ADD, BLEND_ONE},
          S_BlendCase{g_blend_add, BLEND_SRC_ALPHA, BLEND_ONE, BLEND_OP_ADD, BLEND_ONE},
          S_BlendCase{g_blend_subtract, BLEND_SRC_ALPHA, BLEND_ONE, BLEND_OP_REV_SUBTRACT, BLEND_ZERO},
          S_BlendCase{g_blend_multiply, BLEND_ZERO, BLEND_SRC_COLOR, BLEND_OP_ADD, BLEND_ZERO}}) {
        S_BlendDesc desc;
        c.m_state->GetDesc(&desc);
        const S_RenderTargetBlendDesc& target = desc.m_render_target[0];
        EXPECT_TRUE(target.m_blend_enable);
        EXPECT_EQ(target.m_src_blend, c.m_src);
        EXPECT_EQ(target.m_dest_blend, c.m_dest);
        EXPECT_EQ(target.m_blend_op, c.m_op);
        EXPECT_EQ(target.m_src_blend_alpha, BLEND_ONE);
        // With ONE the source alpha is added to what the target holds; with ZERO it replaces it.
        EXPECT_EQ(target.m_dest_blend_alpha, c.m_dest_alpha);
        EXPECT_EQ(target.m_blend_op_alpha, BLEND_OP_ADD);
        EXPECT_EQ(target.m_render_target_write_mask, 0xF);
    }

    struct S_ModeCase {
        std::uint32_t m_mode;
        C_GpuBlendState* m_expected;
    };
    // Modes run from 0 to 3, and a value beyond them falls back to alpha blending instead of
    // indexing past the known states.
    for (const S_ModeCase& c : {S_ModeCase{0, g_blend_alpha}, S_ModeCase{1, g_blend_add}, S_ModeCase{2, g_blend_subtract},
                                S_ModeCase{3, g_blend_multiply}, S_ModeCase{4, g_blend_alpha},
                                S_ModeCase{0xFFFFFFFFu, g_blend_alpha}}) {
        StartGpuCallLog();
        SetBlendMode(c.m_mode);
        const std::vector<S_GpuCall> calls = StopGpuCallLog();
        // One call is expected even when the wanted state is already bound: modes 4 and 0xFFFFFFFF
        // follow each other and both ask for alpha blending. A shortcut that skips repeated states
        // would fail here.
        ASSERT_EQ(calls.size(), 1u) << c.m_mode;
        EXPECT_EQ(calls[0], MakeGpuCall(CALL_OM_SET_BLEND_STATE, c.m_expected, 0xFFFFFFFFu)) << c.m_mode;
    }
}

// The matrices reach the buffer exactly as handed; the buffer set last holds slot 0.
TEST_F(DeviceTest, TransformConstants) {
    Orvin::Math::S_Matrix4x4 world;
    Orvin::Math::S_Matrix4x4 view;
    Orvin::Math::S_Matrix4x4 projection;
    for (int i = 0; i < 16; ++i) {
        // Every element differs within a matrix and between the three, so a transposed matrix or
        // two matrices in the wrong order cannot pass.
        world.m_elements[i / 4][i % 4] = static_cast<float>(i);
        view.m_elements[i / 4][i % 4] = static_cast<float>(100 + i);
        projection.m_elements[i / 4][i % 4] = static_cast<float>(200 + i);
    }
    Orvin::Math::S_Matrix3x3 normal;
    for (int i = 0; i < 9; ++i) normal.m_elements[i / 3][i % 3] = static_cast<float>(300 + i);

    SetTransformConstants(world, view, projection);
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(Succeeded(ReadBufferData(g_transform_buffer->m_buffer, &data)));
    // Three matrices of 16 floats take 64 bytes each, which puts world at 0, view at 64 and
    // projection at 128.
    ASSERT_EQ(data.size(), 192u);
    EXPECT_EQ(std::memcmp(&data[0], world.Data(), 64), 0);
    EXPECT_EQ(std::memcmp(&data[64], view.Data(), 64), 0);
    EXPECT_EQ(std::memcmp(&data[128], projection.Data(), 64), 0);

    SetModelTransformConstants(world, view, projection, normal);
    ASSERT_TRUE(Succeeded(ReadBufferData(g_model_transform_buffer->m_buffer, &data)));
    ASSERT_EQ(data.size(), 256u);
    // The 3x3 matrix is stored as a 4x4 one: each row is padded with a zero to 16 bytes, the size
    // of a constant register, and the last row is 0, 0, 0, 1. Packed tightly, the second row would
    // start at byte 12 and the shader would read shifted values.
    const float expected_normal[16] = {300, 301, 302, 0, 303, 304, 305, 0, 306, 307, 308, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(&data[192], expected_normal, 64), 0);
    C_GpuBuffer* bound = nullptr;
    Context()->VSGetConstantBuffers(0, 1, &bound);
    EXPECT_EQ(bound, g_model_transform_buffer->m_buffer);
    bound->Release();
}

TEST_F(DeviceTest, ReleaseRenderStatesClearsEverything) {
    ReleaseRenderStates();
    for (const void* pointer :
         {static_cast<const void*>(g_transform_buffer), static_cast<const void*>(g_model_transform_buffer),
          static_cast<const void*>(g_material_buffer), static_cast<const void*>(g_light_buffer),
          static_cast<const void*>(g_rasterizer_cull_none), static_cast<const void*>(g_rasterizer_cull_front),
          static_cast<const void*>(g_rasterizer_cull_back), static_cast<const void*>(g_depth_test_write),
          static_cast<const void*>(g_depth_test_no_write), static_cast<const void*>(g_depth_write_no_test),
          static_cast<const void*>(g_depth_off), static_cast<const void*>(g_blend_alpha),
          static_cast<const void*>(g_blend_add), static_cast<const void*>(g_blend_subtract),
          static_cast<const void*>(g_blend_multiply)}) {
        // The pointers must be cleared as well as released, since a pointer left behind would be
        // released again by the second call below.
        EXPECT_EQ(pointer, nullptr);
    }
    ReleaseRenderStates();  // a second time is harmless
}

// HARDWARE needs an accelerated renderer: on a software one (or when forced to
// fail) the device is made with WARP; when WARP fails too, REFERENCE is not
// offered and start-up fails.
TEST_F(DeviceCreationTest, DriverFallbacks) {
    SetGpuFailPoint(FAIL_CREATE_DEVICE_HARDWARE, true);
    ASSERT_TRUE(InitializeDevice());
    EXPECT_EQ(g_device->m_driver_type, DRIVER_TYPE_WARP);
    EXPECT_EQ(static_cast<std::uint32_t>(g_device->m_driver_type), 5u);
    FinalizeDevice();
    EXPECT_EQ(g_device, nullptr);
    EXPECT_EQ(g_render_state_cache, nullptr);

    // The hardware fail point is still set, so now both drivers fail.
    SetGpuFailPoint(FAIL_CREATE_DEVICE_WARP, true);
    EXPECT_FALSE(InitializeDevice());
    // A failed start leaves the record in place with the last driver type reached, so g_device may
    // be non-null while its m_device is null. Code that checks only g_device can be misled, and
    // the record still needs FinalizeDevice.
    EXPECT_EQ(g_device->m_driver_type, DRIVER_TYPE_REFERENCE);
    EXPECT_EQ(g_device->m_device, nullptr);
    CreateRenderStates();  // nothing to make without a device
    EXPECT_EQ(g_transform_buffer, nullptr);
}

// Each step of the initialisation ends it with false when it fails; what was
// made before is released by FinalizeDevice.
TEST_F(DeviceCreationTest, EachFailingStepFailsInitialisation) {
    for (eGpuFailPoint point : {FAIL_QUERY_DXGI_DEVICE, FAIL_GET_ADAPTER, FAIL_GET_FACTORY, FAIL_CREATE_SWAP_CHAIN,
                                FAIL_GET_BUFFER, FAIL_CREATE_RENDER_TARGET_VIEW, FAIL_CREATE_TEXTURE2D,
                                FAIL_CREATE_DEPTH_STENCIL_VIEW}) {
        SetGpuFailPoint(point, true);
        EXPECT_FALSE(InitializeDevice()) << point;
        // Clears the partly built record before the next round. Switching the fail point off
        // afterwards keeps a single step failing at a time, so each round tests its own step.
        FinalizeDevice();
        SetGpuFailPoint(point, false);
    }
    // A failing multisample probe keeps count 1 and quality 0.
    SetGpuFailPoint(FAIL_CHECK_MULTISAMPLE, true);
    ASSERT_TRUE(InitializeDevice());
    EXPECT_EQ(g_device->m_multisample_count, 1u);
    EXPECT_EQ(g_device->m_multisample_quality, 0u);
}

TEST_F(DeviceTest, CreateBufferRefusesZeroWidth) {
    C_GpuBuffer* buffer = nullptr;
    EXPECT_FALSE(CreateBuffer(&buffer, 0, USAGE_DYNAMIC, BIND_VERTEX_BUFFER, CPU_ACCESS_WRITE, nullptr));
    EXPECT_EQ(buffer, nullptr);
    // A null output pointer is refused too, even with a valid size.
    EXPECT_FALSE(CreateBuffer(nullptr, 16, USAGE_DEFAULT, BIND_CONSTANT_BUFFER, 0, nullptr));
    // Direct3D 11 takes constant buffers only in multiples of 16 bytes, so 16 is the smallest size
    // that can succeed.
    ASSERT_TRUE(CreateBuffer(&buffer, 16, USAGE_DEFAULT, BIND_CONSTANT_BUFFER, 0, nullptr));
    // SafeRelease also sets the caller's pointer to null, which the next line checks.
    SafeRelease(buffer);
    EXPECT_EQ(buffer, nullptr);
}
