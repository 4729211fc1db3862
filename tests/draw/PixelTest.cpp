#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// Empties the sanitizer's quarantine of freed blocks and gives free memory back
// (GCC ships no header for it).
extern "C" void __sanitizer_purge_allocator();
#endif

#include "engine/d3d11/SafeRelease.h"
#include "engine/draw/PrimitiveDrawer.h"
#include "engine/draw/SamplerHandle.h"
#include "engine/resource/shader/ShaderObject.h"
#include "support/DeviceFixture.h"

using namespace Orvin;
using namespace Orvin::D3D11;
using namespace Orvin::Resource::ShaderManager;
using namespace Platform::Gpu;

namespace {

struct S_Vertex {
    float m_x, m_y, m_z;
    float m_r, m_g, m_b, m_a;
    float m_u, m_v;
};
static_assert(sizeof(S_Vertex) == 36, "sprite vertex");

struct S_Rgb {
    int m_r, m_g, m_b;
};

Math::S_Matrix4x4 Scale(float x, float y, float z) {
    Math::S_Matrix4x4 m = Math::MakeIdentityMatrix();
    m.m_elements[0][0] = x;
    m.m_elements[1][1] = y;
    m.m_elements[2][2] = z;
    return m;
}

Math::S_Matrix4x4 Translate(float x, float y, float z) {
    Math::S_Matrix4x4 m = Math::MakeIdentityMatrix();
    m.m_elements[3][0] = x;
    m.m_elements[3][1] = y;
    m.m_elements[3][2] = z;
    return m;
}

// Draws sprites the way the sprite drawers do: the sprite programs, a dynamic
// ring of 36-byte vertices, a triangle strip per quad.
class PixelTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        m_drawer.emplace();
        auto vertex = LoadVertexShader("shader/VertexShader");
        auto fetch = CreateFetchShader(vertex);
        auto* layout = static_cast<C_InputLayoutObject*>(fetch.Get());
        layout->AddInputElement("POSITION", 12, FORMAT_R32G32B32_FLOAT);
        layout->AddInputElement("COLOR", 16, FORMAT_R32G32B32A32_FLOAT);
        layout->AddInputElement("TEXCOORD", 8, FORMAT_R32G32_FLOAT);
        layout->CreateInputLayout();
        m_drawer->SetVertexShader(vertex);
        m_drawer->SetPixelShader(LoadPixelShader("shader/PixelShader"));
        m_drawer->SetFetchShader(fetch);
        m_drawer->m_primitive_topology = PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;
        m_drawer->m_vertex_stride = 36;
        m_drawer->m_vertex_buffer->m_capacity = 36 * 256;
        ASSERT_TRUE(CreateBuffer(&m_drawer->m_vertex_buffer->m_buffer, 36 * 256, USAGE_DYNAMIC, BIND_VERTEX_BUFFER,
                                 CPU_ACCESS_WRITE, nullptr));
        m_sampler = Draw::SamplerManager::CreateSampler(FILTER_MIN_MAG_MIP_POINT, TEXTURE_ADDRESS_CLAMP);
        // A 2 x 2 texture: red, green / blue, white.
        const std::uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        m_texture = MakeTexture(texels, 2);
        const std::uint8_t white[4] = {255, 255, 255, 255};
        m_white = MakeTexture(white, 1);
        // Pixels map one to one: world units are pixels from the window's centre, y up.
        m_projection = Scale(1.0f / 640.0f, 1.0f / 360.0f, 1.0f);
        Clear(0.0f, 0.0f, 0.0f);
        Context()->RSSetState(g_rasterizer_cull_none);
        Context()->OMSetDepthStencilState(g_depth_test_write, 0);
        SetBlendMode(0);
    }

    void TearDown() override {
        SafeRelease(m_texture);
        SafeRelease(m_white);
        m_sampler = Utility::C_SharedPtr<Draw::SamplerManager::IC_SamplerHandle>();
        m_drawer.reset();
        DeviceFixture::TearDown();
    }

    C_GpuShaderResourceView* MakeTexture(const std::uint8_t* texels, std::uint32_t size) {
        S_Texture2DDesc desc;
        desc.m_width = size;
        desc.m_height = size;
        desc.m_format = FORMAT_R8G8B8A8_UNORM;
        desc.m_bind_flags = BIND_SHADER_RESOURCE;
        S_SubresourceData data{texels, size * 4, 0};
        C_GpuTexture2D* texture = nullptr;
        EXPECT_TRUE(Succeeded(g_device->m_device->CreateTexture2D(&desc, &data, &texture)));
        C_GpuShaderResourceView* view = nullptr;
        EXPECT_TRUE(Succeeded(g_device->m_device->CreateShaderResourceView(texture, nullptr, &view)));
        SafeRelease(texture);
        return view;
    }

    // A unit quad around the origin at depth z, placed by the world matrix,
    // corners top left, top right, bottom left, bottom right.
    void DrawQuad(const Math::S_Matrix4x4& world, float z, C_GpuShaderResourceView* view, const float color[4]) {
        const S_Vertex vertices[4] = {
            {-0.5f, 0.5f, z, color[0], color[1], color[2], color[3], 0.0f, 0.0f},
            {0.5f, 0.5f, z, color[0], color[1], color[2], color[3], 1.0f, 0.0f},
            {-0.5f, -0.5f, z, color[0], color[1], color[2], color[3], 0.0f, 1.0f},
            {0.5f, -0.5f, z, color[0], color[1], color[2], color[3], 1.0f, 1.0f},
        };
        ASSERT_TRUE(m_drawer->Apply());
        m_drawer->BindBuffers();
        Platform::Gpu::C_GpuSamplerState* sampler = m_sampler->Get();
        Context()->PSSetSamplers(0, 1, &sampler);
        Context()->PSSetShaderResources(0, 1, &view);
        SetTransformConstants(Math::Transpose(world), Math::Transpose(Math::MakeIdentityMatrix()),
                              Math::Transpose(m_projection));
        m_drawer->m_vertex_buffer->Append(vertices, sizeof(vertices));
        Context()->Draw(4, m_drawer->m_vertex_buffer->m_last_offset / 36);
    }

    static void ExpectPixel(const S_GpuFrame& frame, int x, int y, S_Rgb expected, const char* what) {
        const std::uint8_t* pixel = frame.Pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
        EXPECT_NEAR(pixel[0], expected.m_r, 2) << what << " at " << x << ", " << y;
        EXPECT_NEAR(pixel[1], expected.m_g, 2) << what << " at " << x << ", " << y;
        EXPECT_NEAR(pixel[2], expected.m_b, 2) << what << " at " << x << ", " << y;
    }

    std::optional<Draw::C_PrimitiveDrawer> m_drawer;
    Utility::C_SharedPtr<Draw::SamplerManager::IC_SamplerHandle> m_sampler;
    C_GpuShaderResourceView* m_texture = nullptr;
    C_GpuShaderResourceView* m_white = nullptr;
    Math::S_Matrix4x4 m_projection;
};

