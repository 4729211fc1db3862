#pragma once

#include <cstdint>

#include "engine/memory/Allocator.h"
#include "engine/resource/shader/ShaderObject.h"
#include "engine/resource/sound/SoundHandle.h"
#include "engine/resource/texture/TextureHandle.h"
#include "engine/spritestudio/SSData.h"
#include "engine/utility/AssociativeVector.h"
#include "engine/utility/SharedPtr.h"
#include "game/global/StaticClass.h"

namespace Game::Global {

// The loaded resources under the names the scripts give them: sounds, textures
// (whole images and regions of them), animation data and shaders. A name keeps
// the first resource registered under it; tables are only ever emptied whole.
class C_ResourceManager : public Utility::C_StaticClass<C_ResourceManager> {
public:
    using SoundPtr = Orvin::Utility::C_SharedPtr<Orvin::Resource::SoundManager::IC_SoundHandle>;
    using TexturePtr = Orvin::Utility::C_SharedPtr<Orvin::Resource::TextureManager::IC_TextureHandle>;
    using SSDataPtr = Orvin::Utility::C_SharedPtr<Orvin::SpriteStudio::S_SSDataChunk>;
    using ShaderPtr = Orvin::Utility::C_SharedPtr<Orvin::Resource::ShaderManager::IC_ShaderObject>;

    template <class Handle>
    using Table = Orvin::Utility::C_AssociativeVector<Orvin::String, Handle>;

    // Installs the shader table as the engine drawers' look-up.
    C_ResourceManager();
    ~C_ResourceManager() override;

    // Reserves the tables, then loads the default shaders.
    void Start();
    // The sprite, primitive and model shader sets with their input layouts.
    void LoadDefaultShaders();
    void RegisterShader(const ShaderPtr& shader, const char* name);

    // A new reference, or an empty handle when the name is absent.
    ShaderPtr GetShader(const char* name) const;
    TexturePtr GetTexture(const char* name) const;
    SSDataPtr GetSSData(const char* name) const;
    SoundPtr GetSound(const char* name) const;

    // Empties every table; handles held elsewhere stay alive.
    void Clear();

    // What the scripts call. Loads read nothing when the name is present.
    void LoadGraph(const char* path, const char* name);
    void LoadSound(const char* path, const char* name, float volume);
    void LoadSoundStream(const char* path, const char* name, float volume, std::int32_t loop_start,
                         std::int32_t loop_end);
    void LoadSSData(const char* path, const char* name);
    void DerivationGraph(const char* name, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                         const char* source_name);
    // Adjacent cells row by row from (x, y), named prefix_00, prefix_01, ...;
    // total > 0 stops after that many cells.
    void LoadDivGraph(const char* prefix, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                      std::int32_t count_x, std::int32_t count_y, std::int32_t total, const char* source_name);
    void PlaySound(const char* name);
    void StopSound(const char* name);
    void SetVolume(const char* name, float volume);
    void SetVolumeFade(const char* name, float target, std::int32_t frames);

    Table<SoundPtr> m_sound_table;
    Table<TexturePtr> m_texture_table;
    Table<SSDataPtr> m_ss_data_table;
    Table<ShaderPtr> m_shader_table;

private:
    void RegisterSound(const char* name, const SoundPtr& sound, float volume);
};

// The one instance; made and destroyed by the global data manager.
extern C_ResourceManager* g_resource_manager;

// GetShader on the one instance; empty when there is none.
C_ResourceManager::ShaderPtr GetShaderByName(const char* name);

}  // namespace Game::Global
