/*
 * Draws small PNG images on a quad that fills the window and checks pixels of the frame, so
 * decoding, texture format and sampling in a shader are tested as one path. SetUp builds the
 * shaders, layout, quad and states once for a test; DrawImage then decodes an image, binds it with
 * them, draws and returns the frame read back. A test may call DrawImage several times, since the
 * image's view lives only within the call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TextureTestSupport.h"
#include "platform/gpu/GpuBuffer.h"
#include "platform/gpu/GpuSampler.h"
#include "platform/gpu/GpuShader.h"
#include "platform/gpu/GpuState.h"

using namespace Orvin::Resource::TextureManager;
using namespace Platform::Gpu;
using DataKit::ePngColour;
using TextureTest::Bytes;

namespace {

const char kVertexShader[] = R"(#version 330 core
in vec3 POSITION;
in vec2 TEXCOORD;
out vec2 uv;
void main() { uv = TEXCOORD; gl_Position = vec4(POSITION, 1.0); }
)";

const char kPixelShader[] = R"(#version 330 core
in vec2 uv;
uniform sampler2D Texture0;
out vec4 colour;
void main() { colour = texture(Texture0, uv); }
)";

// Draws decoded images over the whole window with point sampling.
class TextureDrawTest : public GpuFixture {
protected:
    // A failed ASSERT leaves SetUp at once. GoogleTest then skips the test body but still calls
    // TearDown.
    void SetUp() override {
        GpuFixture::SetUp();
        ASSERT_TRUE(Succeeded(m_device->CreateVertexShader(kVertexShader, std::strlen(kVertexShader), nullptr, &m_vs)));
        ASSERT_TRUE(Succeeded(m_device->CreatePixelShader(kPixelShader, std::strlen(kPixelShader), nullptr, &m_ps)));
        S_InputElementDesc elements[2];
        elements[0].m_semantic_name = "POSITION";
        elements[0].m_format = FORMAT_R32G32B32_FLOAT;
        elements[1].m_semantic_name = "TEXCOORD";
        elements[1].m_format = FORMAT_R32G32_FLOAT;
        // The texture coordinates follow three 4-byte position floats.
        elements[1].m_aligned_byte_offset = 12;
        ASSERT_TRUE(Succeeded(
            m_device->CreateInputLayout(elements, 2, kVertexShader, std::strlen(kVertexShader), &m_layout)));
        // Top left, top right, bottom left, bottom right, with the matching corners of the image.
        const float quad[] = {-1, 1, 0, 0, 0, 1, 1, 0, 1, 0, -1, -1, 0, 0, 1, 1, -1, 0, 1, 1};
        S_BufferDesc buffer_desc;
        buffer_desc.m_byte_width = sizeof quad;
        buffer_desc.m_bind_flags = BIND_VERTEX_BUFFER;
        S_SubresourceData data;
        data.m_data = quad;
        ASSERT_TRUE(Succeeded(m_device->CreateBuffer(&buffer_desc, &data, &m_quad)));
        S_SamplerDesc sampler_desc;
        // Point sampling returns a texel's own colour, so the tests can compare exact values;
        // linear filtering would blend neighbouring texels.
        sampler_desc.m_filter = FILTER_MIN_MAG_MIP_POINT;
        ASSERT_TRUE(Succeeded(m_device->CreateSamplerState(&sampler_desc, &m_sampler)));
        S_RasterizerDesc rasterizer_desc;
        // Without culling, the winding of the strip's triangles does not matter.
        rasterizer_desc.m_cull_mode = CULL_NONE;
        ASSERT_TRUE(Succeeded(m_device->CreateRasterizerState(&rasterizer_desc, &m_rasterizer)));
    }
    // Releases in the reverse order of creation, and before the base fixture's TearDown, because
    // the objects were made by the fixture's device.
    void TearDown() override {
        ReleaseAndClear(m_rasterizer);
        ReleaseAndClear(m_sampler);
        ReleaseAndClear(m_quad);
        ReleaseAndClear(m_layout);
        ReleaseAndClear(m_ps);
        ReleaseAndClear(m_vs);
        GpuFixture::TearDown();
    }

    // Decoding is checked with EXPECT because ASSERT returns without a value and so does not
    // compile in a function that returns a frame.
    S_GpuFrame DrawImage(const Bytes& png) {
        C_GpuShaderResourceView* view = nullptr;
        EXPECT_EQ(CreateWicTextureFromMemory(m_device, png.data(), png.size(), &view), GPU_OK);
        Clear(0, 0, 0, 1);
        // A vertex is five 4-byte floats, x, y, z, u, v: the quad's 80 bytes over 4 vertices.
        const std::uint32_t stride = 20;
        const std::uint32_t offset = 0;
        m_context->IASetInputLayout(m_layout);
        m_context->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        m_context->IASetVertexBuffers(0, 1, &m_quad, &stride, &offset);
        m_context->VSSetShader(m_vs, nullptr, 0);
        m_context->PSSetShader(m_ps, nullptr, 0);
        m_context->PSSetShaderResources(0, 1, &view);
        m_context->PSSetSamplers(0, 1, &m_sampler);
        m_context->RSSetState(m_rasterizer);
        m_context->Draw(4, 0);
        ReleaseAndClear(view);
        return ReadFrame();
    }

    // Null until SetUp creates them, so after a failed SetUp some are still null in TearDown.
    C_GpuVertexShader* m_vs = nullptr;
    C_GpuPixelShader* m_ps = nullptr;
    C_GpuInputLayout* m_layout = nullptr;
    C_GpuBuffer* m_quad = nullptr;
    C_GpuSamplerState* m_sampler = nullptr;
    C_GpuRasterizerState* m_rasterizer = nullptr;
};

}  // namespace

TEST_F(TextureDrawTest, TexturedQuadShowsTheImage) {
    // Red, green on top; blue, white below.
    const Bytes png = TextureTest::EncodePng(ePngColour::Rgb, 8, 2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    // The four probes lie in different quarters of the window, one for each texel, so an image
    // drawn mirrored or upside down fails.
    const S_GpuFrame frame = DrawImage(png);
    ASSERT_EQ(frame.m_width, static_cast<std::uint32_t>(kWidth));
    EXPECT_EQ(RgbText(frame, 16, 16), "255,0,0");
    EXPECT_EQ(RgbText(frame, 48, 16), "0,255,0");
    EXPECT_EQ(RgbText(frame, 16, 48), "0,0,255");
    EXPECT_EQ(RgbText(frame, 48, 48), "255,255,255");
}

TEST_F(TextureDrawTest, GreyImageShowsGrey) {
    const Bytes png = TextureTest::EncodePng(ePngColour::Gray, 8, 2, 1, {60, 180});
    const S_GpuFrame frame = DrawImage(png);
    EXPECT_EQ(RgbText(frame, 16, 32), "60,60,60");
    EXPECT_EQ(RgbText(frame, 48, 32), "180,180,180");
    // The 16-bit sample 0x8080 is 32896, and 32896 / 65535 equals 128 / 255 exactly, so 128 is
    // expected without a tolerance.
    const Bytes deep = TextureTest::EncodePng(ePngColour::Gray, 16, 1, 1, {0x80, 0x80});
    EXPECT_EQ(RgbText(DrawImage(deep), 32, 32), "128,128,128");
    // An sRGB chunk does not darken a grey image: grey textures have no sRGB form.
    const Bytes tagged = TextureTest::EncodePng(ePngColour::Gray, 8, 1, 1, {128}, true);
    // Sampled as sRGB, 128 would come out near 55, as in the next test.
    EXPECT_EQ(RgbText(DrawImage(tagged), 32, 32), "128,128,128");
}

// An sRGB-tagged image samples linearised onto the plain back buffer, so it
// shows darker than its stored values.
TEST_F(TextureDrawTest, SrgbImageSamplesLinearised) {
    const Bytes png = TextureTest::EncodePng(ePngColour::Rgba, 8, 1, 1, {128, 128, 128, 255}, true);
    const S_GpuFrame frame = DrawImage(png);
    const std::uint8_t* p = frame.Pixel(32, 32);
    // 128 / 255 is about 0.502, which the sRGB curve turns into about 0.216 linear, and 0.216 ×
    // 255 is about 55. The tolerance of 1 allows for rounding in the conversion.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], 55, 1) << c;
}
