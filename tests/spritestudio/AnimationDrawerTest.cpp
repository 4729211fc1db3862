#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "engine/resource/shader/ShaderLookup.h"
#include "engine/resource/texture/TextureHandle.h"
#include "engine/spritestudio/AnimationDrawer.h"
#include "engine/spritestudio/PartGeometry.h"
#include "support/DeviceFixture.h"
#include "support/PoolFixture.h"
#include "support/TextureHandleSupport.h"

using namespace Orvin;
using namespace Orvin::SpriteStudio;
using namespace Platform::Gpu;
using Resource::ShaderManager::IC_ShaderObject;
using ShaderPtr = Utility::C_SharedPtr<IC_ShaderObject>;

namespace {

// The sprite shader set as the game registers it, with one name that can be withheld.
std::map<std::string, ShaderPtr>* g_test_shaders = nullptr;
std::string g_withheld;

ShaderPtr TestShaderLookup(const char* name) {
    if (g_test_shaders == nullptr || g_withheld == name) return ShaderPtr();
    auto it = g_test_shaders->find(name);
    return it != g_test_shaders->end() ? it->second : ShaderPtr();
}

void ExpectNear(const S_GpuFrame& frame, std::uint32_t x, std::uint32_t y, int r, int g, int b) {
    const std::uint8_t* p = frame.Pixel(x, y);
    EXPECT_NEAR(p[0], r, 8) << RgbText(frame, x, y) << " at " << x << ", " << y;
    EXPECT_NEAR(p[1], g, 8) << RgbText(frame, x, y) << " at " << x << ", " << y;
    EXPECT_NEAR(p[2], b, 8) << RgbText(frame, x, y) << " at " << x << ", " << y;
}

S_PartState VisibleState(std::int16_t cell, float x, float y) {
    S_PartState state;
    state.m_cell_index = cell;
    state.m_position = Math::S_Vector3<float>(x, y, 0.0f);
    state.m_pivot = Math::S_Vector2<float>(0.5f, 0.5f);
    state.m_scale = Math::S_Vector2<float>(1.0f, 1.0f);
    state.m_size = Math::S_Vector2<float>(100.0f, 100.0f);
    state.m_is_visible = true;
    return state;
}

void AddPart(PartMap& parts, int key, int draw_order, const S_PartState& state, int frames = 1) {
    S_PartData part;
    part.m_draw_order = draw_order;
    for (int i = 0; i < frames; ++i) part.m_states.push_back(state);
    parts.Insert(key, part);
}

// A pool that fences every block it hands out with guard bytes on both sides,
// so that a write just outside a table shows in a plain build too. Blocks it
// did not hand out go back to the pool it stands in front of. The guard bytes
// are zero: a table of pointers is filled only where a slot reads null.
class C_FencedPool final : public Memory::IC_GeneralMemoryPool {
public:
    static constexpr std::size_t kFence = 16;
    static constexpr std::uint8_t kGuard = 0;

    explicit C_FencedPool(Memory::IC_GeneralMemoryPool* real) : m_real(real) {}
    void* Allocate(std::size_t size) override {
        auto* raw = static_cast<std::uint8_t*>(m_real->Allocate(size + 2 * kFence));
        std::memset(raw, kGuard, kFence);
        std::memset(raw + kFence + size, kGuard, kFence);
        m_blocks[raw + kFence] = size;
        return raw + kFence;
    }
    void* Allocate(std::size_t size, int, int) override { return Allocate(size); }
    void Free(void* pointer) override {
        auto* p = static_cast<std::uint8_t*>(pointer);
        const auto it = m_blocks.find(p);
        if (it == m_blocks.end()) {
            m_real->Free(pointer);
            return;
        }
        m_intact = m_intact && Fenced(p, it->second);
        m_blocks.erase(it);
        m_real->Free(p - kFence);
    }
    void Release() override { m_real->Release(); }

    // No guard byte of a block, live or given back, was overwritten.
    bool Intact() const {
        bool intact = m_intact;
        for (const auto& block : m_blocks) intact = intact && Fenced(block.first, block.second);
        return intact;
    }
    std::size_t LiveBlocks() const { return m_blocks.size(); }

private:
    static bool Fenced(const std::uint8_t* p, std::size_t size) {
        for (std::size_t i = 0; i < kFence; ++i) {
            if (p[-1 - static_cast<std::ptrdiff_t>(i)] != kGuard || p[size + i] != kGuard) return false;
        }
        return true;
    }

