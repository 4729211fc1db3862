/*
 * Checks shader loading, input layouts, samplers and the binding done by primitive drawers on the
 * device that the base fixture sets up. Shaders are loaded by path without extension, and a fetch
 * shader is created for a vertex shader, given its elements, then built by CreateInputLayout.
 * Failures show as a null Get, not as an exception. Two recorders tell what happened meanwhile:
 * the GPU call log lists the calls made between its start and stop, and the debug capture collects
 * the printed texts.
 */
#include <cfloat>

#include "engine/draw/PrimitiveDrawer.h"
#include "engine/draw/SamplerHandle.h"
#include "engine/resource/shader/ShaderObject.h"
#include "platform/DebugOutput.h"
#include "support/DeviceFixture.h"

using namespace Orvin;
using namespace Orvin::Resource::ShaderManager;
using namespace Platform::Gpu;

namespace {

class ShaderTest : public DeviceFixture {
protected:
    // The cast is unchecked, so pass only what CreateFetchShader returned. The pointer is borrowed
    // and lasts no longer than the fetch shader.
    C_InputLayoutObject* Layout(const Utility::C_SharedPtr<IC_ShaderObject>& fetch) const {
        return static_cast<C_InputLayoutObject*>(fetch.Get());
    }
    // Reads the pending elements, so it must be called before CreateInputLayout, which empties
    // that list.
    static std::vector<std::uint32_t> Offsets(const C_InputLayoutObject* layout) {
        std::vector<std::uint32_t> offsets;
        for (const auto& element : layout->m_elements) offsets.push_back(element.m_desc.m_aligned_byte_offset);
        return offsets;
    }
};

}  // namespace

// The three default sets load, build their layouts (offsets packed in the
// order added) and match their vertex shaders.
TEST_F(ShaderTest, DefaultSetsBuildTheirLayouts) {
    struct S_Element {
        const char* m_semantic;
        std::uint32_t m_size;
        eFormat m_format;
    };
    struct S_Set {
        const char* m_vertex;
        const char* m_pixel;
        std::vector<S_Element> m_elements;
        std::vector<std::uint32_t> m_offsets;
    };
    // Each offset is the sum of the sizes before it: POSITION takes 12 bytes and COLOR 16, so
    // TEXCOORD starts at 28 in the first set and at 12 in the last, where no colour comes between.
    const S_Set sets[] = {
        {"shader/VertexShader", "shader/PixelShader",
         {{"POSITION", 12, FORMAT_R32G32B32_FLOAT}, {"COLOR", 16, FORMAT_R32G32B32A32_FLOAT}, {"TEXCOORD", 8, FORMAT_R32G32_FLOAT}},
         {0, 12, 28}},
        {"shader/PrimitiveVS", "shader/PrimitivePS",
         {{"POSITION", 12, FORMAT_R32G32B32_FLOAT}, {"COLOR", 16, FORMAT_R32G32B32A32_FLOAT}},
         {0, 12}},
        {"shader/ModelVS", "shader/ModelPS",
         {{"POSITION", 12, FORMAT_R32G32B32_FLOAT}, {"TEXCOORD", 8, FORMAT_R32G32_FLOAT}, {"NORMAL", 12, FORMAT_R32G32B32_FLOAT}},
         {0, 12, 20}},
    };
    for (const S_Set& set : sets) {
        auto vertex = LoadVertexShader(set.m_vertex);
        auto pixel = LoadPixelShader(set.m_pixel);
        ASSERT_NE(vertex->Get(), nullptr) << set.m_vertex;
        ASSERT_NE(pixel->Get(), nullptr) << set.m_pixel;
        auto fetch = CreateFetchShader(vertex);
        for (const S_Element& element : set.m_elements) {
            std::string semantic = element.m_semantic;  // the caller's text need not outlive the call
            Layout(fetch)->AddInputElement(semantic.c_str(), element.m_size, element.m_format);
            // Had the layout kept only the pointer, it would now see this text and no longer match
            // the shader's inputs.
            semantic.assign("XXXXXXXX");
        }
        EXPECT_EQ(Offsets(Layout(fetch)), set.m_offsets) << set.m_vertex;
        // Both calls fall within one log, so the single entry expected below proves that the
        // second did nothing.
        StartGpuCallLog();
        Layout(fetch)->CreateInputLayout();
        Layout(fetch)->CreateInputLayout();  // built already: no second creation
        const std::vector<S_GpuCall> calls = StopGpuCallLog();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].m_call, CALL_CREATE_INPUT_LAYOUT);
        EXPECT_NE(fetch->Get(), nullptr) << set.m_vertex;
        // A successful build uses up the elements; only the finished layout remains.
        EXPECT_EQ(Layout(fetch)->m_element_count, 0u);
        EXPECT_TRUE(Layout(fetch)->m_elements.empty());
    }
}

