/*
 * Serialises a model into bytes: the mesh and material counts, then the meshes, then the
 * materials. Nothing is padded or indexed, so the order of the appends is the file format.
 */
#include "tools/smdl/SmdlWriter.h"

namespace DataKit {

// Always 32 bytes: shorter names are padded with zeros, longer ones cut, and one of 32 or more has
// no terminator.
void AppendSmdlName(Bytes& out, const std::string& name) {
    for (std::size_t i = 0; i < 32; ++i) AppendU8(out, i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
}

void AppendSmdlMesh(Bytes& out, const S_SmdlMesh& mesh) {
    AppendSmdlName(out, mesh.m_name);
    AppendSmdlName(out, mesh.m_material_name);
    // Both counts come before the arrays, so a reader knows how much follows.
    AppendU32(out, static_cast<std::uint32_t>(mesh.m_vertices.size()));
    AppendU32(out, static_cast<std::uint32_t>(mesh.m_indices.size()));
    for (const SmdlVertex& vertex : mesh.m_vertices)
        for (float value : vertex) AppendF32(out, value);
    for (std::uint32_t index : mesh.m_indices) AppendU32(out, index);
}

// Writes no counts for colours, scalars or textures, so a reader has to know their numbers
// beforehand.
void AppendSmdlMaterial(Bytes& out, const S_SmdlMaterial& material) {
    AppendSmdlName(out, material.m_name);
    for (const std::array<float, 3>& colour : material.m_colours)
        for (float value : colour) AppendF32(out, value);
    for (float value : material.m_scalars) AppendF32(out, value);
    for (const std::string& texture : material.m_textures) AppendSmdlName(out, texture);
}

Bytes EncodeSmdl(const S_SmdlModel& model) {
    Bytes out;
    AppendU32(out, static_cast<std::uint32_t>(model.m_meshes.size()));
    AppendU32(out, static_cast<std::uint32_t>(model.m_materials.size()));
    for (const S_SmdlMesh& mesh : model.m_meshes) AppendSmdlMesh(out, mesh);
    for (const S_SmdlMaterial& material : model.m_materials) AppendSmdlMaterial(out, material);
    return out;
}

bool WriteSmdlFile(const std::string& path, const S_SmdlModel& model) {
    return WriteWholeFile(path, EncodeSmdl(model));
}

}  // namespace DataKit
