/*
 * Forwards the scripts' calls for loading graphics, playing sounds and the like to the global
 * resource manager. The manager pointer is read afresh on each call, so scripts may run before it
 * exists or after it is gone. Arguments pass through unchanged once luabind has converted them,
 * and failures inside the manager are not reported back to the script. GetTextureSize is the one
 * function that returns something.
 */
#include <luabind/luabind.hpp>

#include "engine/math/Vector.h"
#include "game/global/ResourceManager.h"
#include "script/Binding.h"
#include "script/RegistrationGroups.h"

// The scripts' resource and sound functions; the bodies are the resource
// manager's. Without a resource manager they do nothing.

namespace Game::Script {

namespace {

using Global::g_resource_manager;

void LoadGraph(const char* path, const char* name) {
    if (g_resource_manager != nullptr) g_resource_manager->LoadGraph(path, name);
}
void LoadSound(const char* path, const char* name, float volume) {
    if (g_resource_manager != nullptr) g_resource_manager->LoadSound(path, name, volume);
}
void LoadSoundStream(const char* path, const char* name, float volume, int loop_start, int loop_end) {
    if (g_resource_manager != nullptr) g_resource_manager->LoadSoundStream(path, name, volume, loop_start, loop_end);
}
void LoadSSData(const char* path, const char* name) {
    if (g_resource_manager != nullptr) g_resource_manager->LoadSSData(path, name);
}
// The new name comes first and the source name last, with the rectangle between them; both are
// plain strings, so swapping them would compile unnoticed.
void DerivationGraph(const char* name, int x, int y, int width, int height, const char* source_name) {
    if (g_resource_manager != nullptr) g_resource_manager->DerivationGraph(name, x, y, width, height, source_name);
}
void LoadDivGraph(const char* prefix, int x, int y, int width, int height, int count_x, int count_y, int total,
                  const char* source_name) {
    if (g_resource_manager != nullptr) {
        // The nine arguments keep the manager's order. Seven neighbouring ints convert into one
        // another silently, so a change of order must be made on both sides together.
        g_resource_manager->LoadDivGraph(prefix, x, y, width, height, count_x, count_y, total, source_name);
    }
}
void PlaySound(const char* name) {
    if (g_resource_manager != nullptr) g_resource_manager->PlaySound(name);
}
void StopSound(const char* name) {
    if (g_resource_manager != nullptr) g_resource_manager->StopSound(name);
}
void SetVolume(const char* name, float volume) {
    if (g_resource_manager != nullptr) g_resource_manager->SetVolume(name, volume);
}
void SetVolumeFade(const char* name, float target, int frames) {
    if (g_resource_manager != nullptr) g_resource_manager->SetVolumeFade(name, target, frames);
}

// (0, 0) when no texture is registered under the name.
Orvin::Math::S_Vector2<float> GetTextureSize(const char* name) {
    // A missing manager gives the same (0, 0) as an unknown name, so a script that divides by the
    // size has to test for zero first.
    if (g_resource_manager == nullptr) return Orvin::Math::S_Vector2<float>();
    const auto texture = g_resource_manager->GetTexture(name);
    if (!texture) return Orvin::Math::S_Vector2<float>();
    // Scripts get the integer pixel sizes as floats because their Vector2 holds floats; a 256 by
    // 128 texture gives (256, 128).
    return Orvin::Math::S_Vector2<float>(static_cast<float>(texture->GetWidth()),
                                         static_cast<float>(texture->GetHeight()));
}

}  // namespace

luabind::scope BindResourceFunctions() {
    return Def<&LoadGraph>("LoadGraph"), Def<&LoadSound>("LoadSound"), Def<&LoadSoundStream>("LoadSoundStream"),
           Def<&LoadSSData>("LoadSSData"), Def<&DerivationGraph>("DerivationGraph"),
           Def<&LoadDivGraph>("LoadDivGraph"), Def<&PlaySound>("PlaySound"), Def<&StopSound>("StopSound"),
           Def<&SetVolume>("SetVolume"), Def<&SetVolumeFade>("SetVolumeFade"),
           Def<&GetTextureSize>("GetTextureSize");
}

}  // namespace Game::Script
