// Draws whose outcome depends on what the context remembers between draws:
// rewritten buffers, renamed storage, objects released and made again, state
// changed between otherwise identical draws, a resized window and a second
// device. Each runs with persistent buffer storage and without it.

#include <cstring>
#include <vector>

#include "platform/gpu/GpuBuffer.h"
#include "platform/gpu/GpuDriverTime.h"
#include "platform/gpu/GpuSampler.h"
#include "platform/gpu/GpuShader.h"
#include "platform/gpu/GpuState.h"
#include "support/GpuFixture.h"

using namespace Platform::Gpu;

namespace {

// Each quad is moved by the vertex block and tinted by the pixel block, so a
// draw shows which contents of each buffer it read.
const char kVertexShader[] = R"(#version 330 core
in vec2 POSITION;
in vec4 COLOR;
in vec2 TEXCOORD;
layout(std140) uniform VSConstants0 { vec4 u_offset; };
out vec4 v_color;
out vec2 v_uv;
void main() { v_color = COLOR; v_uv = TEXCOORD; gl_Position = vec4(POSITION + u_offset.xy, 0.0, 1.0); }
)";

const char kPixelShader[] = R"(#version 330 core
in vec4 v_color;
in vec2 v_uv;
layout(std140) uniform PSConstants0 { vec4 u_tint; };
uniform sampler2D Texture0;
out vec4 o_color;
void main() { o_color = v_color * u_tint * texture(Texture0, v_uv); }
)";

const char kOtherPixelShader[] = R"(#version 330 core
in vec4 v_color;
out vec4 o_color;
void main() { o_color = vec4(1.0, 1.0, 0.0, 1.0); }
)";

struct S_Vertex {
    float m_x, m_y;
    float m_r, m_g, m_b, m_a;
    float m_u, m_v;
};

// A quad from (x0, y0) to (x1, y1) in clip space, as a triangle strip.
void MakeQuad(float x0, float y0, float x1, float y1, const float (&rgba)[4], S_Vertex (&quad)[4]) {
    const float corners[4][2] = {{x0, y1}, {x1, y1}, {x0, y0}, {x1, y0}};
    for (int i = 0; i < 4; ++i) {
        quad[i] = S_Vertex{corners[i][0], corners[i][1], rgba[0], rgba[1], rgba[2], rgba[3], 0.5f, 0.5f};
    }
}

const float kRed[4] = {1, 0, 0, 1};
const float kGreen[4] = {0, 1, 0, 1};
const float kBlue[4] = {0, 0, 1, 1};
const float kWhite[4] = {1, 1, 1, 1};
constexpr std::uint32_t kStride = sizeof(S_Vertex);

// Quads of the left and right halves, top and bottom quarters.
struct S_Area {
    float m_x0, m_y0, m_x1, m_y1;
};
const S_Area kLeft = {-1, -1, 0, 1};
const S_Area kRight = {0, -1, 1, 1};
const S_Area kTopLeft = {-1, 0, 0, 1};
const S_Area kBottomLeft = {-1, -1, 0, 0};

