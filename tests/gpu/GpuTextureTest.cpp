/*
 * Uploads small textures through the fixture's device, reads them back, and checks which formats
 * and descriptions the device accepts. The last test follows one texture through a shader resource
 * view and the pixel-shader slots of the context. Objects are counted by hand: what a create, get
 * or query call gives out is released by the test, and the counts Release returns show who still
 * holds an object.
 */
#include <cstring>

#include "platform/gpu/GpuSampler.h"
#include "support/GpuFixture.h"

using namespace Platform::Gpu;

namespace {

class GpuTextureTest : public GpuFixture {};

// Reports a failed creation with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The test goes on after such a failure, so a caller that needs the texture checks the
// pointer itself. The reference returned belongs to the caller, who releases it.
C_GpuTexture2D* MakeTexture(C_GpuDevice* device, eFormat format, std::uint32_t width, std::uint32_t height,
                            const void* pixels, std::uint32_t pitch) {
    S_Texture2DDesc desc;
    desc.m_width = width;
    desc.m_height = height;
    desc.m_format = format;
    desc.m_bind_flags = BIND_SHADER_RESOURCE;
    S_SubresourceData data;
    data.m_data = pixels;
    data.m_pitch = pitch;
    C_GpuTexture2D* texture = nullptr;
    EXPECT_TRUE(Succeeded(device->CreateTexture2D(&desc, &data, &texture))) << format;
    return texture;
}

}  // namespace

// Every format a PNG can be decoded to keeps its texels exactly as uploaded,
// rows top first, also when the rows arrive with padding.
TEST_F(GpuTextureTest, FormatsKeepTheirTexels) {
    struct S_Case {
        eFormat m_format;
        std::uint32_t m_bytes_per_pixel;
    };
    const S_Case cases[] = {
        {FORMAT_R8G8B8A8_UNORM, 4},      {FORMAT_R8G8B8A8_UNORM_SRGB, 4}, {FORMAT_B8G8R8A8_UNORM, 4},
        {FORMAT_B8G8R8A8_UNORM_SRGB, 4}, {FORMAT_B8G8R8X8_UNORM, 4},      {FORMAT_R16G16B16A16_UNORM, 8},
        {FORMAT_R16_UNORM, 2},           {FORMAT_R8_UNORM, 1},            {FORMAT_A8_UNORM, 1},
        {FORMAT_R32G32B32A32_FLOAT, 16}, {FORMAT_R16G16B16A16_FLOAT, 8},  {FORMAT_R32_FLOAT, 4},
        {FORMAT_R16_FLOAT, 2},           {FORMAT_R10G10B10A2_UNORM, 4},   {FORMAT_B5G5R5A1_UNORM, 2},
        {FORMAT_B5G6R5_UNORM, 2},
    };
    for (const S_Case& c : cases) {
        const std::uint32_t width = 3;
        const std::uint32_t height = 2;
        // Three texels of 4 bytes give 12 + 5 = 17, so row 1 starts at byte 17 and an upload that
        // took the rows as packed would read it from byte 12.
        const std::uint32_t pitch = width * c.m_bytes_per_pixel + 5;  // padded rows
        std::vector<std::uint8_t> pixels(pitch * height);
        // The largest buffer is (3 * 16 + 5) * 2 = 106 bytes, and a step of 7 repeats no value
        // within 256 bytes, so a swapped channel or a shifted row shows as a difference.
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + 1);
        // The byte pattern could form NaNs, whose bits need not survive a trip through floating
        // point. Multiples of 0.25 are exact: row 1, component 2 holds 12 * 0.25 = 3.0.
        if (c.m_format == FORMAT_R32G32B32A32_FLOAT || c.m_format == FORMAT_R32_FLOAT) {
            for (std::uint32_t row = 0; row < height; ++row) {
                for (std::uint32_t i = 0; i < width * c.m_bytes_per_pixel / 4; ++i) {
                    const float value = static_cast<float>(row * 10 + i) * 0.25f;
                    // Copied as bytes because the odd pitch leaves row 1 unaligned for a float, at
                    // byte 17 for R32_FLOAT.
                    std::memcpy(&pixels[row * pitch + i * 4], &value, 4);
                }
            }
        }
        // Halves get chosen bits for the same reason as floats. With the low byte first, row 0
        // holds 0x3C00, 0x3D00 and 0x3E00, which are 1.0, 1.25 and 1.5.
        if (c.m_format == FORMAT_R16G16B16A16_FLOAT || c.m_format == FORMAT_R16_FLOAT) {
            for (std::size_t i = 0; i + 1 < pixels.size(); i += 2) {
                pixels[i] = 0;
                pixels[i + 1] = static_cast<std::uint8_t>(0x3C + (i / 2) % 3);  // 1.0, 1.25 ... as halves
            }
        }
        C_GpuTexture2D* texture = MakeTexture(m_device, c.m_format, width, height, pixels.data(), pitch);
        ASSERT_NE(texture, nullptr) << c.m_format;
        EXPECT_EQ(GetTextureFormatBytesPerPixel(c.m_format), c.m_bytes_per_pixel);
        std::vector<std::uint8_t> read;
        ASSERT_TRUE(Succeeded(ReadTexture2DData(texture, &read)));
        ASSERT_EQ(read.size(), width * height * c.m_bytes_per_pixel);
        // The data read back is packed while the upload is padded, so the two sides step by
        // different row sizes, 12 and 17 bytes for a 4-byte format. The padding is left out of the
        // comparison; the unused byte of B8G8R8X8 is not, and has to come back too.
        for (std::uint32_t row = 0; row < height; ++row) {
            EXPECT_EQ(0, std::memcmp(&read[row * width * c.m_bytes_per_pixel], &pixels[row * pitch],
                                     width * c.m_bytes_per_pixel))
                << "format " << c.m_format << " row " << row;
        }
        texture->Release();
    }
}

