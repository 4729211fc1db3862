#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/memory/Allocator.h"
#include "engine/utility/SharedPtr.h"

namespace Orvin::Model::Custom {

// One vertex as the file and the model input layout have it (32 bytes).
struct S_ModelVertex {
    float m_position[3];
    float m_texcoord[2];
    float m_normal[3];
};
static_assert(sizeof(S_ModelVertex) == 32, "model vertices are 32 bytes");

struct S_Mesh {
    String m_name;
    String m_material_name;
    std::vector<S_ModelVertex> m_vertices;
    std::vector<std::uint32_t> m_indices;
};

struct S_Material {
    String m_name;
    float m_colour0[3] = {0, 0, 0};
    float m_colour1[3] = {0, 0, 0};
    float m_colour2[3] = {0, 0, 0};
    float m_scalars[4] = {0, 0, 0, 0};
    String m_texture_names[3];
};

// A plain copy of one .smdl file, in file order.
struct S_StaticModelData {
    Vector<S_Mesh> m_meshes;
    Vector<S_Material> m_materials;
};

// Sizes of the file's records.
constexpr std::size_t kNameFieldSize = 32;
constexpr std::size_t kMeshHeaderSize = 72;
constexpr std::size_t kMaterialSize = 180;

// The file copy of bytes. A model file is outside input: a file shorter than its
// counts require, or otherwise malformed, gives a model with no meshes and no
// materials; a mesh whose indices reach past its vertices is left out.
Utility::C_SharedPtr<S_StaticModelData> ParseStaticModelData(const void* bytes, std::size_t count);

// Reads the file at path whole and parses it; no data gives the empty model.
Utility::C_SharedPtr<S_StaticModelData> LoadStaticModelData(const char* path);

}  // namespace Orvin::Model::Custom
