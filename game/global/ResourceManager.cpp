/*
 * Loads sounds, images, animation data and shaders and keeps them in one table per kind, keyed by
 * name. A load first checks whether the name is taken, then reads the file and stores the handle;
 * the getters and the sound controls find it again by that name. Engine drawers reach the shader
 * table through GetShaderByName, which the constructor installs as their look-up and which goes
 * through g_resource_manager. Start fills the shader table, so it has to run before drawers ask
 * for shaders.
 */
#include "game/global/ResourceManager.h"

#include <cstdio>

#include "engine/resource/shader/ShaderLookup.h"
#include "engine/resource/sound/SoundManager.h"
#include "engine/utility/DebugPrint.h"

namespace Game::Global {

using namespace Orvin;
using namespace Orvin::Resource;
using namespace Platform::Gpu;

C_ResourceManager* g_resource_manager = nullptr;

namespace {

constexpr std::size_t kReservedTextures = 128;
constexpr std::size_t kReservedSounds = 128;
constexpr std::size_t kReservedSSData = 32;
constexpr std::size_t kReservedShaders = 8;

// A null name is turned into a valid key, so the tables can be searched without reading through a
// null pointer.
String ToKey(const char* name) { return String(name != nullptr ? name : ""); }

// Copies the handle out of the table, so the caller's reference outlives a later Clear.
template <class Handle>
Handle Lookup(const C_ResourceManager::Table<Handle>& table, const char* name) {
    const Handle* found = table.FindValue(ToKey(name));
    return found != nullptr ? *found : Handle();
}

// Differs from testing Lookup's result: a name stored with an empty handle counts as present here,
// while Lookup returns an empty handle for it just as for an absent name.
template <class Handle>
bool Contains(const C_ResourceManager::Table<Handle>& table, const char* name) {
    return table.FindValue(ToKey(name)) != nullptr;
}

// The game goes on without what a script asked for; the debug output says what it was.
void ReportFailedLoad(const char* what, const char* path, const char* extension) {
    DebugPrint("cannot load %s %s%s\n", what, path != nullptr ? path : "", extension);
}

// Null for an empty handle as well as for a sound of another class, so callers need a single test.
SoundManager::C_SoundHandleBase* AsSound(const C_ResourceManager::SoundPtr& sound) {
    return dynamic_cast<SoundManager::C_SoundHandleBase*>(sound.Get());
}

// A sound that is not made only because there is no audio device was said once
// at start-up; the file itself is fine.
void ReportSoundLoad(SoundManager::eLoadResult result, const char* what, const char* path, const char* extension) {
    if (result == SoundManager::eLoadResult::FAILED) ReportFailedLoad(what, path, extension);
}

struct S_LayoutElement {
    const char* m_semantic;
    // Has to agree with m_format: 12 bytes for three 32-bit floats, 16 for four, 8 for two.
    std::uint32_t m_byte_size;
    eFormat m_format;
};

// One vertex and pixel shader pair with the input layout made for it. The file members say what to
// load, the name members are the keys in the shader table; only the first m_element_count elements
// are used.
struct S_ShaderGroup {
    const char* m_vertex_file;
    const char* m_vertex_name;
    const char* m_pixel_file;
    const char* m_pixel_name;
    const char* m_layout_name;
    S_LayoutElement m_elements[3];
    int m_element_count;
};

// The names are what callers pass to GetShaderByName, so renaming one here leaves its users with
// an empty handle. The elements of a vertex add up to 28, 36 and 32 bytes for the three groups,
// and vertex data has to follow the same order and sizes.
const S_ShaderGroup kDefaultShaders[] = {
    {"shader/PrimitiveVS", "PrimitiveVS", "shader/PrimitivePS", "PrimitivePS", "PrimitiveFS",
     {{"POSITION", 12, FORMAT_R32G32B32_FLOAT}, {"COLOR", 16, FORMAT_R32G32B32A32_FLOAT}, {}}, 2},
    {"shader/VertexShader", "VertexShader", "shader/PixelShader", "PixelShader", "FetchShader",
     {{"POSITION", 12, FORMAT_R32G32B32_FLOAT}, {"COLOR", 16, FORMAT_R32G32B32A32_FLOAT},
      {"TEXCOORD", 8, FORMAT_R32G32_FLOAT}},
     3},
    {"shader/ModelVS", "ModelVS", "shader/ModelPS", "ModelPS", "ModelFS",
     {{"POSITION", 12, FORMAT_R32G32B32_FLOAT}, {"TEXCOORD", 8, FORMAT_R32G32_FLOAT},
      {"NORMAL", 12, FORMAT_R32G32B32_FLOAT}},
     3},
};


}  // namespace

// The installed function reads g_resource_manager, not this object. Create assigns that pointer
// only after the constructor returns, so look-ups stay empty until then.
C_ResourceManager::C_ResourceManager() { ShaderManager::SetShaderLookup(&GetShaderByName); }

C_ResourceManager::~C_ResourceManager() {
    // Removed before the tables are emptied: Destroy clears the instance pointer only after this
    // destructor, so a look-up in between would still reach the dying object.
    ShaderManager::SetShaderLookup(nullptr);
    m_shader_table.Clear();
    m_ss_data_table.Clear();
    m_texture_table.Clear();
    m_sound_table.Clear();
}

void C_ResourceManager::Start() {
    m_texture_table.Reserve(kReservedTextures);
    m_sound_table.Reserve(kReservedSounds);
    m_ss_data_table.Reserve(kReservedSSData);
    m_shader_table.Reserve(kReservedShaders);
    LoadDefaultShaders();
}

void C_ResourceManager::LoadDefaultShaders() {
    for (const S_ShaderGroup& group : kDefaultShaders) {
        const ShaderPtr vertex = ShaderManager::LoadVertexShader(group.m_vertex_file);
        const ShaderPtr pixel = ShaderManager::LoadPixelShader(group.m_pixel_file);
        // Direct3D checks an input layout against the vertex shader's input signature, which is
        // why the layout is created from the vertex shader.
        const ShaderPtr layout = ShaderManager::CreateFetchShader(vertex);
        // The cast is unchecked and relies on CreateFetchShader giving out a C_InputLayoutObject.
        auto* input_layout = static_cast<ShaderManager::C_InputLayoutObject*>(layout.Get());
        for (int i = 0; i < group.m_element_count; ++i) {
            const S_LayoutElement& element = group.m_elements[i];
            input_layout->AddInputElement(element.m_semantic, element.m_byte_size, element.m_format);
        }
        // Comes after the loop because the layout is built from the elements added so far.
        input_layout->CreateInputLayout();
        RegisterShader(vertex, group.m_vertex_name);
        RegisterShader(pixel, group.m_pixel_name);
        RegisterShader(layout, group.m_layout_name);
    }
}

void C_ResourceManager::RegisterShader(const ShaderPtr& shader, const char* name) {
    m_shader_table.Insert(ToKey(name), shader);
}

C_ResourceManager::ShaderPtr C_ResourceManager::GetShader(const char* name) const { return Lookup(m_shader_table, name); }
C_ResourceManager::TexturePtr C_ResourceManager::GetTexture(const char* name) const {
    return Lookup(m_texture_table, name);
}
C_ResourceManager::SSDataPtr C_ResourceManager::GetSSData(const char* name) const {
    return Lookup(m_ss_data_table, name);
}
C_ResourceManager::SoundPtr C_ResourceManager::GetSound(const char* name) const { return Lookup(m_sound_table, name); }

// Takes the default shaders too, while the look-up stays installed. GetShaderByName then gives
// empty handles until LoadDefaultShaders runs again.
void C_ResourceManager::Clear() {
    m_texture_table.Clear();
    m_shader_table.Clear();
    m_sound_table.Clear();
    m_ss_data_table.Clear();
}

void C_ResourceManager::LoadGraph(const char* path, const char* name) {
    if (Contains(m_texture_table, name)) return;
    const TexturePtr texture = TextureManager::LoadTexture(path);
    if (!texture || texture->GetShaderResourceView() == nullptr) ReportFailedLoad("image", path, ".png");
    // Stored even after a failed load, so the name is taken and the same call does not read the
    // file again until the table is cleared. Sounds behave the other way round.
    m_texture_table.Insert(ToKey(name), texture);
}

// The common end of LoadSound and LoadSoundStream. Both kinds share one table, so a name used by a
// wave sound also blocks a stream of that name.
void C_ResourceManager::RegisterSound(const char* name, const SoundPtr& sound, float volume) {
    // A sound that could not be made is not registered, so a later call may try again.
    SoundManager::C_SoundHandleBase* base = AsSound(sound);
    if (base == nullptr) return;
    base->SetVolume(volume);
    m_sound_table.Insert(ToKey(name), sound);
}

void C_ResourceManager::LoadSound(const char* path, const char* name, float volume) {
    if (Contains(m_sound_table, name)) return;
    // Starts as FAILED, so a loader that returns without setting the result is reported as a
    // failure.
    SoundManager::eLoadResult result = SoundManager::eLoadResult::FAILED;
    const SoundPtr sound = SoundManager::LoadWaveSound(path, &result);
    ReportSoundLoad(result, "sound", path, ".wav");
    RegisterSound(name, sound, volume);
}

void C_ResourceManager::LoadSoundStream(const char* path, const char* name, float volume, std::int32_t loop_start,
                                        std::int32_t loop_end) {
    if (Contains(m_sound_table, name)) return;
    SoundManager::eLoadResult result = SoundManager::eLoadResult::FAILED;
    const SoundPtr sound = SoundManager::LoadOggSoundStream(path, loop_start, loop_end, &result);
    ReportSoundLoad(result, "music", path, ".ogg");
    RegisterSound(name, sound, volume);
}

void C_ResourceManager::LoadSSData(const char* path, const char* name) {
    if (Contains(m_ss_data_table, name)) return;
    const SSDataPtr data = SpriteStudio::LoadSSDataFile(path);
    if (!data) ReportFailedLoad("animation data", path, "");
    // As with images, an empty handle is stored after a failed load and keeps the name taken.
    m_ss_data_table.Insert(ToKey(name), data);
}

void C_ResourceManager::DerivationGraph(const char* name, std::int32_t x, std::int32_t y, std::int32_t width,
                                        std::int32_t height, const char* source_name) {
    if (Contains(m_texture_table, name)) return;
    const TexturePtr source = GetTexture(source_name);
    // Nothing is stored without a source, so the same call can succeed later, once the source
    // image is loaded.
    if (!source) return;
    m_texture_table.Insert(ToKey(name), TextureManager::CreateSubTexture(x, y, width, height, source));
}

// With x and y 0, cells of 32 by 32, count_x 4, count_y 2 and total 6, cell 03 starts at (96, 0),
// cell 04 at (0, 32) and cell 05 at (32, 32); then the function returns and the last two cells are
// not made.
void C_ResourceManager::LoadDivGraph(const char* prefix, std::int32_t x, std::int32_t y, std::int32_t width,
                                     std::int32_t height, std::int32_t count_x, std::int32_t count_y,
                                     std::int32_t total, const char* source_name) {
    const TexturePtr source = GetTexture(source_name);
    if (!source) return;
    // Names are built in an engine string, so a prefix of any length fits.
    const String base = ToKey(prefix) + "_";
    std::int32_t index = 0;
    std::int32_t cy = y;
    for (std::int32_t row = 0; row < count_y; ++row) {
        std::int32_t cx = x;
        for (std::int32_t column = 0; column < count_x; ++column) {
            char suffix[16];
            // Two digits are a minimum: index 7 gives "07" and index 100 gives "100". The longest
            // 32-bit value takes 11 characters, so the buffer suffices.
            std::snprintf(suffix, sizeof(suffix), "%02d", index);
            m_texture_table.Insert(base + suffix, TextureManager::CreateSubTexture(cx, cy, width, height, source));
            ++index;
            // Tested after the increment, so index is at least 1 here and a total of 0 or less
            // does not match: the whole grid is cut.
            if (index == total) return;
            cx += width;
        }
        cy += height;
    }
}

void C_ResourceManager::PlaySound(const char* name) {
    const SoundPtr sound = GetSound(name);
    if (sound) SoundManager::PlaySoundHandle(sound);
}

void C_ResourceManager::StopSound(const char* name) {
    // GetSound's temporary handle is gone before RequestStop runs; the table's own reference keeps
    // the sound alive. The two volume setters below rely on the same.
    if (auto* sound = AsSound(GetSound(name))) sound->RequestStop();
}

void C_ResourceManager::SetVolume(const char* name, float volume) {
    if (auto* sound = AsSound(GetSound(name))) sound->SetVolume(volume);
}

void C_ResourceManager::SetVolumeFade(const char* name, float target, std::int32_t frames) {
    if (auto* sound = AsSound(GetSound(name))) sound->SetVolumeFade(target, frames);
}

// A free function, so its plain address can be given to SetShaderLookup.
C_ResourceManager::ShaderPtr GetShaderByName(const char* name) {
    if (g_resource_manager == nullptr) return C_ResourceManager::ShaderPtr();
    return g_resource_manager->GetShader(name);
}

}  // namespace Game::Global