TEST_F(GpuTextureTest, FormatSupportAndRefusedTextures) {
    std::uint32_t support = 0;
    EXPECT_TRUE(Succeeded(m_device->CheckFormatSupport(FORMAT_R8G8B8A8_UNORM_SRGB, &support)));
    EXPECT_NE(support & FORMAT_SUPPORT_TEXTURE2D, 0u);
    EXPECT_TRUE(Succeeded(m_device->CheckFormatSupport(FORMAT_R16_UNORM, &support)));
    EXPECT_NE(support & FORMAT_SUPPORT_TEXTURE2D, 0u);
    // Not drawable here: the texture decoder falls back to R8G8B8A8.
    for (eFormat format : {FORMAT_R10G10B10_XR_BIAS_A2_UNORM, FORMAT_BC1_UNORM, FORMAT_BC7_UNORM_SRGB}) {
        // Starts with all bits set, so the check passes only if the call itself clears the texture
        // bit for a format it does not support.
        support = 0xFFFFFFFFu;
        m_device->CheckFormatSupport(format, &support);
        EXPECT_EQ(support & FORMAT_SUPPORT_TEXTURE2D, 0u) << format;
    }

    const std::uint8_t pixel[4] = {1, 2, 3, 4};
    S_SubresourceData data{pixel, 4, 4};
    S_Texture2DDesc desc;
    desc.m_width = 1;
    desc.m_height = 1;
    desc.m_format = FORMAT_R8G8B8A8_UNORM;
    desc.m_bind_flags = BIND_SHADER_RESOURCE;
    // Starts as a non-null address that is not followed, so the null expected after the first
    // refusal must have been written by CreateTexture2D.
    C_GpuTexture2D* texture = reinterpret_cast<C_GpuTexture2D*>(this);
    struct S_Refusal {
        const char* m_what;
        void (*m_change)(S_Texture2DDesc&);
    };
    const S_Refusal refusals[] = {
        {"zero width", [](S_Texture2DDesc& d) { d.m_width = 0; }},
        {"several levels", [](S_Texture2DDesc& d) { d.m_mip_levels = 2; }},
        {"multisampled", [](S_Texture2DDesc& d) { d.m_sample_desc.m_count = 4; }},
        {"beyond the size limit", [](S_Texture2DDesc& d) { d.m_width = 1u << 20; }},
        {"unknown format", [](S_Texture2DDesc& d) { d.m_format = FORMAT_BC3_UNORM; }},
    };
    for (const S_Refusal& refusal : refusals) {
        // Each case spoils one field of a fresh copy, so the refusal can only come from that
        // field. The data still covers a single texel, so the oversized width has to be refused
        // before any pixels are read.
        S_Texture2DDesc changed = desc;
        refusal.m_change(changed);
        EXPECT_TRUE(Failed(m_device->CreateTexture2D(&changed, &data, &texture))) << refusal.m_what;
        EXPECT_EQ(texture, nullptr) << refusal.m_what;
    }
}

// A view keeps its texture alive and answers it back as a 2D texture.
TEST_F(GpuTextureTest, ViewHoldsItsTexture) {
    const std::uint8_t pixels[8 * 4 * 4] = {};
    C_GpuTexture2D* texture = MakeTexture(m_device, FORMAT_B8G8R8A8_UNORM, 8, 4, pixels, 32);
    C_GpuShaderResourceView* view = nullptr;
    ASSERT_TRUE(Succeeded(m_device->CreateShaderResourceView(texture, nullptr, &view)));
    // Gives up the test's own reference; from here the view alone keeps the texture alive.
    texture->Release();

    C_GpuResource* resource = nullptr;
    // GetResource and QueryTexture2D each hand out a reference of their own, which is why both
    // pointers are released below although they lead to the same texture.
    view->GetResource(&resource);
    C_GpuTexture2D* as_texture = nullptr;
    ASSERT_TRUE(Succeeded(resource->QueryTexture2D(&as_texture)));
    S_Texture2DDesc desc;
    as_texture->GetDesc(&desc);
    EXPECT_EQ(desc.m_width, 8u);
    EXPECT_EQ(desc.m_height, 4u);
    EXPECT_EQ(desc.m_format, FORMAT_B8G8R8A8_UNORM);
    as_texture->Release();
    resource->Release();

    // Bound at pixel-shader slot 0 with a sampler, the context holds both.
    S_SamplerDesc sampler_desc;
    C_GpuSamplerState* sampler = nullptr;
    ASSERT_TRUE(Succeeded(m_device->CreateSamplerState(&sampler_desc, &sampler)));
    m_context->PSSetShaderResources(0, 1, &view);
    m_context->PSSetSamplers(0, 1, &sampler);
    // Release returns the references left. The 1 is the context's, taken when the slot was set.
    EXPECT_EQ(view->Release(), 1u);
    EXPECT_EQ(sampler->Release(), 1u);
    C_GpuShaderResourceView* null_view = nullptr;
    C_GpuSamplerState* null_sampler = nullptr;
    // Setting null in the slots makes the context drop the last references to the view and the
    // sampler.
    m_context->PSSetShaderResources(0, 1, &null_view);
    m_context->PSSetSamplers(0, 1, &null_sampler);
}