    Memory::IC_GeneralMemoryPool* m_real;
    std::map<std::uint8_t*, std::size_t> m_blocks;
    bool m_intact = true;
};

class AnimationDrawerTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        using namespace Resource::ShaderManager;
        m_shaders = new std::map<std::string, ShaderPtr>();
        const ShaderPtr vertex = LoadVertexShader("shader/VertexShader");
        const ShaderPtr fetch = CreateFetchShader(vertex);
        auto* layout = static_cast<C_InputLayoutObject*>(fetch.Get());
        layout->AddInputElement("POSITION", 12, FORMAT_R32G32B32_FLOAT);
        layout->AddInputElement("COLOR", 16, FORMAT_R32G32B32A32_FLOAT);
        layout->AddInputElement("TEXCOORD", 8, FORMAT_R32G32_FLOAT);
        layout->CreateInputLayout();
        (*m_shaders)["VertexShader"] = vertex;
        (*m_shaders)["PixelShader"] = LoadPixelShader("shader/PixelShader");
        (*m_shaders)["FetchShader"] = fetch;
        g_test_shaders = m_shaders;
        g_withheld.clear();
        SetShaderLookup(&TestShaderLookup);

        // Cells 0 to 3: a 2 x 2 image red, green / blue, white, then plain red, green, yellow.
        const std::uint8_t quad[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        const std::uint8_t colours[3][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {255, 255, 0, 255}};
        m_chunk.m_cells.resize(4);
        m_chunk.m_cells[0].m_texture = MakeTexture(quad, 2);
        for (int i = 0; i < 3; ++i) m_chunk.m_cells[static_cast<std::size_t>(i + 1)].m_texture = MakeTexture(colours[i], 1);

        m_drawer.emplace();
        m_drawer->Initialize();
        // Pixels map one to one: world units are pixels from the window's centre, y up.
        m_drawer->m_projection = Math::MakeIdentityMatrix();
        m_drawer->m_projection.m_elements[0][0] = 1.0f / 640.0f;
        m_drawer->m_projection.m_elements[1][1] = 1.0f / 360.0f;
        Clear(0, 0, 0);
        Context()->OMSetDepthStencilState(D3D11::g_depth_test_write, 0);
    }

    void TearDown() override {
        m_drawer.reset();
        m_chunk.m_cells.clear();
        Resource::ShaderManager::SetShaderLookup(nullptr);
        g_test_shaders = nullptr;
        delete m_shaders;
        DeviceFixture::TearDown();
    }

    static Resource::TextureManager::TextureHandlePtr MakeTexture(const std::uint8_t* texels, std::uint32_t size) {
        return MakeTextureHandle(texels, size, size);
    }

    void Queue(const PartMap& parts, std::uint32_t frame = 0, bool reverse_x = false) {
        S_DrawRequest request;
        request.m_parts = &parts;
        request.m_ss_data = &m_chunk;
        request.m_frame = frame;
        request.m_position = &m_position;
        request.m_scale = &m_scale;
        request.m_reverse_x = reverse_x;
        m_drawer->Push(request);
    }

    void Frame() {
        m_drawer->SetRenderState();
        m_drawer->Draw();
    }

    static std::vector<S_GpuCall> Draws(const std::vector<S_GpuCall>& calls) {
        std::vector<S_GpuCall> draws;
        for (const S_GpuCall& call : calls) {
            if (call.m_call == CALL_DRAW) draws.push_back(call);
        }
        return draws;
    }

    std::map<std::string, ShaderPtr>* m_shaders = nullptr;
    S_SSDataChunk m_chunk;
    std::optional<C_AnimationDrawer> m_drawer;
    Math::S_Vector3<float> m_position;
    Math::S_Vector2<float> m_scale{1.0f, 1.0f};
};

}  // namespace