class GpuDrawTest : public GpuFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        SetGpuFailPoint(FAIL_BUFFER_STORAGE, !GetParam());
        GpuFixture::SetUp();
        ClearGpuFailPoints();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(Succeeded(m_device->CreateVertexShader(kVertexShader, std::strlen(kVertexShader), nullptr, &m_vs)));
        ASSERT_TRUE(Succeeded(m_device->CreatePixelShader(kPixelShader, std::strlen(kPixelShader), nullptr, &m_ps)));
        m_layout = MakeLayout(0, 8, 24);
        ASSERT_NE(m_layout, nullptr);
        m_vs_constants = MakeConstants();
        m_ps_constants = MakeConstants();
        m_white = MakeTexture(0xFFFFFFFFu);
        S_RasterizerDesc rasterizer;
        rasterizer.m_cull_mode = CULL_NONE;
        ASSERT_TRUE(Succeeded(m_device->CreateRasterizerState(&rasterizer, &m_rasterizer)));
        SetConstants(m_vs_constants, 0, 0, 0, 0);
        SetConstants(m_ps_constants, 1, 1, 1, 1);
        BindPipeline();
        Clear(0, 0, 0, 1);
    }

    void TearDown() override {
        ReleaseAndClear(m_rasterizer);
        ReleaseAndClear(m_white);
        ReleaseAndClear(m_ps_constants);
        ReleaseAndClear(m_vs_constants);
        ReleaseAndClear(m_layout);
        ReleaseAndClear(m_ps);
        ReleaseAndClear(m_vs);
        GpuFixture::TearDown();
    }

    // Position, colour and texture coordinate at the given offsets.
    C_GpuInputLayout* MakeLayout(std::uint32_t position, std::uint32_t color, std::uint32_t uv) {
        S_InputElementDesc elements[3];
        elements[0].m_semantic_name = "POSITION";
        elements[0].m_format = FORMAT_R32G32_FLOAT;
        elements[0].m_aligned_byte_offset = position;
        elements[1].m_semantic_name = "COLOR";
        elements[1].m_format = FORMAT_R32G32B32A32_FLOAT;
        elements[1].m_aligned_byte_offset = color;
        elements[2].m_semantic_name = "TEXCOORD";
        elements[2].m_format = FORMAT_R32G32_FLOAT;
        elements[2].m_aligned_byte_offset = uv;
        C_GpuInputLayout* layout = nullptr;
        EXPECT_TRUE(Succeeded(m_device->CreateInputLayout(elements, 3, kVertexShader, std::strlen(kVertexShader), &layout)));
        return layout;
    }

    C_GpuBuffer* MakeConstants() {
        S_BufferDesc desc;
        desc.m_byte_width = 16;
        desc.m_bind_flags = BIND_CONSTANT_BUFFER;
        C_GpuBuffer* buffer = nullptr;
        EXPECT_TRUE(Succeeded(m_device->CreateBuffer(&desc, nullptr, &buffer)));
        return buffer;
    }

    void SetConstants(C_GpuBuffer* buffer, float x, float y, float z, float w) {
        const float values[4] = {x, y, z, w};
        m_context->UpdateSubresource(buffer, 0, nullptr, values, 0, 0);
    }

    C_GpuBuffer* MakeVertexBuffer(eUsage usage, std::uint32_t bytes, const void* data) {
        S_BufferDesc desc;
        desc.m_byte_width = bytes;
        desc.m_usage = usage;
        desc.m_bind_flags = BIND_VERTEX_BUFFER;
        desc.m_cpu_access_flags = usage == USAGE_DYNAMIC ? CPU_ACCESS_WRITE : 0;
        S_SubresourceData initial;
        initial.m_data = data;
        C_GpuBuffer* buffer = nullptr;
        EXPECT_TRUE(Succeeded(m_device->CreateBuffer(&desc, data != nullptr ? &initial : nullptr, &buffer)));
        return buffer;
    }

    C_GpuBuffer* MakeQuadBuffer(const S_Area& area, const float (&rgba)[4]) {
        S_Vertex quad[4];
        MakeQuad(area.m_x0, area.m_y0, area.m_x1, area.m_y1, rgba, quad);
        return MakeVertexBuffer(USAGE_DEFAULT, sizeof quad, quad);
    }

    // A 1 x 1 texture of one RGBA colour (bytes r, g, b, a from the low end).
    C_GpuShaderResourceView* MakeTexture(std::uint32_t rgba) {
        S_Texture2DDesc desc;
        desc.m_width = 1;
        desc.m_height = 1;
        desc.m_format = FORMAT_R8G8B8A8_UNORM;
        desc.m_bind_flags = BIND_SHADER_RESOURCE;
        S_SubresourceData data;
        data.m_data = &rgba;
        data.m_pitch = 4;
        C_GpuTexture2D* texture = nullptr;
        EXPECT_TRUE(Succeeded(m_device->CreateTexture2D(&desc, &data, &texture)));
        C_GpuShaderResourceView* view = nullptr;
        EXPECT_TRUE(Succeeded(m_device->CreateShaderResourceView(texture, nullptr, &view)));
        ReleaseAndClear(texture);
        return view;
    }

    // Writes a quad into a dynamic buffer at a vertex position, mapped the given way.
    void WriteQuad(C_GpuBuffer* buffer, eMap map_type, std::uint32_t first_vertex, const S_Area& area,
                   const float (&rgba)[4]) {
        S_Vertex quad[4];
        MakeQuad(area.m_x0, area.m_y0, area.m_x1, area.m_y1, rgba, quad);
        S_MappedSubresource mapped;
        ASSERT_TRUE(Succeeded(m_context->Map(buffer, 0, map_type, 0, &mapped)));
        std::memcpy(static_cast<std::uint8_t*>(mapped.m_data) + first_vertex * kStride, quad, sizeof quad);
        m_context->Unmap(buffer, 0);
    }

    void BindPipeline() {
        m_context->IASetInputLayout(m_layout);
        m_context->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        m_context->VSSetShader(m_vs, nullptr, 0);
        m_context->PSSetShader(m_ps, nullptr, 0);
        m_context->VSSetConstantBuffers(0, 1, &m_vs_constants);
        m_context->PSSetConstantBuffers(0, 1, &m_ps_constants);
        m_context->PSSetShaderResources(0, 1, &m_white);
        m_context->RSSetState(m_rasterizer);
    }

    void DrawFrom(C_GpuBuffer* buffer, std::uint32_t first_vertex = 0) {
        const std::uint32_t offset = 0;
        m_context->IASetVertexBuffers(0, 1, &buffer, &kStride, &offset);
        m_context->Draw(4, first_vertex);
    }

    void UnbindVertexBuffer() {
        C_GpuBuffer* none = nullptr;
        m_context->IASetVertexBuffers(0, 1, &none, &kStride, &kStride);
    }

    C_GpuVertexShader* m_vs = nullptr;
    C_GpuPixelShader* m_ps = nullptr;
    C_GpuInputLayout* m_layout = nullptr;
    C_GpuBuffer* m_vs_constants = nullptr;
    C_GpuBuffer* m_ps_constants = nullptr;
    C_GpuShaderResourceView* m_white = nullptr;
    C_GpuRasterizerState* m_rasterizer = nullptr;
};

