/*
 * Draws two quads of opposite winding with the model shaders and reads pixels back, to fix which
 * winding survives which cull state. SetUp gives the drawer its shaders and vertex layout; Render
 * then clears, applies the drawer, sets neutral transforms and light, chooses the rasterizer state
 * and draws. Since everything else is held still, the only difference between two frames is the
 * culling.
 */
#include <gtest/gtest.h>

#include <string>

#include "ModelTestSupport.h"
#include "engine/d3d11/RenderStates.h"
#include "engine/draw/ModelDrawer.h"
#include "engine/math/Matrix.h"
#include "engine/resource/model/ModelHandle.h"
#include "engine/resource/shader/ShaderObject.h"
#include "support/DeviceFixture.h"

using namespace Orvin::Resource::ModelManager;
using namespace Orvin::Resource::ShaderManager;
using namespace Platform::Gpu;

namespace {

// Two red quads side by side in clip space: the left one counter-clockwise on
// screen, the right one clockwise.
DataKit::S_SmdlModel MakeTwoQuads() {
    DataKit::S_SmdlModel model;
    for (int side = 0; side < 2; ++side) {
        // The quads cover x from -0.9 to -0.1 and from 0.1 to 0.9, leaving a gap so that neither
        // can colour the other's sample point.
        const float left = side == 0 ? -0.9f : 0.1f;
        const float right = left + 0.8f;
        DataKit::S_SmdlMesh mesh;
        mesh.m_material_name = "red";
        // Bottom left, bottom right, top left, top right.
        mesh.m_vertices = {{{left, -0.5f, 0.5f, 0, 1, 0, 0, -1}},
                           {{right, -0.5f, 0.5f, 1, 1, 0, 0, -1}},
                           {{left, 0.5f, 0.5f, 0, 0, 0, 0, -1}},
                           {{right, 0.5f, 0.5f, 1, 0, 0, 0, -1}}};
        // Both triangles are turned round by swapping two corners: 0, 1, 2 runs bottom left,
        // bottom right, top left, which is counter-clockwise, and 0, 2, 1 is clockwise.
        mesh.m_indices = side == 0 ? std::vector<std::uint32_t>{0, 1, 2, 2, 1, 3}
                                   : std::vector<std::uint32_t>{0, 2, 1, 2, 3, 1};
        model.m_meshes.push_back(mesh);
    }
    DataKit::S_SmdlMaterial red;
    // Must equal the meshes' material name, or they would be drawn with an all-zero colour and
    // look like the background.
    red.m_name = "red";
    red.m_colours[0] = {{1, 0, 0}};
    model.m_materials.push_back(red);
    return model;
}

class ModelRenderTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        C_SharedPtrShader vs = LoadVertexShader("shader/ModelVS");
        C_SharedPtrShader ps = LoadPixelShader("shader/ModelPS");
        // A fatal failure in SetUp makes gtest skip the test body, so nothing is drawn with a
        // missing shader.
        ASSERT_NE(vs->Get(), nullptr);
        ASSERT_NE(ps->Get(), nullptr);
        // The layout is made from the vertex shader because Direct3D 11 checks an input layout
        // against that shader's inputs.
        C_SharedPtrShader fs = CreateFetchShader(vs);
        C_InputLayoutObject* layout = static_cast<C_InputLayoutObject*>(fs.Get());
        // Elements go in the order of the vertex floats, and their sizes add up to the stride: 12
        // + 8 + 12 = 32 bytes. All must be added before the layout is created.
        layout->AddInputElement("POSITION", 12, FORMAT_R32G32B32_FLOAT);
        layout->AddInputElement("TEXCOORD", 8, FORMAT_R32G32_FLOAT);
        layout->AddInputElement("NORMAL", 12, FORMAT_R32G32B32_FLOAT);
        layout->CreateInputLayout();
        ASSERT_NE(fs->Get(), nullptr);
        m_drawer.SetVertexShader(vs);
        m_drawer.SetPixelShader(ps);
        m_drawer.SetFetchShader(fs);
        m_drawer.m_primitive_topology = PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    }

    // The shaders go before the pool they live in.
    void TearDown() override {
        m_drawer.SetFetchShader(nullptr);
        m_drawer.SetPixelShader(nullptr);
        m_drawer.SetVertexShader(nullptr);
        DeviceFixture::TearDown();
    }

    using C_SharedPtrShader = Orvin::Utility::C_SharedPtr<IC_ShaderObject>;

    S_GpuFrame Render(const ModelHandlePtr& model, C_GpuRasterizerState* rasterizer) {
        Clear(0, 0, 0);
        EXPECT_TRUE(m_drawer.Apply());
        // With identity matrices throughout, the vertex positions are already clip space
        // coordinates.
        const Orvin::Math::S_Matrix4x4 identity = Orvin::Math::MakeIdentityMatrix();
        Orvin::D3D11::SetModelTransformConstants(identity, identity, identity, Orvin::Math::ToMatrix3x3(identity));
        // The light buffer is filled with zeros and bound to pixel shader slot 1, so that the
        // quads are expected in their plain material colour and no values from elsewhere play a
        // part.
        const float no_light[4] = {0, 0, 0, 0};
        C_GpuBuffer* light = Orvin::D3D11::g_light_buffer->m_buffer;
        Context()->UpdateSubresource(light, 0, nullptr, no_light, 0, 0);
        Context()->PSSetConstantBuffers(1, 1, &light);
        Context()->RSSetState(rasterizer);
        m_drawer.Draw(model);
        return ReadFrame();
    }

    Orvin::Draw::C_ModelDrawer m_drawer;
};

}  // namespace

// The model pass culls front faces, which are the clockwise ones: a model's
// triangles must be counter-clockwise on screen to show.
TEST_F(ModelRenderTest, CullingKeepsTheWindingTheModelPassExpects) {
    const DataKit::Bytes file = DataKit::EncodeSmdl(MakeTwoQuads());
    const ModelHandlePtr model = CreateModelHandle(Orvin::Model::Custom::ParseStaticModelData(file.data(), file.size()));
    ASSERT_EQ(model->GetMeshCount(), 2);

    S_GpuFrame frame = Render(model, Orvin::D3D11::g_rasterizer_cull_front);
    // The sample points rest on this width: the quad centres at x = -0.5 and 0.5 fall on columns
    // (0.5 / 2) * 1280 = 320 and (1.5 / 2) * 1280 = 960.
    ASSERT_EQ(frame.m_width, 1280u);
    EXPECT_EQ(RgbText(frame, 320, 360), "255,0,0");
    EXPECT_EQ(RgbText(frame, 960, 360), "0,0,0");
    EXPECT_EQ(RgbText(frame, 320, 100), "0,0,0");  // above the quads

    // The same model with the opposite state must give the mirrored result. Render clears first,
    // so no red is left from the frame before.
    frame = Render(model, Orvin::D3D11::g_rasterizer_cull_back);
    EXPECT_EQ(RgbText(frame, 320, 360), "0,0,0");
    EXPECT_EQ(RgbText(frame, 960, 360), "255,0,0");
}