// Parts draw in draw order whatever their keys: the later one lands on top. A
// hidden part and one without a cell draw nothing, and the parts after them
// in draw order still draw.
TEST_F(AnimationDrawerTest, PartsLandInDrawOrderAndHiddenPartsAreSkipped) {
    PartMap parts;
    AddPart(parts, 0, 2, VisibleState(1, 0, 0));      // red, drawn last at the centre
    AddPart(parts, 1, 0, VisibleState(2, 0, 0));      // green, drawn first
    S_PartState hidden = VisibleState(2, 0, 0);
    hidden.m_is_visible = false;
    AddPart(parts, 2, 3, hidden);
    AddPart(parts, 3, 4, VisibleState(-1, 0, 0));
    AddPart(parts, 4, 5, VisibleState(3, 200, 0));    // yellow, to the right
    AddPart(parts, 5, 1, VisibleState(7, 0, 0));      // names no cell
    Queue(parts);
    Frame();
    const S_GpuFrame frame = ReadFrame();
    EXPECT_EQ(RgbText(frame, 640, 360), "255,0,0");
    EXPECT_EQ(RgbText(frame, 840, 360), "255,255,0");
    EXPECT_EQ(RgbText(frame, 640, 250), "0,0,0");
}

// Each draw order draws the first part in key order that has it; an order
// below 0 or not below the part count is never reached.
TEST_F(AnimationDrawerTest, EachDrawOrderDrawsItsFirstPartOnly) {
    PartMap parts;
    AddPart(parts, 0, 1, VisibleState(1, -200, 0));   // red
    AddPart(parts, 1, 1, VisibleState(2, 0, 0));      // green, order 1 again: not drawn
    AddPart(parts, 2, 0, VisibleState(3, 200, 0));    // yellow
    AddPart(parts, 3, 5, VisibleState(2, 0, 120));    // green, the last order there is
    AddPart(parts, 4, 6, VisibleState(1, 0, -120));   // past the part count
    AddPart(parts, 5, -1, VisibleState(1, 0, -120));  // negative
    Queue(parts);
    StartGpuCallLog();
    Frame();
    EXPECT_EQ(Draws(StopGpuCallLog()).size(), 3u);
    const S_GpuFrame frame = ReadFrame();
    EXPECT_EQ(RgbText(frame, 440, 360), "255,0,0");
    EXPECT_EQ(RgbText(frame, 840, 360), "255,255,0");
    EXPECT_EQ(RgbText(frame, 640, 240), "0,255,0");
    EXPECT_EQ(RgbText(frame, 640, 360), "0,0,0");
    EXPECT_EQ(RgbText(frame, 640, 480), "0,0,0");
}

// A frame-0 list that names part 0 twice gives part 1 the draw order 2, the
// part count: no draw order reaches it, and the drawer's table by draw order
// (one entry per part) is never written past its end.
TEST_F(AnimationDrawerTest, ADrawOrderAtThePartCountIsNotDrawnNorStoredPastTheTable) {
    PartMap parts;
    AddPart(parts, 0, 0, VisibleState(1, -200, 0));  // red
    AddPart(parts, 1, 2, VisibleState(2, 200, 0));   // green, order 2 of 2 parts
    Memory::IC_GeneralMemoryPool* const pool = Memory::g_general_memory_pool;
    C_FencedPool fenced(pool);
    Memory::g_general_memory_pool = &fenced;
    Queue(parts);
    StartGpuCallLog();
    Frame();
    const std::size_t draws = Draws(StopGpuCallLog()).size();
    const bool intact = fenced.Intact();
    m_drawer.reset();  // its blocks go back while the fenced pool still knows them
    Memory::g_general_memory_pool = pool;
    EXPECT_EQ(fenced.LiveBlocks(), 0u);
    EXPECT_EQ(draws, 1u);
    EXPECT_TRUE(intact);
    EXPECT_TRUE(fenced.Intact());
}

// Each channel is its byte divided by 255 and the alpha carries the opacity,
// to the bit, for every byte value.
TEST(AnimationDrawerColours, EveryByteGivesItsFraction) {
    const Vector<S_CellData> no_cells;
    auto bits = [](float f) {
        std::uint32_t b;
        std::memcpy(&b, &f, sizeof(b));
        return b;
    };
    for (int opacity : {0, 1, 128, 254, 255, 1000, 65535}) {
        for (int b = 0; b < 256; ++b) {
            S_PartState state;
            state.m_opacity = static_cast<std::uint16_t>(opacity);
            const auto byte = static_cast<std::uint8_t>(b);
            const auto other = static_cast<std::uint8_t>(255 - b);
            for (S_PartColor& color : state.m_colors) color = S_PartColor{byte, other, byte, byte};
            state.m_colors[3] = S_PartColor{other, byte, other, other};
            Draw::S_SpriteVertex vertices[4];
            C_AnimationDrawer::BuildPartVertices(state, false, false, no_cells, vertices);
            for (int i = 0; i < 4; ++i) {
                const S_PartColor& c = state.m_colors[i];
                const float o = static_cast<float>(opacity);
                SCOPED_TRACE(testing::Message() << "byte " << b << ", opacity " << opacity << ", corner " << i);
                EXPECT_EQ(bits(vertices[i].m_color.m_x), bits(c.m_red / 255.0f));
                EXPECT_EQ(bits(vertices[i].m_color.m_y), bits(c.m_green / 255.0f));
                EXPECT_EQ(bits(vertices[i].m_color.m_z), bits(c.m_blue / 255.0f));
                EXPECT_EQ(bits(vertices[i].m_color.m_w), bits(((c.m_alpha / 255.0f) * o) / 255.0f));
            }
        }
    }
}

