/*
 * Parses the bytes of a model file into meshes and materials. A cursor walks them once, front to
 * back: two counts, then the meshes, then the materials, with no offsets or padding between.
 * Record counts are compared with the bytes left before memory is set aside for them, and the
 * first read that does not fit fails the whole parse. ParseStaticModelData then empties the partly
 * filled model, so callers get a model object either way.
 */
#include "engine/resource/model/StaticModelData.h"

#include <cstring>

#include "engine/file/FileReader.h"

namespace Orvin::Model::Custom {

namespace {

// Reads front to back and never past the end; every read says whether it fit.
class C_Cursor {
public:
    // Null data counts as zero bytes, so every read fails before touching the pointer.
    C_Cursor(const std::uint8_t* data, std::size_t size) : m_data(data), m_left(data ? size : 0) {}

    std::uint64_t Left() const { return m_left; }

    bool ReadU32(std::uint32_t& value) {
        if (m_left < 4) return false;
        // Built byte by byte, so neither the host's byte order nor the alignment matters: 01 02 00
        // 00 gives 513.
        value = static_cast<std::uint32_t>(m_data[0]) | static_cast<std::uint32_t>(m_data[1]) << 8 |
                static_cast<std::uint32_t>(m_data[2]) << 16 | static_cast<std::uint32_t>(m_data[3]) << 24;
        Skip(4);
        return true;
    }
    bool ReadF32(float& value) {
        std::uint32_t bits = 0;
        if (!ReadU32(bits)) return false;
        // Copies the bit pattern instead of converting the number: 0x3F800000 becomes 1.0.
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    bool ReadFloats(float* values, int count) {
        for (int i = 0; i < count; ++i)
            if (!ReadF32(values[i])) return false;
        return true;
    }
    // A 32-byte name field: the characters up to the first NUL, all 32 without one.
    bool ReadName(String& name) {
        if (m_left < kNameFieldSize) return false;
        const void* nul = std::memchr(m_data, 0, kNameFieldSize);
        const std::size_t length = nul ? static_cast<const std::uint8_t*>(nul) - m_data : kNameFieldSize;
        name.assign(reinterpret_cast<const char*>(m_data), length);
        // Moves past the whole field however short the name is, so the next read starts at the
        // next field.
        Skip(kNameFieldSize);
        return true;
    }

private:
    void Skip(std::size_t n) {
        m_data += n;
        m_left -= n;
    }
    const std::uint8_t* m_data;
    std::size_t m_left;
};

// False when the file ends early or lies about its counts.
bool ReadMesh(C_Cursor& cursor, S_Mesh& mesh) {
    std::uint32_t vertex_count = 0;
    std::uint32_t index_count = 0;
    // The order of these reads is the file's order: 32 + 32 + 4 + 4 bytes, which is
    // kMeshHeaderSize.
    if (!cursor.ReadName(mesh.m_name) || !cursor.ReadName(mesh.m_material_name) || !cursor.ReadU32(vertex_count) ||
        !cursor.ReadU32(index_count))
        return false;
    // Checked before anything is reserved, so no count can ask for more than the file holds.
    if (std::uint64_t{vertex_count} * sizeof(S_ModelVertex) + std::uint64_t{index_count} * 4 > cursor.Left())
        return false;
    // The check above multiplies in 64 bits: 134217728 vertices of 32 bytes are 4 GiB, which would
    // wrap to 0 in 32 bits.
    mesh.m_vertices.resize(vertex_count);
    for (S_ModelVertex& vertex : mesh.m_vertices) {
        if (!cursor.ReadFloats(vertex.m_position, 3) || !cursor.ReadFloats(vertex.m_texcoord, 2) ||
            !cursor.ReadFloats(vertex.m_normal, 3))
            return false;
    }
    mesh.m_indices.resize(index_count);
    for (std::uint32_t& index : mesh.m_indices)
        if (!cursor.ReadU32(index)) return false;
    return true;
}

bool ReadMaterial(C_Cursor& cursor, S_Material& material) {
    // Reads 32 + 3 * 12 + 16 + 3 * 32 = 180 bytes, which must stay equal to kMaterialSize.
    return cursor.ReadName(material.m_name) && cursor.ReadFloats(material.m_colour0, 3) &&
           cursor.ReadFloats(material.m_colour1, 3) && cursor.ReadFloats(material.m_colour2, 3) &&
           cursor.ReadFloats(material.m_scalars, 4) && cursor.ReadName(material.m_texture_names[0]) &&
           cursor.ReadName(material.m_texture_names[1]) && cursor.ReadName(material.m_texture_names[2]);
}

// An index equal to the vertex count is already out of range. A mesh without indices passes.
bool IndicesInRange(const S_Mesh& mesh) {
    for (std::uint32_t index : mesh.m_indices)
        if (index >= mesh.m_vertices.size()) return false;
    return true;
}

bool ReadModel(C_Cursor& cursor, S_StaticModelData& model) {
    std::uint32_t mesh_count = 0;
    std::uint32_t material_count = 0;
    if (!cursor.ReadU32(mesh_count) || !cursor.ReadU32(material_count)) return false;
    // A lower bound that counts only the mesh headers; it limits the two reserves, and ReadMesh
    // checks the vertices and indices.
    if (std::uint64_t{mesh_count} * kMeshHeaderSize + std::uint64_t{material_count} * kMaterialSize > cursor.Left())
        return false;
    model.m_meshes.reserve(mesh_count);
    model.m_materials.reserve(material_count);
    for (std::uint32_t i = 0; i < mesh_count; ++i) {
        S_Mesh mesh;
        if (!ReadMesh(cursor, mesh)) return false;
        // The mesh's bytes are already consumed, so leaving it out keeps the cursor in step, but
        // later meshes move down one position.
        if (IndicesInRange(mesh)) model.m_meshes.push_back(std::move(mesh));
    }
    for (std::uint32_t i = 0; i < material_count; ++i) {
        S_Material material;
        if (!ReadMaterial(cursor, material)) return false;
        model.m_materials.push_back(std::move(material));
    }
    return true;
}

}  // namespace

Utility::C_SharedPtr<S_StaticModelData> ParseStaticModelData(const void* bytes, std::size_t count) {
    Utility::C_SharedPtr<S_StaticModelData> model = Utility::MakeShared<S_StaticModelData>();
    C_Cursor cursor(static_cast<const std::uint8_t*>(bytes), count);
    if (!ReadModel(cursor, *model)) {
        model->m_meshes.clear();
        model->m_materials.clear();
    }
    return model;
}

Utility::C_SharedPtr<S_StaticModelData> LoadStaticModelData(const char* path) {
    File::C_FileReader reader;
    reader.Open(path);
    const File::S_FileData data = reader.ReadAll();
    Utility::C_SharedPtr<S_StaticModelData> model = ParseStaticModelData(data.m_data, data.m_size);
    reader.Close();
    return model;
}

}  // namespace Orvin::Model::Custom
