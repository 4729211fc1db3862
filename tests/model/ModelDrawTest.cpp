/*
 * Follows a model from its description to the GPU: the source is encoded to file bytes, parsed,
 * turned into a handle with buffers, and drawn. Draws are judged in two ways, by the exact list of
 * logged GPU calls and by reading back the shared material buffer. That buffer is overwritten by
 * each mesh drawn, so a read shows only the last upload.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ModelTestSupport.h"
#include "engine/d3d11/RenderStates.h"
#include "engine/draw/ModelDrawer.h"
#include "engine/resource/model/ModelHandle.h"
#include "engine/resource/shader/ShaderObject.h"
#include "platform/gpu/GpuBuffer.h"
#include "support/DeviceFixture.h"
#include "support/TempFolder.h"

using namespace Orvin::Resource::ModelManager;
using namespace Platform::Gpu;
using DataKit::Bytes;
using Orvin::D3D11::g_material_buffer;

namespace {

class ModelDrawTest : public DeviceFixture {
protected:
    ModelHandlePtr Build(const DataKit::S_SmdlModel& source) {
        const Bytes file = DataKit::EncodeSmdl(source);
        return CreateModelHandle(Orvin::Model::Custom::ParseStaticModelData(file.data(), file.size()));
    }

    // The calls a draw of the model makes.
    std::vector<S_GpuCall> DrawCalls(const ModelHandlePtr& model) {
        // Logging starts only here, after the model was built, so the creation of its buffers does
        // not appear among the calls.
        StartGpuCallLog();
        m_drawer.Draw(model);
        return StopGpuCallLog();
    }

    // The 16 floats the material buffer holds.
    std::vector<float> MaterialBlock() {
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(Succeeded(ReadBufferData(g_material_buffer->m_buffer, &bytes)));
        // Starts as zeros and stays so if the buffer is not 64 bytes (16 floats of 4). The tests
        // then fail, as each expects a non-zero value at index 12.
        std::vector<float> block(16);
        if (bytes.size() == 64) std::memcpy(block.data(), bytes.data(), 64);
        return block;
    }

    Orvin::Draw::C_ModelDrawer m_drawer;
};

std::uint32_t BufferWidth(C_GpuBuffer* buffer) {
    // A missing buffer counts as width 0, so a comparison fails instead of the test crashing.
    if (buffer == nullptr) return 0;
    S_BufferDesc desc;
    buffer->GetDesc(&desc);
    return desc.m_byte_width;
}

}  // namespace

TEST_F(ModelDrawTest, QuadModelHasItsBuffersAndDrawsOnce) {
    const ModelHandlePtr model = Build(ModelTest::MakeQuadModel());
    ASSERT_EQ(model->GetMeshCount(), 1);
    // 4 vertices of 8 floats are 4 * 32 = 128 bytes; 6 indices of 4 bytes are 24.
    EXPECT_EQ(BufferWidth(model->GetVertexBuffer(0)), 128u);
    EXPECT_EQ(BufferWidth(model->GetIndexBuffer(0)), 24u);
    EXPECT_EQ(model->GetVertexCount(0), 4u);
    EXPECT_EQ(model->GetIndexCount(0), 6u);
    EXPECT_EQ(model->GetMesh(0)->m_name, "quad");
    std::vector<std::uint8_t> indices;
    ASSERT_TRUE(Succeeded(ReadBufferData(model->GetIndexBuffer(0), &indices)));
    // Index 5 starts at byte 5 * 4 = 20, and its low byte comes first.
    EXPECT_EQ(indices[20], 3);  // the last index
    ASSERT_NE(model->FindMaterial(0), nullptr);
    EXPECT_EQ(model->FindMaterial(0)->m_name, "stone");

    const std::vector<S_GpuCall> calls = DrawCalls(model);
    // The order matters: buffers and material have to be in place before the indexed draw that
    // uses them. The 32 is the vertex stride, the 6 the index count.
    const std::vector<S_GpuCall> expected = {
        MakeGpuCall(CALL_IA_SET_VERTEX_BUFFER, model->GetVertexBuffer(0), 0, 32, 0),
        MakeGpuCall(CALL_IA_SET_INDEX_BUFFER, model->GetIndexBuffer(0), FORMAT_R32_UINT, 0),
        MakeGpuCall(CALL_UPDATE_SUBRESOURCE, g_material_buffer->m_buffer, 0),
        MakeGpuCall(CALL_PS_SET_CONSTANT_BUFFER, g_material_buffer->m_buffer, 0),
        MakeGpuCall(CALL_DRAW_INDEXED, nullptr, 6, 0, 0),
    };
    EXPECT_EQ(calls, expected);
    const std::vector<float> block = MaterialBlock();
    // Each colour of three floats is padded with a zero to four. Of the material's scalars 1, 2, 3
    // and 0.5 only the fourth is uploaded, at index 12.
    const std::vector<float> colours = {0.25f, 0.5f, 0.75f, 0, 0.1f, 0.2f, 0.3f, 0, 0.4f, 0.6f, 0.8f, 0,
                                        0.5f,  0,    0,     0};
    EXPECT_EQ(block, colours);
}

TEST_F(ModelDrawTest, FourthScalarOfZeroUploadsOne) {
    // Negative zero compares equal to zero and is replaced too, while -2 passes through: the rule
    // is about zero, not about values that are not positive.
    const std::pair<float, float> cases[] = {{0.0f, 1.0f}, {-0.0f, 1.0f}, {0.5f, 0.5f}, {-2.0f, -2.0f}};
    for (const auto& [scalar, uploaded] : cases) {
        DrawCalls(Build(ModelTest::MakeQuadModel(scalar)));
        EXPECT_EQ(MaterialBlock()[12], uploaded) << scalar;
    }
}

TEST_F(ModelDrawTest, MaterialIsTheFirstOfItsNameOrAllZero) {
    DataKit::S_SmdlModel source = ModelTest::MakeQuadModel();
    // A second "stone" whose first colour is 9 throughout; finding 0.25 below proves the earlier
    // entry wins.
    source.m_materials.push_back(source.m_materials[0]);
    source.m_materials[1].m_colours[0] = {{9, 9, 9}};
    source.m_meshes.push_back(source.m_meshes[0]);
    source.m_meshes[1].m_material_name = "nothing";
    const ModelHandlePtr model = Build(source);
    ASSERT_EQ(model->GetMeshCount(), 2);
    EXPECT_EQ(model->FindMaterial(0)->m_colour0[0], 0.25f);
    EXPECT_EQ(model->FindMaterial(1), nullptr);

    m_drawer.Draw(model);  // the second mesh's block is the last upload
    // A mesh without a material still uploads a block, so it does not inherit the colours of the
    // mesh before it. The 1 comes from the zero scalar rule.
    const std::vector<float> zero = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(MaterialBlock(), zero);
}

TEST_F(ModelDrawTest, NothingToDrawMakesNoCall) {
    EXPECT_TRUE(DrawCalls(Build({})).empty());
    EXPECT_TRUE(DrawCalls(ModelHandlePtr()).empty());

    DataKit::S_SmdlModel source = ModelTest::MakeQuadModel();
    // The first mesh keeps its vertices but loses its indices, the second has neither. Both still
    // count as meshes, yet neither causes even a material upload.
    source.m_meshes[0].m_indices.clear();
    DataKit::S_SmdlMesh no_vertices;
    no_vertices.m_material_name = "stone";
    source.m_meshes.push_back(no_vertices);
    const ModelHandlePtr model = Build(source);
    ASSERT_EQ(model->GetMeshCount(), 2);
    EXPECT_EQ(model->GetIndexBuffer(0), nullptr);
    EXPECT_NE(model->GetVertexBuffer(0), nullptr);
    EXPECT_EQ(model->GetVertexBuffer(1), nullptr);
    EXPECT_TRUE(DrawCalls(model).empty());
}

TEST_F(ModelDrawTest, MeshCopiesShareTheirBuffers) {
    const ModelHandlePtr model = Build(ModelTest::MakeQuadModel());
    C_GpuBuffer* vertices = model->GetVertexBuffer(0);
    // Counts are compared with this starting value, so the test does not depend on how many
    // references the model itself holds.
    const std::uint32_t count = vertices->GetRefCount();
    {
        S_MeshBuffers copy(*model->GetMesh(0));
        EXPECT_EQ(copy.m_vertex_buffer.m_buffer, vertices);
        EXPECT_EQ(vertices->GetRefCount(), count + 1);
        // Assigning over a copy that already holds the same buffer gives up one reference and
        // takes one, so the count must not move.
        copy = *model->GetMesh(0);
        EXPECT_EQ(vertices->GetRefCount(), count + 1);
    }
    EXPECT_EQ(vertices->GetRefCount(), count);
}

TEST_F(ModelDrawTest, BackgroundModelLoadsFromItsPath) {
    // Needed before the first load, since the model is looked up by a relative path. The second
    // load must read the file anew and not repeat the earlier empty result.
    C_TempWorkingFolder folder;
    EXPECT_EQ(LoadBackgroundModel()->GetMeshCount(), 0);  // no file: a model without meshes
    ASSERT_TRUE(DataKit::WriteSmdlFile("data/model/background.smdl", ModelTest::MakeQuadModel()));
    const ModelHandlePtr model = LoadBackgroundModel();
    ASSERT_EQ(model->GetMeshCount(), 1);
    EXPECT_EQ(model->GetIndexCount(0), 6u);
}