// A layout that misses an input of its vertex shader, or gives it an integer
// format, is rejected; so is an empty one for a shader with inputs.
TEST_F(ShaderTest, MismatchedLayoutsAreRejected) {
    auto vertex = LoadVertexShader("shader/PrimitiveVS");
    struct S_Case {
        const char* m_what;
        std::vector<std::pair<const char*, eFormat>> m_elements;
    };
    // The shader reads a position and a colour, both as floats. Each case breaks that in one way,
    // and the layout must then stay null.
    const S_Case cases[] = {
        {"missing colour", {{"POSITION", FORMAT_R32G32B32_FLOAT}}},
        {"integer colour", {{"POSITION", FORMAT_R32G32B32_FLOAT}, {"COLOR", FORMAT_R32_UINT}}},
        {"no elements", {}},
    };
    for (const S_Case& c : cases) {
        auto fetch = CreateFetchShader(vertex);
        for (const auto& element : c.m_elements) Layout(fetch)->AddInputElement(element.first, 4, element.second);
        Layout(fetch)->CreateInputLayout();
        EXPECT_EQ(fetch->Get(), nullptr) << c.m_what;
    }
    // Extra elements are allowed, and semantics compare without regard to case.
    auto fetch = CreateFetchShader(vertex);
    Layout(fetch)->AddInputElement("position", 12, FORMAT_R32G32B32_FLOAT);
    Layout(fetch)->AddInputElement("COLOR", 16, FORMAT_R32G32B32A32_FLOAT);
    // The shader has no such input, so this is the extra element.
    Layout(fetch)->AddInputElement("TEXCOORD", 8, FORMAT_R32G32_FLOAT);
    Layout(fetch)->CreateInputLayout();
    EXPECT_NE(fetch->Get(), nullptr);
}

