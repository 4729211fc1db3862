#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/FileWrite.h"

namespace DataKit {

// One .smdl vertex: position x, y, z; texture coordinate u, v; normal x, y, z.
using SmdlVertex = std::array<float, 8>;

// Names longer than 32 characters are cut; a name of exactly 32 has no NUL.
struct S_SmdlMesh {
    std::string m_name;
    std::string m_material_name;
    std::vector<SmdlVertex> m_vertices;
    std::vector<std::uint32_t> m_indices;
};

struct S_SmdlMaterial {
    std::string m_name;
    std::array<float, 3> m_colours[3]{};
    std::array<float, 4> m_scalars{};
    std::string m_textures[3];
};

struct S_SmdlModel {
    std::vector<S_SmdlMesh> m_meshes;
    std::vector<S_SmdlMaterial> m_materials;
};

// The 32-byte name field: the name's bytes, then NULs.
void AppendSmdlName(Bytes& out, const std::string& name);
void AppendSmdlMesh(Bytes& out, const S_SmdlMesh& mesh);
void AppendSmdlMaterial(Bytes& out, const S_SmdlMaterial& material);

// The whole file: mesh count, material count, the meshes, the materials.
Bytes EncodeSmdl(const S_SmdlModel& model);
bool WriteSmdlFile(const std::string& path, const S_SmdlModel& model);

}  // namespace DataKit