// Pixels at the centres of the four quarters: top left, top right, bottom left, bottom right.
std::vector<std::string> Quarters(const S_GpuFrame& frame) {
    return {RgbText(frame, 16, 16), RgbText(frame, 48, 16), RgbText(frame, 16, 48), RgbText(frame, 48, 48)};
}

}  // namespace

// A ring filled by appends without overwrite, restarted by a discard: every
// draw shows the quad written for it, the ones before the discard included.
TEST_P(GpuDrawTest, RingAppendsAndDiscardsEachDrawTheirOwnQuad) {
    C_GpuBuffer* ring = MakeVertexBuffer(USAGE_DYNAMIC, 2 * 4 * kStride, nullptr);
    WriteQuad(ring, MAP_WRITE_DISCARD, 0, kTopLeft, kRed);
    DrawFrom(ring, 0);
    WriteQuad(ring, MAP_WRITE_NO_OVERWRITE, 4, {0, 0, 1, 1}, kGreen);
    DrawFrom(ring, 4);
    // The restart overwrites where the first quad was, while that draw may
    // still be reading it.
    WriteQuad(ring, MAP_WRITE_DISCARD, 0, kBottomLeft, kBlue);
    DrawFrom(ring, 0);
    WriteQuad(ring, MAP_WRITE_NO_OVERWRITE, 4, {0, -1, 1, 0}, kWhite);
    DrawFrom(ring, 4);
    EXPECT_EQ(Quarters(ReadFrame()), (std::vector<std::string>{"255,0,0", "0,255,0", "0,0,255", "255,255,255"}));

    // After the frame the buffer still holds what was written last.
    m_swap_chain->Present(0, 0);
    Clear(0, 0, 0, 1);
    DrawFrom(ring, 4);
    EXPECT_EQ(Quarters(ReadFrame()), (std::vector<std::string>{"0,0,0", "0,0,0", "0,0,0", "255,255,255"}));
    UnbindVertexBuffer();
    ReleaseAndClear(ring);
}

// Many more discards of a large buffer than frames: storage still read by
// earlier draws is waited for, not overwritten.
TEST_P(GpuDrawTest, ManyDiscardsOfALargeBufferWithinOneFrame) {
    const std::uint32_t bytes = 8u << 20;
    C_GpuBuffer* big = MakeVertexBuffer(USAGE_DYNAMIC, bytes, nullptr);
    const S_Area areas[4] = {kTopLeft, {0, 0, 1, 1}, kBottomLeft, {0, -1, 1, 0}};
    const float* colors[4] = {kRed, kGreen, kBlue, kWhite};
    for (int i = 0; i < 12; ++i) {
        const S_Area& area = areas[i % 4];
        float rgba[4];
        std::memcpy(rgba, colors[i % 4], sizeof rgba);
        const std::uint32_t first = static_cast<std::uint32_t>(i * 1000);
        WriteQuad(big, MAP_WRITE_DISCARD, first, area, rgba);
        DrawFrom(big, first);
    }
    EXPECT_EQ(Quarters(ReadFrame()), (std::vector<std::string>{"255,0,0", "0,255,0", "0,0,255", "255,255,255"}));
    UnbindVertexBuffer();
    ReleaseAndClear(big);
}