// A mirrored request turns the parts about the player's position; the texture
// corners stay with the corner numbers, so the image shows mirrored.
TEST_F(AnimationDrawerTest, MirroredRequestShowsTheImageMirrored) {
    PartMap parts;
    AddPart(parts, 0, 0, VisibleState(0, 100, 0));
    m_position = Math::S_Vector3<float>(-300.0f, 0.0f, 0.0f);
    Queue(parts, 0, true);
    Frame();
    const S_GpuFrame frame = ReadFrame();
    // Centred at -300 - 100 = -400, i.e. pixel 240; its upper left shows green.
    // The sampler filters linearly, so texel centres come out within a few steps.
    ExpectNear(frame, 215, 335, 0, 255, 0);
    ExpectNear(frame, 265, 335, 255, 0, 0);
    ExpectNear(frame, 215, 385, 255, 255, 255);
}

TEST_F(AnimationDrawerTest, VertexColourCarriesTheOpacity) {
    S_PartState state = VisibleState(1, 0, 0);
    state.m_colors[0] = S_PartColor{255, 128, 0, 255};
    state.m_opacity = 128;
    Draw::S_SpriteVertex vertices[4];
    C_AnimationDrawer::BuildPartVertices(state, false, false, m_chunk.m_cells, vertices);
    EXPECT_FLOAT_EQ(vertices[0].m_color.m_x, 1.0f);
    EXPECT_NEAR(vertices[0].m_color.m_y, 0.50196f, 1e-5);
    EXPECT_FLOAT_EQ(vertices[0].m_color.m_z, 0.0f);
    EXPECT_NEAR(vertices[0].m_color.m_w, 0.50196f, 1e-5);
    state.m_opacity = 255;
    C_AnimationDrawer::BuildPartVertices(state, true, false, m_chunk.m_cells, vertices);
    EXPECT_FLOAT_EQ(vertices[1].m_color.m_w, 1.0f);
    // Mirrored: corner 0 keeps the upper-left texture corner, now on the right.
    EXPECT_EQ(vertices[0].m_uv.m_x, 0.0f);
    EXPECT_GT(vertices[0].m_position.m_x, vertices[1].m_position.m_x);
}

// One append and one draw per part; a quad that ends exactly at the capacity
// still goes in without overwriting, the next restarts the ring at vertex 0.
// Draw keeps the queue, so a second Draw draws the same parts again.
TEST_F(AnimationDrawerTest, RingAppendsAndDrawsPerPart) {
    PartMap parts;
    for (int i = 0; i < 3; ++i) AddPart(parts, i, i, VisibleState(1, 0, 0));
    Queue(parts);
    m_drawer->SetRenderState();
    m_drawer->m_primitive_drawer.m_vertex_buffer->m_write_offset = 294768;
    StartGpuCallLog();
    m_drawer->Draw();
    std::vector<S_GpuCall> calls = StopGpuCallLog();
    std::vector<S_GpuCall> draws = Draws(calls);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].m_args[1], 294768u / 36);
    EXPECT_EQ(draws[1].m_args[1], 0u);
    EXPECT_EQ(draws[2].m_args[1], 4u);
    std::vector<std::uint32_t> maps;
    for (const S_GpuCall& call : calls) {
        if (call.m_call == CALL_MAP) maps.push_back(call.m_args[0]);
    }
    EXPECT_EQ(maps, (std::vector<std::uint32_t>{MAP_WRITE_NO_OVERWRITE, MAP_WRITE_DISCARD, MAP_WRITE_NO_OVERWRITE}));

    StartGpuCallLog();
    m_drawer->Draw();
    EXPECT_EQ(Draws(StopGpuCallLog()).size(), 3u);
    m_drawer->BeginFrame();
    StartGpuCallLog();
    m_drawer->Draw();
    EXPECT_TRUE(Draws(StopGpuCallLog()).empty());
}

