/*
 * Keeps one process-wide function pointer that turns shader names into shader objects; while it is
 * null, every look-up gives an empty pointer.
 */
#include "engine/resource/shader/ShaderLookup.h"

namespace Orvin::Resource::ShaderManager {

namespace {
ShaderLookup g_shader_lookup = nullptr;
}

void SetShaderLookup(ShaderLookup lookup) { g_shader_lookup = lookup; }

Utility::C_SharedPtr<IC_ShaderObject> FindShader(const char* name) {
    if (g_shader_lookup == nullptr || name == nullptr) return Utility::C_SharedPtr<IC_ShaderObject>();
    return g_shader_lookup(name);
}

}  // namespace Orvin::Resource::ShaderManager
