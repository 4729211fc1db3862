/*
 * Checks the stage background at two stages of loading. The first test reads the packed model as
 * plain data and measures it: one pass over each mesh's vertices widens a shared extent, a second
 * pass checks its triangles with the vector helpers, and the extent is judged once all meshes are
 * in. The second test asks the resource manager for the loaded model and checks only that each
 * mesh has something to draw with.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "PackedData.h"
#include "engine/resource/model/ModelHandle.h"
#include "engine/resource/model/StaticModelData.h"

using namespace Orvin::Model::Custom;

namespace {

struct S_Vec {
    float x, y, z;
};
S_Vec Sub(const float* a, const float* b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
// Right-handed: (1,0,0) crossed with (0,1,0) gives (0,0,1), so edges running counter-clockwise as
// seen by the viewer give a vector towards the viewer. Swapping the operands flips the sign and
// with it the winding check.
S_Vec Cross(S_Vec a, S_Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(S_Vec a, const float* b) { return a.x * b[0] + a.y * b[1] + a.z * b[2]; }

}  // namespace

using BackgroundDataTest = PackedDataFixture;

// The background as the stage lays it out: a section 2048 wide standing on its
// floor at y 0, every mesh with its material, and every triangle wound
// counter-clockwise towards the side its normal faces (the model pass culls
// the clockwise ones).
TEST_F(BackgroundDataTest, SectionSpansItsWidthAndFacesTheCamera) {
    const auto model = LoadStaticModelData("data/model/background.smdl");
    ASSERT_TRUE(model);
    ASSERT_FALSE(model->m_meshes.empty());
    // Start inside out, so the first vertex replaces them.
    float left = 1e9f, right = -1e9f, bottom = 1e9f;
    for (const S_Mesh& mesh : model->m_meshes) {
        SCOPED_TRACE(mesh.m_name.c_str());
        const bool has_material = std::any_of(model->m_materials.begin(), model->m_materials.end(),
                                              [&](const S_Material& m) { return m.m_name == mesh.m_material_name; });
        EXPECT_TRUE(has_material);
        ASSERT_FALSE(mesh.m_indices.empty());
        // Keeps i + 1 and i + 2 in range for the last triangle below.
        ASSERT_EQ(mesh.m_indices.size() % 3, 0u);
        for (const S_ModelVertex& v : mesh.m_vertices) {
            left = std::min(left, v.m_position[0]);
            right = std::max(right, v.m_position[0]);
            bottom = std::min(bottom, v.m_position[1]);
        }
        for (std::size_t i = 0; i < mesh.m_indices.size(); i += 3) {
            const S_ModelVertex& a = mesh.m_vertices.at(mesh.m_indices[i]);
            const S_ModelVertex& b = mesh.m_vertices.at(mesh.m_indices[i + 1]);
            const S_ModelVertex& c = mesh.m_vertices.at(mesh.m_indices[i + 2]);
            const S_Vec winding = Cross(Sub(b.m_position, a.m_position), Sub(c.m_position, a.m_position));
            // Strictly above zero, so a triangle with no area fails too. Only the first corner's
            // normal is consulted.
            EXPECT_GT(Dot(winding, a.m_normal), 0.0f) << "triangle " << i / 3;
        }
    }
    EXPECT_FLOAT_EQ(left, -1024.0f);
    EXPECT_FLOAT_EQ(right, 1024.0f);
    EXPECT_FLOAT_EQ(bottom, 0.0f);
}

using BackgroundModelTest = PackedDrawDataFixture;

TEST_F(BackgroundModelTest, LoadsOntoTheDeviceWithEveryMeshAndMaterial) {
    const auto handle = Orvin::Resource::ModelManager::LoadBackgroundModel();
    ASSERT_TRUE(handle);
    // With no meshes the loop would pass without checking anything.
    ASSERT_GT(handle->GetMeshCount(), 0);
    for (std::int32_t i = 0; i < handle->GetMeshCount(); ++i) {
        EXPECT_NE(handle->GetVertexBuffer(i), nullptr);
        EXPECT_GT(handle->GetIndexCount(i), 0u);
        EXPECT_NE(handle->FindMaterial(i), nullptr);
    }
}
