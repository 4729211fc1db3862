/*
 * Feeds the static model parser with encoded files, whole and damaged. Good input comes back in
 * file order; a file that is cut short or whose counts do not fit gives a model that exists but is
 * empty, never a part of one. A mesh with an index out of range is the milder case, as only that
 * mesh is lost. Damaged input is made from a good encoded file, so one thing is wrong at a time.
 */
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "engine/resource/model/StaticModelData.h"
#include "support/PoolFixture.h"

using namespace Orvin::Model::Custom;
using DataKit::Bytes;

namespace {

class StaticModelDataTest : public PoolFixture {};

bool IsEmpty(const Orvin::Utility::C_SharedPtr<S_StaticModelData>& model) {
    // The pointer is tested first because bad input must still yield a model object, not null.
    return model && model->m_meshes.empty() && model->m_materials.empty();
}

Orvin::Utility::C_SharedPtr<S_StaticModelData> Parse(const Bytes& bytes) {
    return ParseStaticModelData(bytes.data(), bytes.size());
}

void PutU32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    // Writes the lowest byte first, as the file stores it: 2 becomes the bytes 2, 0, 0, 0.
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

TEST_F(StaticModelDataTest, ReadsTheQuadModelInFileOrder) {
    const Bytes file = DataKit::EncodeSmdl(ModelTest::MakeQuadModel());
    // 8 bytes of counts, 72 of mesh header, 128 of vertices and 24 of indices make 232, which
    // leaves 180 for the material.
    ASSERT_EQ(file.size(), 412u);
    const auto model = Parse(file);
    ASSERT_EQ(model->m_meshes.size(), 1u);
    const S_Mesh& mesh = model->m_meshes[0];
    EXPECT_EQ(mesh.m_name, "quad");
    EXPECT_EQ(mesh.m_material_name, "stone");
    ASSERT_EQ(mesh.m_vertices.size(), 4u);
    // Vertex 2 is 1, -1, 0, 1, 1, 0, 0, -1: three floats of position, two of texture coordinate,
    // three of normal.
    EXPECT_EQ(mesh.m_vertices[2].m_position[0], 1.0f);
    EXPECT_EQ(mesh.m_vertices[2].m_texcoord[1], 1.0f);
    EXPECT_EQ(mesh.m_vertices[2].m_normal[2], -1.0f);
    EXPECT_EQ(mesh.m_indices, (std::vector<std::uint32_t>{0, 1, 2, 2, 1, 3}));
    ASSERT_EQ(model->m_materials.size(), 1u);
    const S_Material& material = model->m_materials[0];
    EXPECT_EQ(material.m_name, "stone");
    EXPECT_EQ(material.m_colour0[2], 0.75f);
    EXPECT_EQ(material.m_colour1[0], 0.1f);
    EXPECT_EQ(material.m_colour2[1], 0.6f);
    EXPECT_EQ(material.m_scalars[3], 0.5f);
    EXPECT_EQ(material.m_texture_names[0], "stone_diffuse");
    EXPECT_EQ(material.m_texture_names[1], "");
}

TEST_F(StaticModelDataTest, NameOfThirtyTwoCharactersHasNoTerminator) {
    DataKit::S_SmdlModel source = ModelTest::MakeQuadModel();
    // Fills its 32-byte field to the last byte, so the parser must stop at the field's width;
    // looking for a terminator would run on into the next field.
    const std::string name32 = "abcdefghijklmnopqrstuvwxyz012345";
    source.m_meshes[0].m_name = name32;
    source.m_materials[0].m_name = name32;
    source.m_meshes[0].m_material_name = name32;
    const auto model = Parse(DataKit::EncodeSmdl(source));
    ASSERT_EQ(model->m_meshes.size(), 1u);
    EXPECT_EQ(model->m_meshes[0].m_name, name32.c_str());
    EXPECT_EQ(model->m_meshes[0].m_material_name, name32.c_str());
    EXPECT_EQ(model->m_materials[0].m_name, name32.c_str());
}

TEST_F(StaticModelDataTest, NoMeshesAndNoMaterials) {
    EXPECT_TRUE(IsEmpty(Parse(DataKit::EncodeSmdl({}))));
    EXPECT_TRUE(IsEmpty(ParseStaticModelData(nullptr, 0)));
    EXPECT_TRUE(IsEmpty(LoadStaticModelData("data/model/no_such_model.smdl")));
}

TEST_F(StaticModelDataTest, EveryTruncationGivesTheEmptyModel) {
    const Bytes file = DataKit::EncodeSmdl(ModelTest::MakeQuadModel());
    // Covers sizes 0 to 411. From 232 on the mesh is complete and only the material is cut, yet
    // the mesh must not be returned alone.
    for (std::size_t size = 0; size < file.size(); ++size)
        EXPECT_TRUE(IsEmpty(ParseStaticModelData(file.data(), size))) << size;
}

TEST_F(StaticModelDataTest, LyingCountsGiveTheEmptyModel) {
    const Bytes file = DataKit::EncodeSmdl(ModelTest::MakeQuadModel());
    struct S_Lie {
        std::size_t m_offset;
        std::uint32_t m_value;
    };
    // Mesh and material counts, then the mesh's vertex and index counts.
    const S_Lie lies[] = {{0, 0xFFFFFFFFu}, {0, 2},          {4, 0xFFFFFFFFu}, {4, 2},
                          {72, 0x7FFFFFFFu}, {72, 0xFFFFFFFFu}, {76, 0xFFFFFFFFu}, {76, 60}};
    // The small lies matter as much as the huge ones: 60 indices need 240 bytes, but only 412 -
    // 208 = 204 follow the vertices, so the count has to be checked against what is left.
    for (const S_Lie& lie : lies) {
        Bytes bad = file;
        PutU32(bad, lie.m_offset, lie.m_value);
        EXPECT_TRUE(IsEmpty(Parse(bad))) << lie.m_offset << " = " << lie.m_value;
    }
}

TEST_F(StaticModelDataTest, MeshWithIndicesPastItsVerticesIsLeftOut) {
    DataKit::S_SmdlModel source = ModelTest::MakeQuadModel();
    // The good copy is taken before the first mesh is damaged. With 4 vertices the valid indices
    // are 0 to 3, so 4 is the smallest bad one. The parser still has to step over the rejected
    // mesh's data to reach the second mesh and the material.
    source.m_meshes.push_back(source.m_meshes[0]);
    source.m_meshes[0].m_name = "broken";
    source.m_meshes[0].m_indices[5] = 4;
    const auto model = Parse(DataKit::EncodeSmdl(source));
    ASSERT_EQ(model->m_meshes.size(), 1u);
    EXPECT_EQ(model->m_meshes[0].m_name, "quad");
    EXPECT_EQ(model->m_materials.size(), 1u);
}