// Constant buffers rewritten between draws: each draw keeps the contents it
// was given, in the vertex and in the pixel stage; a read-back shows the last.
TEST_P(GpuDrawTest, ConstantUpdatesBetweenDrawsEachReachTheirDraw) {
    C_GpuBuffer* quad = MakeQuadBuffer(kTopLeft, kWhite);
    const float moves[4][2] = {{0, 0}, {1, 0}, {0, -1}, {1, -1}};
    const float tints[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        SetConstants(m_vs_constants, moves[i][0], moves[i][1], 0, 0);
        SetConstants(m_ps_constants, tints[i][0], tints[i][1], tints[i][2], tints[i][3]);
        DrawFrom(quad);
    }
    EXPECT_EQ(Quarters(ReadFrame()), (std::vector<std::string>{"255,0,0", "0,255,0", "0,0,255", "255,255,0"}));
    std::vector<std::uint8_t> contents;
    ASSERT_TRUE(Succeeded(ReadBufferData(m_ps_constants, &contents)));
    float read[4];
    ASSERT_EQ(contents.size(), sizeof read);
    std::memcpy(read, contents.data(), sizeof read);
    EXPECT_EQ(read[0], 1.0f);
    EXPECT_EQ(read[1], 1.0f);
    EXPECT_EQ(read[2], 0.0f);
    UnbindVertexBuffer();
    ReleaseAndClear(quad);
}

// A buffer, texture, layout or shader released and replaced by a new one
// (which GL and the allocator may give the old name or address): the next
// draw uses the new one.
TEST_P(GpuDrawTest, ReplacedObjectsAreDrawnWithTheNewOne) {
    C_GpuBuffer* first = MakeQuadBuffer(kLeft, kRed);
    DrawFrom(first);
    UnbindVertexBuffer();
    ReleaseAndClear(first);
    C_GpuBuffer* second = MakeQuadBuffer(kRight, kGreen);
    DrawFrom(second);
    EXPECT_EQ(Quarters(ReadFrame()), (std::vector<std::string>{"255,0,0", "0,255,0", "255,0,0", "0,255,0"}));

    // A texture: blue replaces white.
    Clear(0, 0, 0, 1);
    DrawFrom(second);
    C_GpuShaderResourceView* none = nullptr;
    m_context->PSSetShaderResources(0, 1, &none);
    ReleaseAndClear(m_white);
    m_white = MakeTexture(0xFFFF0000u);
    m_context->PSSetShaderResources(0, 1, &m_white);
    SetConstants(m_ps_constants, 1, 1, 1, 1);
    C_GpuBuffer* left = MakeQuadBuffer(kLeft, kWhite);
    DrawFrom(left);
    EXPECT_EQ(Quarters(ReadFrame()), (std::vector<std::string>{"0,0,255", "0,255,0", "0,0,255", "0,255,0"}));

    // A layout with the elements elsewhere in the vertex: colour first.
    Clear(0, 0, 0, 1);
    m_context->IASetInputLayout(nullptr);
    ReleaseAndClear(m_layout);
    m_layout = MakeLayout(16, 0, 24);
    m_context->IASetInputLayout(m_layout);
    struct S_Swapped {
        float m_r, m_g, m_b, m_a, m_x, m_y, m_u, m_v;
    };
    const S_Swapped swapped[4] = {{1, 1, 1, 1, 0, 1, 0.5f, 0.5f},
                                  {1, 1, 1, 1, 1, 1, 0.5f, 0.5f},
                                  {1, 1, 1, 1, 0, -1, 0.5f, 0.5f},
                                  {1, 1, 1, 1, 1, -1, 0.5f, 0.5f}};
    C_GpuBuffer* swapped_buffer = MakeVertexBuffer(USAGE_DEFAULT, sizeof swapped, swapped);
    DrawFrom(swapped_buffer);
    EXPECT_EQ(Quarters(ReadFrame()), (std::vector<std::string>{"0,0,0", "0,0,255", "0,0,0", "0,0,255"}));

    // A pixel shader: the pair is linked anew.
    m_context->PSSetShader(nullptr, nullptr, 0);
    ReleaseAndClear(m_ps);
    ASSERT_TRUE(Succeeded(
        m_device->CreatePixelShader(kOtherPixelShader, std::strlen(kOtherPixelShader), nullptr, &m_ps)));
    m_context->PSSetShader(m_ps, nullptr, 0);
    Clear(0, 0, 0, 1);
    DrawFrom(swapped_buffer);
    EXPECT_EQ(Quarters(ReadFrame()), (std::vector<std::string>{"0,0,0", "255,255,0", "0,0,0", "255,255,0"}));

    UnbindVertexBuffer();
    ReleaseAndClear(swapped_buffer);
    ReleaseAndClear(left);
    ReleaseAndClear(second);
}