// A part whose vertices could not be written is not drawn: its draw would show
// what an earlier frame left in the ring. The next frame draws again.
TEST_F(AnimationDrawerTest, PartWhoseAppendFailsIsNotDrawn) {
    PartMap parts;
    AddPart(parts, 0, 0, VisibleState(1, -200, 0));  // red
    Queue(parts);
    Frame();
    PartMap moved;
    AddPart(moved, 0, 0, VisibleState(3, 200, 0));   // yellow, elsewhere
    AddPart(moved, 1, 1, VisibleState(2, 0, 120));   // green
    m_drawer->BeginFrame();
    Queue(moved);
    Clear(0, 0, 0);
    // The failing append lands where the red quad's vertices still are.
    m_drawer->m_primitive_drawer.m_vertex_buffer->m_write_offset = 0;
    SetGpuFailPoint(FAIL_MAP, true);
    StartGpuCallLog();
    Frame();
    EXPECT_TRUE(Draws(StopGpuCallLog()).empty());
    SetGpuFailPoint(FAIL_MAP, false);
    const S_GpuFrame frame = ReadFrame();
    EXPECT_EQ(RgbText(frame, 440, 360), "0,0,0");
    EXPECT_EQ(RgbText(frame, 840, 360), "0,0,0");

    StartGpuCallLog();
    Frame();
    EXPECT_EQ(Draws(StopGpuCallLog()).size(), 2u);
    EXPECT_EQ(RgbText(ReadFrame(), 840, 360), "255,255,0");
}

TEST_F(AnimationDrawerTest, FramePastTheLastOrMissingShaderDrawsNothing) {
    PartMap parts;
    AddPart(parts, 0, 0, VisibleState(1, 0, 0), 2);
    Queue(parts, 2);
    StartGpuCallLog();
    Frame();
    EXPECT_TRUE(Draws(StopGpuCallLog()).empty());

    // Without its pixel shader the drawer skips its draw instead of drawing with
    // whatever was bound last.
    m_drawer.emplace();
    g_withheld = "PixelShader";
    m_drawer->Initialize();
    Queue(parts, 1);
    StartGpuCallLog();
    Frame();
    EXPECT_TRUE(Draws(StopGpuCallLog()).empty());
}

namespace {
using PartGeometryTest = PoolFixture;
}

// The state keeps its rotations; the world matrix is the same, bit for bit, as
// one made from the angles every time, also after the state's rotation changes.
TEST_F(PartGeometryTest, KeptRotationGivesTheSameBits) {
    const float rotations[][3] = {{0, 0, 0}, {0, 0, 15}, {10, -20, 370}, {-90, 45, -720}, {1e6f, 3, 0.5f}};
    const float signs[][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    S_PartState state = VisibleState(0, 3.5f, -2.0f);
    state.m_scale = Math::S_Vector2<float>(-2.0f, 0.5f);
    const Math::S_Vector3<float> position(10.0f, -4.0f, 1.0f);
    const Math::S_Vector2<float> scale(1.5f, -1.0f);
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& r : rotations) {
            state.m_rotation = Math::S_Vector3<float>(r[0], r[1], r[2]);
            for (const auto& s : signs) {
                const Math::S_Matrix4x4 kept = MakePartWorldMatrix(state, position, scale, s[0], s[1]);
                const Math::S_Vector3<float> translation(state.m_position.m_x * scale.m_x * s[0] + position.m_x,
                                                         state.m_position.m_y * scale.m_y * s[1] + position.m_y,
                                                         state.m_position.m_z + position.m_z);
                const Math::S_Matrix4x4 fresh = Math::MakeWorldMatrix(
                    translation, state.m_rotation * s[0] * s[1] * 0.017453292f,
                    Math::S_Vector3<float>(state.m_scale.m_x * scale.m_x, state.m_scale.m_y * scale.m_y, 0.0f));
                EXPECT_EQ(std::memcmp(&kept, &fresh, sizeof(kept)), 0) << r[0] << " " << r[1] << " " << r[2];
            }
        }
    }
}
