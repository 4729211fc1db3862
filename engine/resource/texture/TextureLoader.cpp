/*
 * Loads an image file into a texture handle in three steps: read the bytes, decode them into a
 * view, then ask that view for its size.
 */
#include "engine/d3d11/Device.h"
#include "engine/file/FileReader.h"
#include "engine/resource/texture/TextureDecoder.h"
#include "engine/resource/texture/TextureHandle.h"

namespace Orvin::Resource::TextureManager {

TextureHandlePtr LoadTexture(const char* path) {
    // A null path ends up as the file name ".png".
    String file_path(path != nullptr ? path : "");
    file_path += ".png";
    Utility::C_SharedPtr<C_TextureHandle> handle = Utility::MakeShared<C_TextureHandle>();
    // The result is not needed here: a failure shows as a missing view, from which the next call
    // derives the size 0 × 0.
    LoadTextureFile(file_path.c_str(), &handle->m_view);
    QueryTextureDimensions(handle->GetShaderResourceView(), handle->m_width, handle->m_height);
    // Set after a failed load too, so the corners do not depend on the outcome.
    handle->m_uv[0] = Math::S_Vector2<float>(0.0f, 0.0f);
    handle->m_uv[1] = Math::S_Vector2<float>(1.0f, 0.0f);
    handle->m_uv[2] = Math::S_Vector2<float>(0.0f, 1.0f);
    handle->m_uv[3] = Math::S_Vector2<float>(1.0f, 1.0f);
    return handle;
}

bool LoadTextureFile(const char* path, ShaderResourceView** view) {
    File::C_FileReader reader;
    reader.Open(path);
    const File::S_FileData data = reader.ReadAll();
    Platform::Gpu::C_GpuDevice* device = D3D11::g_device != nullptr ? D3D11::g_device->m_device : nullptr;
    const Platform::Gpu::GpuResult result = CreateWicTextureFromMemory(device, data.m_data, data.m_size, view);
    reader.Close();
    return Platform::Gpu::Succeeded(result);
}

}  // namespace Orvin::Resource::TextureManager
