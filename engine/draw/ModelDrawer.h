#pragma once

#include "engine/draw/DrawerBase.h"
#include "engine/resource/model/ModelHandle.h"

namespace Orvin::Draw {

// Draws every mesh of a static model with its own buffers and material. The
// owner sets the model shaders and a triangle list, applies the drawer and
// sets the transforms and the light before drawing.
class C_ModelDrawer : public C_DrawerBase {
public:
    // The meshes bind their own buffers.
    void BindBuffers() override {}

    // Meshes without vertices or indices are skipped; a mesh whose material is
    // missing draws with an all-zero material.
    void Draw(const Resource::ModelManager::ModelHandlePtr& model);
};

// The 64-byte block a mesh's material gives the pixel shader: the three colours
// with a 0 after each, then the fourth scalar (1 where it is 0), then zeros.
void MakeMaterialBlock(const Resource::ModelManager::S_Material* material, float (&block)[16]);

}  // namespace Orvin::Draw