const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

// A 100 x 100 quad centred 200 right of and 100 above the window's centre
// covers pixels 790 … 889 across and 210 … 309 down, its texture upright and
// tinted by the vertex colour.
TEST_F(PixelTest, SpriteQuadLandsWhereTheMatricesPlaceIt) {
    const float tint[4] = {1.0f, 1.0f, 0.5f, 1.0f};
    DrawQuad(Translate(200, 100, 0).MultiplyMatrix(Scale(100, 100, 1)), 0.5f, m_texture, tint);  // scale, then move
    EXPECT_EQ(TakeGlError(g_device->m_device), 0u);
    const S_GpuFrame frame = ReadFrame();
    ASSERT_EQ(frame.m_width, 1280u);
    ASSERT_EQ(frame.m_height, 720u);
    ExpectPixel(frame, 815, 235, {255, 0, 0}, "top left texel");
    ExpectPixel(frame, 865, 235, {0, 255, 0}, "top right texel");
    ExpectPixel(frame, 815, 285, {0, 0, 128}, "bottom left texel, tinted");
    ExpectPixel(frame, 865, 285, {255, 255, 128}, "bottom right texel, tinted");
    ExpectPixel(frame, 791, 211, {255, 0, 0}, "first covered pixel");
    ExpectPixel(frame, 789, 235, {0, 0, 0}, "left of the quad");
    ExpectPixel(frame, 890, 235, {0, 0, 0}, "right of the quad");
    ExpectPixel(frame, 815, 209, {0, 0, 0}, "above the quad");
    ExpectPixel(frame, 815, 310, {0, 0, 0}, "below the quad");
}

