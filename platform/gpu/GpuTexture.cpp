/*
 * Creates 2D textures and their shader views in GL, reads texels back and reports what each format
 * can be used for. The format table drives all of it: creation, support bits and readback look up
 * the same row, so its pixel layout, byte size and swizzle must agree. A texture owns its GL name
 * unless that is 0, as it is for the depth-stencil kind, where the window's buffer serves instead.
 * Views hold a reference on their texture, so the GL name outlives them. GL calls need the
 * device's context, so MakeCurrent comes before them on each path.
 */
#include "platform/gpu/GpuTexture.h"

#include <cstring>

#include "platform/gpu/GpuCallLog.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuInternal.h"

namespace Platform {
namespace Gpu {

namespace {

// Every format a texture can have. The swizzle makes sampling return what
// Direct3D returns for the format (B8G8R8X8 reads alpha 1, A8 reads (0, 0, 0, a)).
const S_GlFormat g_texture_formats[] = {
    {FORMAT_R32G32B32A32_FLOAT, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {FORMAT_R16G16B16A16_FLOAT, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {FORMAT_R16G16B16A16_UNORM, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 8, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {FORMAT_R8G8B8A8_UNORM, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {FORMAT_R8G8B8A8_UNORM_SRGB, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {FORMAT_B8G8R8A8_UNORM, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {FORMAT_B8G8R8A8_UNORM_SRGB, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {FORMAT_B8G8R8X8_UNORM, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
    {FORMAT_B8G8R8X8_UNORM_SRGB, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
    {FORMAT_R10G10B10A2_UNORM, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {FORMAT_B5G5R5A1_UNORM, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {FORMAT_B5G6R5_UNORM, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
    {FORMAT_R32_FLOAT, GL_R32F, GL_RED, GL_FLOAT, 4, {GL_RED, GL_ZERO, GL_ZERO, GL_ONE}},
    {FORMAT_R16_FLOAT, GL_R16F, GL_RED, GL_HALF_FLOAT, 2, {GL_RED, GL_ZERO, GL_ZERO, GL_ONE}},
    {FORMAT_R16_UNORM, GL_R16, GL_RED, GL_UNSIGNED_SHORT, 2, {GL_RED, GL_ZERO, GL_ZERO, GL_ONE}},
    {FORMAT_R8_UNORM, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, {GL_RED, GL_ZERO, GL_ZERO, GL_ONE}},
    {FORMAT_A8_UNORM, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}},
};

// Vertex formats are a separate list from the texture table: R32G32B32_FLOAT, for one, is accepted
// here but cannot be a texture.
bool IsVertexFormat(eFormat format) {
    switch (format) {
        case FORMAT_R32G32B32A32_FLOAT:
        case FORMAT_R32G32B32_FLOAT:
        case FORMAT_R32G32_FLOAT:
        case FORMAT_R32_FLOAT:
        case FORMAT_R8G8B8A8_UNORM:
        case FORMAT_R32_UINT:
            return true;
        default:
            return false;
    }
}

// Uploads level 0 from rows of the given pitch (rows top first, as handed).
void UploadLevel0(const S_GlFormat& format, std::uint32_t width, std::uint32_t height, const S_SubresourceData* data) {
    // GL's default alignment of 4 would expect padding after short rows: an R8 texture 3 pixels
    // wide has 3-byte rows, and GL would step 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // With no data GL still allocates the level, but its contents are undefined until something
    // writes them.
    if (data == nullptr || data->m_data == nullptr) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format.m_internal_format), static_cast<GLsizei>(width),
                     static_cast<GLsizei>(height), 0, format.m_pixel_format, format.m_pixel_type, nullptr);
        return;
    }
    // A pitch of 0 means tightly packed rows. Otherwise the padding is removed first: at 3 pixels
    // of 4 bytes and a pitch of 16, rows at source offsets 0, 16 and 32 go to 0, 12 and 24.
    const std::uint32_t tight = width * format.m_bytes_per_pixel;
    const std::uint32_t pitch = data->m_pitch == 0 ? tight : data->m_pitch;
    // Declared out here because pixels may point into it until glTexImage2D has copied the data.
    std::vector<std::uint8_t> packed;
    const void* pixels = data->m_data;
    if (pitch != tight) {
        packed.resize(static_cast<std::size_t>(tight) * height);
        const std::uint8_t* source = static_cast<const std::uint8_t*>(data->m_data);
        for (std::uint32_t row = 0; row < height; ++row) {
            std::memcpy(packed.data() + static_cast<std::size_t>(row) * tight,
                        source + static_cast<std::size_t>(row) * pitch, tight);
        }
        pixels = packed.data();
    }
    // The rows are tight by now, so the row length must be 0; a value left by other code would
    // make GL step by the wrong width.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format.m_internal_format), static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, format.m_pixel_format, format.m_pixel_type, pixels);
}

}  // namespace

// The result points into the static table, so it stays valid and must not be freed. Null means the
// format cannot be sampled, as with the depth format or R32_UINT.
const S_GlFormat* FindGlTextureFormat(eFormat format) {
    for (const S_GlFormat& entry : g_texture_formats) {
        if (entry.m_format == format) return &entry;
    }
    return nullptr;
}

// Returns 0 for a format outside the table, so callers must check before dividing by it.
std::uint32_t GetTextureFormatBytesPerPixel(eFormat format) {
    const S_GlFormat* entry = FindGlTextureFormat(format);
    return entry != nullptr ? entry->m_bytes_per_pixel : 0;
}

// Each use adds its bits independently, so a format can collect several: R32_UINT is both a vertex
// and an index format, while R16_UINT is an index format only. A format with no use at all writes
// 0 and returns GPU_E_FAIL.
GpuResult C_GpuDevice::CheckFormatSupport(eFormat format, std::uint32_t* support) {
    if (support == nullptr) return GPU_E_INVALIDARG;
    std::uint32_t bits = 0;
    if (FindGlTextureFormat(format) != nullptr) {
        bits |= FORMAT_SUPPORT_TEXTURE2D | FORMAT_SUPPORT_SHADER_LOAD | FORMAT_SUPPORT_SHADER_SAMPLE;
    }
    if (format == FORMAT_R8G8B8A8_UNORM) bits |= FORMAT_SUPPORT_RENDER_TARGET | FORMAT_SUPPORT_BLENDABLE | FORMAT_SUPPORT_DISPLAY;
    if (format == FORMAT_D24_UNORM_S8_UINT) bits |= FORMAT_SUPPORT_TEXTURE2D | FORMAT_SUPPORT_DEPTH_STENCIL;
    if (IsVertexFormat(format)) bits |= FORMAT_SUPPORT_BUFFER | FORMAT_SUPPORT_IA_VERTEX_BUFFER;
    if (format == FORMAT_R32_UINT || format == FORMAT_R16_UINT) bits |= FORMAT_SUPPORT_BUFFER | FORMAT_SUPPORT_IA_INDEX_BUFFER;
    *support = bits;
    return bits != 0 ? GPU_OK : GPU_E_FAIL;
}

// Checks the description, then takes one of two ways: a depth-stencil texture is only a
// description, a sampled one gets a GL texture with its single level uploaded. All outcomes meet
// at the end, where the call is logged, failures included, and the out pointer is written. With a
// null out pointer the checks still run but nothing is created, and success becomes GPU_FALSE.
GpuResult C_GpuDevice::CreateTexture2D(const S_Texture2DDesc* desc, const S_SubresourceData* initial_data,
                                       C_GpuTexture2D** texture) {
    if (texture != nullptr) *texture = nullptr;
    GpuResult result = GPU_OK;
    C_GpuTexture2D* made = nullptr;
    // The limits shared by both kinds: one array slice, one mip level and no multisampling. A mip
    // count of 0 is refused too.
    if (desc == nullptr || desc->m_width == 0 || desc->m_height == 0 || desc->m_array_size != 1 ||
        desc->m_mip_levels != 1 || desc->m_sample_desc.m_count != 1 || desc->m_sample_desc.m_quality != 0) {
        result = GPU_E_INVALIDARG;
    } else if (IsGpuFailPointSet(FAIL_CREATE_TEXTURE2D)) {
        result = GPU_E_FAIL;
    } else if (desc->m_format == FORMAT_D24_UNORM_S8_UINT) {
        // The window's own depth-stencil buffer stands behind it: the only
        // render target is the window's back buffer.
        if ((desc->m_bind_flags & BIND_DEPTH_STENCIL) == 0 || (desc->m_bind_flags & BIND_SHADER_RESOURCE) != 0 ||
            desc->m_usage != USAGE_DEFAULT) {
            result = GPU_E_INVALIDARG;
        } else if (texture != nullptr) {
            // GL name 0 tells the destructor that there is nothing to delete.
            made = new C_GpuTexture2D(this, *desc, C_GpuTexture2D::KIND_DEPTH_STENCIL, 0);
        }
    } else {
        const S_GlFormat* format = FindGlTextureFormat(desc->m_format);
        const GLint max_size = m_state->m_max_texture_size;
        MakeCurrent();
        // An immutable texture cannot be filled later, so it must arrive with its contents.
        const bool immutable_without_data =
            desc->m_usage == USAGE_IMMUTABLE && (initial_data == nullptr || initial_data->m_data == nullptr);
        // A sampled texture takes no bind flag but BIND_SHADER_RESOURCE and no CPU access. Either
        // side over the GL limit fails: with a limit of 16384, a width of 16385 is refused here,
        // before any GL object exists.
        if (format == nullptr || (desc->m_bind_flags & ~BIND_SHADER_RESOURCE) != 0 ||
            desc->m_usage == USAGE_DYNAMIC || desc->m_usage == USAGE_STAGING || desc->m_cpu_access_flags != 0 ||
            immutable_without_data || desc->m_width > static_cast<std::uint32_t>(max_size) ||
            desc->m_height > static_cast<std::uint32_t>(max_size)) {
            result = GPU_E_INVALIDARG;
        } else if (texture != nullptr) {
            // Errors left by earlier calls are dropped, so the glGetError below speaks only for
            // this texture.
            ClearGlErrors();
            GLuint name = 0;
            glGenTextures(1, &name);
            // Binding goes through the helper that is given the device's GL state record, not
            // straight to glBindTexture, which would change the binding behind that record's back.
            BindGlTextureHere(m_state->m_gl, name);
            // One level only: with a larger maximum level a mip filter would
            // find the texture incomplete and sample black.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            // GL keeps the swizzle in the texture object, so setting it once covers later
            // sampling.
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, format->m_swizzle);
            UploadLevel0(*format, desc->m_width, desc->m_height, initial_data);
            // Unbound before the error check, so a failed texture is no longer bound when its name
            // is deleted.
            BindGlTextureHere(m_state->m_gl, 0);
            if (glGetError() != GL_NO_ERROR) {
                glDeleteTextures(1, &name);
                // Any GL error during creation is reported as out of memory, whatever its code
                // was.
                result = GPU_E_OUTOFMEMORY;
            } else {
                made = new C_GpuTexture2D(this, *desc, C_GpuTexture2D::KIND_SAMPLED, name);
            }
        }
    }
    if (texture == nullptr && Succeeded(result)) result = GPU_FALSE;  // validated only
    // desc can still be null here after a failed check, so each logged value falls back to 0.
    LogGpuCall(CALL_CREATE_TEXTURE2D, made, desc != nullptr ? desc->m_width : 0, desc != nullptr ? desc->m_height : 0,
               desc != nullptr ? static_cast<std::uint32_t>(desc->m_format) : 0u);
    if (texture != nullptr) *texture = made;
    return result;
}

// Only sampled textures created with BIND_SHADER_RESOURCE can have a view; depth-stencil and back
// buffer textures are refused by their kind.
GpuResult C_GpuDevice::CreateShaderResourceView(C_GpuResource* resource, const S_ShaderResourceViewDesc* desc,
                                                C_GpuShaderResourceView** view) {
    if (view != nullptr) *view = nullptr;
    if (resource == nullptr || resource->GetDimension() != RESOURCE_DIMENSION_TEXTURE2D) return GPU_E_INVALIDARG;
    C_GpuTexture2D* texture = static_cast<C_GpuTexture2D*>(resource);
    S_Texture2DDesc texture_desc;
    texture->GetDesc(&texture_desc);
    if (texture->GetKind() != C_GpuTexture2D::KIND_SAMPLED || (texture_desc.m_bind_flags & BIND_SHADER_RESOURCE) == 0) {
        return GPU_E_INVALIDARG;
    }
    // The caller's description is only checked, never copied. A view asked for with FORMAT_UNKNOWN
    // therefore reports the texture's real format from GetDesc.
    S_ShaderResourceViewDesc view_desc;
    view_desc.m_format = texture_desc.m_format;
    if (desc != nullptr) {
        // A view reads the texture in its own format and its only level.
        if ((desc->m_format != texture_desc.m_format && desc->m_format != FORMAT_UNKNOWN) ||
            desc->m_view_dimension != SRV_DIMENSION_TEXTURE2D || desc->m_most_detailed_mip != 0 ||
            (desc->m_mip_levels != 1 && desc->m_mip_levels != 0xFFFFFFFFu)) {
            return GPU_E_INVALIDARG;
        }
    }
    if (view == nullptr) return GPU_FALSE;
    *view = new C_GpuShaderResourceView(this, texture, view_desc);
    // Only a created view is logged; refused and validate-only calls return earlier.
    LogGpuCall(CALL_CREATE_SHADER_RESOURCE_VIEW, *view);
    return GPU_OK;
}

// Takes over gl_name: the destructor deletes it, so the caller must not.
C_GpuTexture2D::C_GpuTexture2D(C_GpuDevice* device, const S_Texture2DDesc& desc, eKind kind, std::uint32_t gl_name)
    : C_GpuResource(device), m_desc(desc), m_kind(kind), m_gl_name(gl_name) {}

C_GpuTexture2D::~C_GpuTexture2D() {
    // Deleting needs the owning context current. The state record forgets the name first, because
    // GL may give the same number to a later texture and a remembered binding would then seem to
    // match it.
    if (m_gl_name != 0) {
        m_device->MakeCurrent();
        GLuint name = m_gl_name;
        ForgetGlTexture(m_device->State().m_gl, name);
        glDeleteTextures(1, &name);
    }
}

void C_GpuTexture2D::GetDesc(S_Texture2DDesc* desc) const {
    if (desc != nullptr) *desc = m_desc;
}

C_GpuShaderResourceView::C_GpuShaderResourceView(C_GpuDevice* device, C_GpuTexture2D* texture,
                                                 const S_ShaderResourceViewDesc& desc)
    : C_GpuDeviceChild(device), m_texture(texture), m_desc(desc) {
    // This reference lets the creator release the texture while the view is still in use.
    m_texture->AddRef();
}

C_GpuShaderResourceView::~C_GpuShaderResourceView() { m_texture->Release(); }

void C_GpuShaderResourceView::GetResource(C_GpuResource** resource) {
    if (resource == nullptr) return;
    // The reference added here belongs to the caller, who must release it.
    m_texture->AddRef();
    *resource = m_texture;
}

void C_GpuShaderResourceView::GetDesc(S_ShaderResourceViewDesc* desc) const {
    if (desc != nullptr) *desc = m_desc;
}

// Reads level 0 back in the layout it was uploaded in, with tight rows in upload order. The
// swizzle affects sampling only, so an A8 texture returns its stored bytes. Textures without a GL
// image of their own are refused.
GpuResult ReadTexture2DData(C_GpuTexture2D* texture, std::vector<std::uint8_t>* data) {
    if (texture == nullptr || data == nullptr || texture->GetKind() != C_GpuTexture2D::KIND_SAMPLED) {
        return GPU_E_INVALIDARG;
    }
    S_Texture2DDesc desc;
    texture->GetDesc(&desc);
    // Not checked for null: CreateTexture2D makes a sampled texture only for a format found in the
    // table.
    const S_GlFormat* format = FindGlTextureFormat(desc.m_format);
    C_GpuDevice* device = nullptr;
    texture->GetDevice(&device);
    device->MakeCurrent();
    // Sized before the read because glGetTexImage writes the whole level: 4 by 2 pixels of
    // R16_FLOAT need 4 * 2 * 2 = 16 bytes.
    data->assign(static_cast<std::size_t>(desc.m_width) * desc.m_height * format->m_bytes_per_pixel, 0);
    // Without this GL would pad rows to 4 bytes and, for narrow formats, write past the tightly
    // sized buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    BindGlTextureHere(device->State().m_gl, texture->GetGlName());
    glGetTexImage(GL_TEXTURE_2D, 0, format->m_pixel_format, format->m_pixel_type, data->data());
    BindGlTextureHere(device->State().m_gl, 0);
    // Gives back the reference that GetDevice took; the device must not be used through this
    // pointer afterwards.
    device->Release();
    return GPU_OK;
}

}  // namespace Gpu
}  // namespace Platform