// Only the blend state changes between two draws; then a state released and
// a different one made (perhaps at the same address) takes effect too.
TEST_P(GpuDrawTest, BlendStateChangedBetweenDrawsTakesEffect) {
    Clear(0, 0, 1, 1);
    const float half_red[4] = {1, 0, 0, 0.5f};
    S_Vertex quads[8];
    MakeQuad(kLeft.m_x0, kLeft.m_y0, kLeft.m_x1, kLeft.m_y1, half_red, *reinterpret_cast<S_Vertex(*)[4]>(&quads[0]));
    MakeQuad(kRight.m_x0, kRight.m_y0, kRight.m_x1, kRight.m_y1, half_red, *reinterpret_cast<S_Vertex(*)[4]>(&quads[4]));
    C_GpuBuffer* buffer = MakeVertexBuffer(USAGE_DEFAULT, sizeof quads, quads);

    auto make_blend = [&](eBlend dest, eBlendOp op) {
        S_BlendDesc desc;
        desc.m_render_target[0].m_blend_enable = true;
        desc.m_render_target[0].m_src_blend = BLEND_SRC_ALPHA;
        desc.m_render_target[0].m_dest_blend = dest;
        desc.m_render_target[0].m_blend_op = op;
        C_GpuBlendState* state = nullptr;
        EXPECT_TRUE(Succeeded(m_device->CreateBlendState(&desc, &state)));
        return state;
    };
    C_GpuBlendState* alpha = make_blend(BLEND_INV_SRC_ALPHA, BLEND_OP_ADD);
    C_GpuBlendState* add = make_blend(BLEND_ONE, BLEND_OP_ADD);
    m_context->OMSetBlendState(alpha, nullptr, 0xFFFFFFFFu);
    DrawFrom(buffer, 0);
    m_context->OMSetBlendState(add, nullptr, 0xFFFFFFFFu);
    DrawFrom(buffer, 4);
    S_GpuFrame frame = ReadFrame();
    EXPECT_EQ(RgbText(frame, 16, 32), "128,0,127");
    EXPECT_EQ(RgbText(frame, 48, 32), "128,0,255");

    Clear(0, 0, 1, 1);
    m_context->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFFu);
    ReleaseAndClear(add);
    C_GpuBlendState* subtract = make_blend(BLEND_ONE, BLEND_OP_REV_SUBTRACT);
    m_context->OMSetBlendState(subtract, nullptr, 0xFFFFFFFFu);
    DrawFrom(buffer, 4);
    m_context->OMSetBlendState(alpha, nullptr, 0xFFFFFFFFu);
    DrawFrom(buffer, 0);
    frame = ReadFrame();
    EXPECT_EQ(RgbText(frame, 16, 32), "128,0,127");
    EXPECT_EQ(RgbText(frame, 48, 32), "0,0,255");

    m_context->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFFu);
    ReleaseAndClear(subtract);
    ReleaseAndClear(alpha);
    UnbindVertexBuffer();
    ReleaseAndClear(buffer);
}