// The quad turns clockwise on the screen: it faces front, so culling back faces
// keeps it and culling front faces (the start-up state) drops it.
TEST_F(PixelTest, ClockwiseTrianglesFaceFront) {
    Context()->RSSetState(g_rasterizer_cull_back);
    DrawQuad(Scale(100, 100, 1), 0.5f, m_white, kWhite);
    ExpectPixel(ReadFrame(), 640, 360, {255, 255, 255}, "back faces culled");
    Clear(0, 0, 0);
    Context()->RSSetState(g_rasterizer_cull_front);
    DrawQuad(Scale(100, 100, 1), 0.5f, m_white, kWhite);
    ExpectPixel(ReadFrame(), 640, 360, {0, 0, 0}, "front faces culled");
}

// Each blend mode over a grey background, with a half-transparent colour.
TEST_F(PixelTest, BlendModesOverAKnownBackground) {
    const float source[4] = {0.25f, 0.5f, 1.0f, 0.5f};
    const float background = 128.0f / 255.0f;
    auto to_byte = [](float value) { return static_cast<int>(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.0f)); };
    struct S_Case {
        std::uint32_t m_mode;
        float (*m_blend)(float source, float alpha, float destination);
    };
    const S_Case cases[] = {
        {0, [](float s, float a, float d) { return s * a + d * (1.0f - a); }},
        {1, [](float s, float a, float d) { return s * a + d; }},
        {2, [](float s, float a, float d) { return d - s * a; }},
        {3, [](float s, float, float d) { return d * s; }},
    };
    for (const S_Case& c : cases) {
        Clear(background, background, background);
        SetBlendMode(c.m_mode);
        DrawQuad(Scale(100, 100, 1), 0.5f, m_white, source);
        const S_Rgb expected{to_byte(c.m_blend(source[0], source[3], background)),
                             to_byte(c.m_blend(source[1], source[3], background)),
                             to_byte(c.m_blend(source[2], source[3], background))};
        ExpectPixel(ReadFrame(), 640, 360, expected, ("blend mode " + std::to_string(c.m_mode)).c_str());
    }
}

// Clip space as in Direct3D: depth 0 … 1 (a point at depth −0.5 is clipped)
// and nothing behind the camera (negative w) is drawn.
TEST_F(PixelTest, ClippingFollowsTheDirect3DConventions) {
    DrawQuad(Scale(100, 100, 1), -0.5f, m_white, kWhite);
    ExpectPixel(ReadFrame(), 640, 360, {0, 0, 0}, "depth below 0");

    // A right-handed perspective: w = −z, so z > 0 lies behind the camera.
    Math::S_Matrix4x4 perspective;
    perspective.m_elements[0][0] = 1.0f;
    perspective.m_elements[1][1] = 16.0f / 9.0f;
    perspective.m_elements[2][2] = -100.0f / 99.0f;
    perspective.m_elements[2][3] = -1.0f;
    perspective.m_elements[3][2] = -100.0f / 99.0f;
    m_projection = perspective;
    DrawQuad(Scale(4, 4, 1), 5.0f, m_white, kWhite);
    ExpectPixel(ReadFrame(), 640, 360, {0, 0, 0}, "behind the camera");
    DrawQuad(Scale(4, 4, 1), -5.0f, m_white, kWhite);
    ExpectPixel(ReadFrame(), 640, 360, {255, 255, 255}, "in front of the camera");
    EXPECT_EQ(TakeGlError(g_device->m_device), 0u);
}

// A null view samples transparent black: the quad leaves no colour and no
// depth, so a quad drawn behind it afterwards still shows.
TEST_F(PixelTest, NullTextureViewDrawsNothingVisible) {
    DrawQuad(Scale(100, 100, 1), 0.25f, nullptr, kWhite);
    ExpectPixel(ReadFrame(), 640, 360, {0, 0, 0}, "null view");
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    DrawQuad(Scale(100, 100, 1), 0.75f, m_white, green);
    ExpectPixel(ReadFrame(), 640, 360, {0, 255, 0}, "behind the null-view quad");
    EXPECT_EQ(TakeGlError(g_device->m_device), 0u);
}

