#pragma once

#include "tools/smdl/SmdlWriter.h"

namespace ModelTest {

// The smallest useful model: one quad of 4 vertices and 6 indices with one
// material, 412 bytes as a file.
inline DataKit::S_SmdlModel MakeQuadModel(float fourth_scalar = 0.5f) {
    DataKit::S_SmdlMesh mesh;
    mesh.m_name = "quad";
    mesh.m_material_name = "stone";
    mesh.m_vertices = {{{-1, -1, 0, 0, 1, 0, 0, -1}},
                       {{-1, 1, 0, 0, 0, 0, 0, -1}},
                       {{1, -1, 0, 1, 1, 0, 0, -1}},
                       {{1, 1, 0, 1, 0, 0, 0, -1}}};
    mesh.m_indices = {0, 1, 2, 2, 1, 3};
    DataKit::S_SmdlMaterial material;
    material.m_name = "stone";
    material.m_colours[0] = {{0.25f, 0.5f, 0.75f}};
    material.m_colours[1] = {{0.1f, 0.2f, 0.3f}};
    material.m_colours[2] = {{0.4f, 0.6f, 0.8f}};
    material.m_scalars = {{1, 2, 3, fourth_scalar}};
    material.m_textures[0] = "stone_diffuse";
    DataKit::S_SmdlModel model;
    model.m_meshes.push_back(mesh);
    model.m_materials.push_back(material);
    return model;
}

}  // namespace ModelTest