// The viewport's top edge is measured from the window's top after the
// window changes size, once a frame has started.
TEST_P(GpuDrawTest, ViewportFollowsAWindowResize) {
    C_GpuBuffer* full = MakeQuadBuffer({-1, -1, 1, 1}, kGreen);
    S_Viewport viewport;
    viewport.m_width = 32;
    viewport.m_height = 32;
    m_context->RSSetViewports(1, &viewport);
    DrawFrom(full);
    m_swap_chain->Present(0, 0);

    ASSERT_TRUE(Platform::SetWindowSize(m_window, kWidth, 48));
    Clear(0, 0, 0, 1);
    DrawFrom(full);
    const S_GpuFrame frame = ReadFrame();
    ASSERT_EQ(frame.m_height, 48u);
    EXPECT_EQ(RgbText(frame, 8, 2), "0,255,0");
    EXPECT_EQ(RgbText(frame, 8, 29), "0,255,0");
    EXPECT_EQ(RgbText(frame, 8, 40), "0,0,0");
    EXPECT_EQ(RgbText(frame, 40, 8), "0,0,0");
    UnbindVertexBuffer();
    ReleaseAndClear(full);
}

// A second device on its own window, drawn between two draws of the first:
// each keeps its own bindings and draws into its own window.
TEST_P(GpuDrawTest, TwoDevicesDrawIntoTheirOwnWindows) {
    C_GpuBuffer* left = MakeQuadBuffer(kLeft, kRed);
    DrawFrom(left);

    const Platform::WindowHandle other_window = CreateGpuTestWindow(kWidth, kHeight);
    ASSERT_NE(other_window, nullptr);
    C_GpuDevice* other = nullptr;
    C_GpuContext* other_context = nullptr;
    const eFeatureLevel level = FEATURE_LEVEL_10_0;
    ASSERT_TRUE(Succeeded(CreateDevice(DRIVER_TYPE_WARP, 0, &level, 1, 7, &other, nullptr, &other_context)));
    C_GpuSwapChain* other_chain = nullptr;
    C_GpuRenderTargetView* other_target = nullptr;
    ASSERT_TRUE(CreateSwapChainAndTarget(other, other_window, 0, 0, &other_chain, &other_target));
    other_context->OMSetRenderTargets(1, &other_target, nullptr);
    S_Viewport other_viewport;
    other_viewport.m_width = kWidth;
    other_viewport.m_height = kHeight;
    other_context->RSSetViewports(1, &other_viewport);
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    other_context->ClearRenderTargetView(other_target, grey);

    C_GpuBuffer* right = MakeQuadBuffer(kRight, kGreen);
    DrawFrom(right);
    EXPECT_EQ(Quarters(ReadFrame()), (std::vector<std::string>{"255,0,0", "0,255,0", "255,0,0", "0,255,0"}));
    S_GpuFrame other_frame;
    ASSERT_TRUE(Succeeded(Platform::Gpu::ReadFrame(other, &other_frame)));
    EXPECT_EQ(RgbText(other_frame, 16, 16), "128,128,128");

    ReleaseAndClear(other_target);
    ReleaseAndClear(other_chain);
    ReleaseAndClear(other_context);
    ReleaseAndClear(other);
    Platform::DestroyWindow(other_window);
    // The first device draws on after the second is gone.
    Clear(0, 0, 0, 1);
    DrawFrom(left);
    EXPECT_EQ(Quarters(ReadFrame()), (std::vector<std::string>{"255,0,0", "0,0,0", "255,0,0", "0,0,0"}));
    UnbindVertexBuffer();
    ReleaseAndClear(right);
    ReleaseAndClear(left);
}

// The driver's time is counted for the draws that reach it while timing is on,
// and only for those.
TEST_P(GpuDrawTest, DriverTimeCountsTheDrawsMadeWhileOn) {
    C_GpuBuffer* ring = MakeVertexBuffer(USAGE_DYNAMIC, 4 * kStride, nullptr);
    WriteQuad(ring, MAP_WRITE_DISCARD, 0, kTopLeft, kRed);
    DrawFrom(ring, 0);
    SetDriverTiming(true);
    EXPECT_EQ(TakeDriverTime().m_draws, 0u);
    DrawFrom(ring, 0);
    DrawFrom(ring, 0);
    m_context->Draw(0, 0);  // nothing to draw: the driver is not called
    const S_GpuDriverTime on = TakeDriverTime();
    EXPECT_EQ(on.m_draws, 2u);
    EXPECT_GT(on.m_nanoseconds, 0u);
    EXPECT_EQ(TakeDriverTime().m_draws, 0u);
    SetDriverTiming(false);
    DrawFrom(ring, 0);
    EXPECT_EQ(TakeDriverTime().m_draws, 0u);
    UnbindVertexBuffer();
    ReleaseAndClear(ring);
}

INSTANTIATE_TEST_SUITE_P(BufferStorage, GpuDrawTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Persistent") : std::string("Plain");
                         });