// A file that does not compile leaves the object without a shader and its log
// goes once to the debug output; a missing file leaves it without byte code.
TEST_F(ShaderTest, BrokenAndMissingFiles) {
    {
        // The file carries the .cso extension on disk, while the load call below leaves it out.
        FILE* file = std::fopen("shader/BrokenTest.cso", "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("#version 330 core\nvoid main() { this is not glsl; }\n", file);
        std::fclose(file);
    }
    Platform::StartDebugCapture();
    auto broken = LoadVertexShader("shader/BrokenTest");
    std::vector<std::string> printed = Platform::StopDebugCapture();
    // The file goes before the first check on the result, so a failing assertion cannot leave it
    // in the shader folder.
    std::remove("shader/BrokenTest.cso");
    EXPECT_EQ(broken->Get(), nullptr);
    // The text was read and is kept even though it did not compile; a missing file, further down,
    // has no byte code at all.
    EXPECT_NE(static_cast<C_VertexShaderObject*>(broken.Get())->m_byte_code.m_data, nullptr);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_NE(printed[0].find("does not compile"), std::string::npos);
    // A layout built against it is refused without the compile log again.
    auto fetch = CreateFetchShader(broken);
    Layout(fetch)->AddInputElement("POSITION", 12, FORMAT_R32G32B32_FLOAT);
    // A new capture covers the layout alone, apart from what loading printed. Other messages are
    // allowed here, just not the compile log.
    Platform::StartDebugCapture();
    Layout(fetch)->CreateInputLayout();
    printed = Platform::StopDebugCapture();
    EXPECT_EQ(fetch->Get(), nullptr);
    for (const std::string& text : printed) EXPECT_EQ(text.find("does not compile"), std::string::npos) << text;

    // Binary data is no shader text: refused, and said so once.
    {
        FILE* file = std::fopen("shader/BinaryTest.cso", "wb");
        ASSERT_NE(file, nullptr);
        const unsigned char binary[8] = {0x7F, 'B', 'I', 'N', 0, 1, 0, 2};
        // The data holds zero bytes, at which fputs would stop, so it is written by length.
        std::fwrite(binary, 1, sizeof(binary), file);
        std::fclose(file);
    }
    Platform::StartDebugCapture();
    auto binary = LoadPixelShader("shader/BinaryTest");
    printed = Platform::StopDebugCapture();
    std::remove("shader/BinaryTest.cso");
    EXPECT_EQ(binary->Get(), nullptr);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_NE(printed[0].find("not shader text"), std::string::npos);

    auto missing = LoadPixelShader("shader/NoSuchShader");
    EXPECT_EQ(missing->Get(), nullptr);
    EXPECT_EQ(static_cast<C_PixelShaderObject*>(missing.Get())->m_byte_code.m_data, nullptr);

    // A path that cannot take its extension within 255 characters is not opened.
    const std::string long_path(252, 'a');
    auto too_long = LoadVertexShader(long_path.c_str());
    EXPECT_EQ(too_long->Get(), nullptr);
    EXPECT_EQ(static_cast<C_VertexShaderObject*>(too_long.Get())->m_byte_code.m_data, nullptr);
}

TEST_F(ShaderTest, SamplersAsMade) {
    struct S_Case {
        eFilter m_filter;
        eTextureAddressMode m_address;
    };
    // The pairs vary filter and address mode separately, so a sampler that ignored either argument
    // would fail at least one of them.
    for (const S_Case& c : {S_Case{FILTER_MIN_MAG_MIP_POINT, TEXTURE_ADDRESS_WRAP},
                            S_Case{FILTER_MIN_MAG_MIP_LINEAR, TEXTURE_ADDRESS_CLAMP},
                            S_Case{FILTER_MIN_MAG_MIP_LINEAR, TEXTURE_ADDRESS_WRAP}}) {
        auto sampler = Draw::SamplerManager::CreateSampler(c.m_filter, c.m_address);
        ASSERT_NE(sampler->Get(), nullptr);
        S_SamplerDesc desc;
        sampler->Get()->GetDesc(&desc);
        EXPECT_EQ(desc.m_filter, c.m_filter);
        EXPECT_EQ(desc.m_address_u, c.m_address);
        EXPECT_EQ(desc.m_address_w, c.m_address);
        // The remaining settings are the same whatever the arguments: the anisotropy stays 16 even
        // for point filtering, and the level of detail is left without practical limits.
        EXPECT_EQ(desc.m_max_anisotropy, 16u);
        EXPECT_EQ(desc.m_min_lod, -FLT_MAX);
        EXPECT_EQ(desc.m_max_lod, FLT_MAX);
        EXPECT_EQ(desc.m_comparison_func, COMPARISON_NEVER);
    }
}

// The second of two drawers sharing the same shader objects and topology binds
// nothing; an empty reference binds nothing for its stage and reports it.
TEST_F(ShaderTest, ApplySkipsWhatIsBound) {
    auto vertex = LoadVertexShader("shader/VertexShader");
    auto pixel = LoadPixelShader("shader/PixelShader");
    auto fetch = CreateFetchShader(vertex);
    Layout(fetch)->AddInputElement("POSITION", 12, FORMAT_R32G32B32_FLOAT);
    Layout(fetch)->AddInputElement("COLOR", 16, FORMAT_R32G32B32A32_FLOAT);
    Layout(fetch)->AddInputElement("TEXCOORD", 8, FORMAT_R32G32_FLOAT);
    Layout(fetch)->CreateInputLayout();

    Draw::C_PrimitiveDrawer first;
    Draw::C_PrimitiveDrawer second;
    // Both drawers get the same objects and topology, so that once the first is applied nothing is
    // left for the second to change.
    for (Draw::C_PrimitiveDrawer* drawer : {&first, &second}) {
        drawer->SetVertexShader(vertex);
        drawer->SetPixelShader(pixel);
        drawer->SetFetchShader(fetch);
        drawer->m_primitive_topology = PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;
    }
    // Counted after both drawers hold the shader. Setting the one already held must release as
    // many references as it adds.
    const std::int32_t references = vertex.GetReferenceCount();
    first.SetVertexShader(vertex);
    EXPECT_EQ(vertex.GetReferenceCount(), references);

    StartGpuCallLog();
    EXPECT_TRUE(first.Apply());
    const std::vector<S_GpuCall> bound = StopGpuCallLog();
    // The comparison covers order as well as content: input layout, vertex shader, pixel shader,
    // then topology.
    EXPECT_EQ(bound, (std::vector<S_GpuCall>{MakeGpuCall(CALL_IA_SET_INPUT_LAYOUT, fetch->Get()),
                                             MakeGpuCall(CALL_VS_SET_SHADER, vertex->Get()),
                                             MakeGpuCall(CALL_PS_SET_SHADER, pixel->Get()),
                                             MakeGpuCall(CALL_IA_SET_PRIMITIVE_TOPOLOGY, nullptr, PRIMITIVE_TOPOLOGY_TRIANGLESTRIP)}));
    // This relies on the first drawer's state still being bound, so nothing that binds may come
    // between the two Apply calls.
    StartGpuCallLog();
    EXPECT_TRUE(second.Apply());
    EXPECT_TRUE(StopGpuCallLog().empty());

    // Pixel and fetch shader are left empty, while the vertex shader and topology are those
    // already bound. The log therefore stays empty, and only the false result tells of the missing
    // stages.
    Draw::C_PrimitiveDrawer incomplete;
    incomplete.SetVertexShader(vertex);
    incomplete.m_primitive_topology = PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;
    StartGpuCallLog();
    EXPECT_FALSE(incomplete.Apply());
    EXPECT_TRUE(StopGpuCallLog().empty());
}
