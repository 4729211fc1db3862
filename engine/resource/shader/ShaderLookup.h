#pragma once

#include "engine/resource/shader/ShaderObject.h"

namespace Orvin::Resource::ShaderManager {

// How engine drawers find the game's registered shaders by name without
// knowing who registers them. The owner of the shader table installs its
// look-up and removes it (null) before the table goes away.
using ShaderLookup = Utility::C_SharedPtr<IC_ShaderObject> (*)(const char* name);

void SetShaderLookup(ShaderLookup lookup);
// The shader registered under the name; empty when none is, or no look-up is installed.
Utility::C_SharedPtr<IC_ShaderObject> FindShader(const char* name);

}  // namespace Orvin::Resource::ShaderManager