// A draw without a usable program or layout draws nothing and leaves no GL error.
TEST_F(PixelTest, UnusableDrawsDrawNothing) {
    Draw::C_PrimitiveDrawer no_layout;
    no_layout.SetVertexShader(m_drawer->m_vertex_shader);
    no_layout.SetPixelShader(m_drawer->m_pixel_shader);
    no_layout.SetFetchShader(CreateFetchShader(m_drawer->m_vertex_shader));  // never built: no layout
    no_layout.m_primitive_topology = PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;
    no_layout.Apply();
    m_drawer->BindBuffers();
    const S_Vertex vertices[4] = {{-50, 50, 0.5f, 1, 1, 1, 1, 0, 0}, {50, 50, 0.5f, 1, 1, 1, 1, 1, 0},
                                  {-50, -50, 0.5f, 1, 1, 1, 1, 0, 1}, {50, -50, 0.5f, 1, 1, 1, 1, 1, 1}};
    SetTransformConstants(Math::MakeIdentityMatrix(), Math::MakeIdentityMatrix(), Math::Transpose(m_projection));
    m_drawer->m_vertex_buffer->Append(vertices, sizeof(vertices));
    Context()->Draw(4, m_drawer->m_vertex_buffer->m_last_offset / 36);
    Context()->VSSetShader(nullptr, nullptr, 0);
    Context()->Draw(4, m_drawer->m_vertex_buffer->m_last_offset / 36);
    ExpectPixel(ReadFrame(), 640, 360, {0, 0, 0}, "unusable draws");
    EXPECT_EQ(TakeGlError(g_device->m_device), 0u);
}

// A device made after an earlier one was shut down (as the tests of one run
// do) starts with a fresh vertex array: its draws must enable their inputs.
TEST_F(PixelTest, ALaterDeviceDrawsAsTheFirst) {
    for (int device = 0; device < 2; ++device) {
        if (device > 0) {
            TearDown();
            SetUp();
        }
        DrawQuad(Scale(100, 100, 1), 0.5f, m_white, kWhite);
        ExpectPixel(ReadFrame(), 640, 360, {255, 255, 255}, device == 0 ? "first device" : "later device");
    }
}

namespace {

// The resident size of this process in bytes. Under the address sanitizer,
// freed blocks wait in a quarantine that the resident size would count as
// growth: it is emptied first.
std::int64_t ResidentBytes() {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_purge_allocator();
#endif
    long pages_total = 0, pages_resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages_total, &pages_resident) != 2) pages_resident = 0;
        std::fclose(statm);
    }
    return static_cast<std::int64_t>(pages_resident) * sysconf(_SC_PAGESIZE);
}

}  // namespace

// Without a window system the present swaps nothing, yet each frame's work must
// still reach the driver: otherwise every ring buffer discarded by a map keeps
// its storage and a headless run grows without bound.
TEST_F(PixelTest, HeadlessFramesRunInFlatMemory) {
#if defined(__SANITIZE_THREAD__)
    // The resident size under the thread checker also counts its shadow of every
    // address touched anew, some twice the memory itself, and a bound on it would
    // no longer tell a run in flat memory from one that grows. The other builds
    // measure it.
    GTEST_SKIP() << "resident memory is not measured under ThreadSanitizer";
#endif
    constexpr int kQuadsPerFrame = 1500;
    // A ring of 2048 quads as the sprite drawers have: a discard of 288 KB most frames.
    GeneralBuffer* ring = m_drawer->m_vertex_buffer.Get();
    SafeRelease(ring->m_buffer);
    ring->m_capacity = 144 * 2048;
    ring->m_write_offset = 0;
    ASSERT_TRUE(CreateBuffer(&ring->m_buffer, ring->m_capacity, USAGE_DYNAMIC, BIND_VERTEX_BUFFER, CPU_ACCESS_WRITE,
                             nullptr));
    auto frame = [&] {
        Clear(0.0f, 0.0f, 0.0f);
        for (int i = 0; i < kQuadsPerFrame; ++i)
            DrawQuad(Translate(static_cast<float>(i % 600 - 300), static_cast<float>(i / 600 * 4), 0), 0.5f, m_white,
                     kWhite);
        g_device->m_swap_chain->Present(1, 0);
    };
    // Each measurement waits for the frames submitted so far (a read-back), so
    // a rasteriser running behind on a loaded machine is not counted as growth.
    for (int i = 0; i < 100; ++i) frame();
    ReadFrame();
    const std::int64_t after_first = ResidentBytes();
    for (int i = 0; i < 300; ++i) frame();
    ReadFrame();
    const std::int64_t after_last = ResidentBytes();
    ASSERT_GT(after_first, 0);
    // Unflushed, the discarded storage alone would add some 60 MB; the margin is
    // for the driver's own pools, which may grow a little on a loaded machine.
    EXPECT_LT(after_last - after_first, 16 << 20) << "grew from " << after_first / 1024 << " KB to " << after_last / 1024
                                                  << " KB";
    EXPECT_EQ(TakeGlError(g_device->m_device), 0u);
}
