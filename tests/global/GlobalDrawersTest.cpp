/*
 * Runs the global data manager's drawers on a real device and checks their matrices, where and in
 * what colour their output lands, the order of the flush, and how sprites are batched and rotated.
 * The base fixture builds a scene manager, the data manager and the drawers, and its single scene
 * calls whatever function the test stores in m_draw. A second fixture adds the model, animation
 * and texture data for a frame that uses all the drawers. Tests then either read pixels back or
 * inspect a log of GPU calls. Both fixtures work through global pointers, so set-up and tear-down
 * have to run in their given order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "engine/resource/model/ModelHandle.h"
#include "engine/resource/model/StaticModelData.h"
#include "game/global/GlobalDataManager.h"
#include "game/global/ResourceManager.h"
#include "game/scene/SceneManager.h"
#include "support/DeviceFixture.h"
#include "support/PlainScene.h"
#include "support/TextureHandleSupport.h"

using namespace Orvin;
namespace Scene = Game::Scene;
namespace GameDraw = Game::Draw;
namespace Global = Game::Global;
using namespace Platform::Gpu;
using Global::C_GlobalDataManager;
using Global::C_GlobalDrawers;
using Global::g_global_data_manager;
using Resource::TextureManager::C_TextureHandle;
using Resource::TextureManager::TextureHandlePtr;

namespace {

// Compares bytes, not values: 0.0 and -0.0 count as different, and so does a rounding difference
// in the last bit. Expected matrices must therefore come from the same calculation as the ones
// under test.
bool SameBits(const Math::S_Matrix4x4& a, const Math::S_Matrix4x4& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

// The global data manager with its default shaders and drawers, its passes on a
// scene manager whose one scene draws what the test queues.
class GlobalDrawersTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        m_manager = Memory::NewInPool<Scene::C_SceneManager>();
        Scene::g_scene_manager_ptr = m_manager;
        // The scene captures the fixture and looks at m_draw at each call, so a test can set,
        // replace or clear the function after the scene has been pushed.
        m_manager->PushRootScene(Memory::NewInPool<C_PlainDrawingScene>([this] {
            if (m_draw) m_draw();
        }));
        C_GlobalDataManager::Create(g_global_data_manager);
        Global::g_resource_manager->Start();
        g_global_data_manager->CreateDrawers();
    }

    void TearDown() override {
        // Texture handles go first and the device last, so that GPU resources are released while
        // the device still exists. The data manager is destroyed before the scene manager, the
        // reverse of their creation.
        m_textures.clear();
        C_GlobalDataManager::Destroy(g_global_data_manager);
        m_manager->Finalize();
        Utility::S_DefaultDeleter<Scene::C_SceneManager>()(m_manager);
        Scene::g_scene_manager_ptr = nullptr;
        DeviceFixture::TearDown();
    }

    // The fixture keeps a handle of its own in m_textures until TearDown, so the texture outlives
    // a test's local handle.
    TextureHandlePtr MakeWhiteTexture(std::uint32_t size) {
        m_textures.push_back(MakeWhiteTextureHandle(size));
        return m_textures.back();
    }

    // Builds a square with its corners in the order the drawers expect: 0 and 1 on one row, 2 and
    // 3 on the next. The origin, rotation, blend mode and texture coordinates stay at the record's
    // defaults; the pixel checks below treat x, y as the centre of the square.
    static GameDraw::S_SpriteRecord Sprite(float x, float y, float size, const TextureHandlePtr& texture,
                                       Math::S_Vector4<float> color) {
        GameDraw::S_SpriteRecord record;
        record.m_position = Math::S_Vector3<float>(x, y, 0.0f);
        record.m_scale = Math::S_Vector3<float>(1.0f, 1.0f, 1.0f);
        const float corners[4][2] = {{0, 0}, {size, 0}, {0, size}, {size, size}};
        for (int i = 0; i < 4; ++i) {
            record.m_vertices[i].m_position = Math::S_Vector3<float>(corners[i][0], corners[i][1], 0.0f);
            record.m_vertices[i].m_color = color;
        }
        record.m_texture = texture;
        return record;
    }

    void Frame() {
        // A failed ASSERT leaves only this helper, not the test that called it, so the pixel
        // checks that follow would still run on an undrawn frame.
        ASSERT_EQ(m_manager->Update(), 0);
        Clear(0, 0, 0);
        m_manager->Draw();
    }

    C_GlobalDrawers& Drawers() { return *g_global_data_manager; }

    Scene::C_SceneManager* m_manager = nullptr;
    std::function<void()> m_draw;
    std::vector<TextureHandlePtr> m_textures;
};

// Allows 3 levels of difference per channel, which absorbs rounding in blending: half of 255 is
// 127.5 and may be read back as 127 or 128. Alpha is not compared.
void ExpectNear(const S_GpuFrame& frame, std::uint32_t x, std::uint32_t y, int r, int g, int b, const char* what) {
    const std::uint8_t* p = frame.Pixel(x, y);
    EXPECT_NEAR(p[0], r, 3) << what << ": " << RgbText(frame, x, y);
    EXPECT_NEAR(p[1], g, 3) << what << ": " << RgbText(frame, x, y);
    EXPECT_NEAR(p[2], b, 3) << what << ": " << RgbText(frame, x, y);
}

}  // namespace

TEST_F(GlobalDrawersTest, MatricesOfEveryDrawer) {
    // The drawers hold their matrices transposed, so the expected ones are transposed too before
    // the byte comparison. The angle 0.7853982 is π/4, or 45 degrees.
    const Math::S_Matrix4x4 view = Math::Transpose(
        Math::MakeLookAtMatrix(Math::S_Vector3<float>(0.0f, 0.0f, 1000.0f), Math::S_Vector3<float>(0.0f, 0.0f, 0.0f)));
    const Math::S_Matrix4x4 projection =
        Math::Transpose(Math::MakePerspectiveMatrix(0.7853982f, 16.0f / 9.0f, 0.1f, 1000.0f));
    EXPECT_TRUE(SameBits(g_global_data_manager->m_projection, projection));
    // This list and the one for projections must keep the same drawer order, since the loop uses
    // one index for both and prints it on failure.
    const Math::S_Matrix4x4* views[] = {&Drawers().m_animation_drawer->m_view, &Drawers().m_sprite_drawer_3d->m_view,
                                        &Drawers().m_particle_drawer->m_view, &Drawers().m_damage_font_drawer->m_view,
                                        &Drawers().m_model_list_drawer->m_view};
    const Math::S_Matrix4x4* projections[] = {
        &Drawers().m_animation_drawer->m_projection, &Drawers().m_sprite_drawer_3d->m_projection,
        &Drawers().m_particle_drawer->m_projection, &Drawers().m_damage_font_drawer->m_projection,
        &Drawers().m_model_list_drawer->m_projection};
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(SameBits(*views[i], view)) << i;
        EXPECT_TRUE(SameBits(*projections[i], projection)) << i;
    }
    EXPECT_TRUE(SameBits(Drawers().m_sprite_drawer_2d->m_view, Math::MakeIdentityMatrix()));
    EXPECT_TRUE(SameBits(Drawers().m_alphanumeric->m_sprite_drawer.m_view, Math::MakeIdentityMatrix()));
    EXPECT_EQ(Drawers().m_model_list_drawer->m_light_vector.m_y, 200.0f);
    // One sampler for every sprite-type drawer.
    EXPECT_EQ(Drawers().m_sprite_drawer_2d->m_sampler, Drawers().m_alphanumeric->m_sprite_drawer.m_sampler);
    EXPECT_EQ(Drawers().m_particle_drawer->m_sampler, Drawers().m_sprite_drawer_3d->m_sampler);

    // Screen pixels: (0, 0) is the top left corner, (1280, 720) the bottom right.
    const Math::S_Matrix4x4 screen = Math::Transpose(Drawers().m_sprite_drawer_2d->m_projection);
    const auto top_left = Math::TransformVector4(screen, Math::S_Vector4<float>(0.0f, 0.0f, 0.0f, 1.0f));
    const auto bottom_right = Math::TransformVector4(screen, Math::S_Vector4<float>(1280.0f, 720.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(top_left.m_x, -1.0f);
    EXPECT_FLOAT_EQ(top_left.m_y, 1.0f);
    EXPECT_FLOAT_EQ(bottom_right.m_x, 1.0f);
    EXPECT_FLOAT_EQ(bottom_right.m_y, -1.0f);
}

namespace {

// One of everything the frame draws, each in its own place and colour:
// a blue model at the left, a red animation part above the centre, a green 3D
// sprite at the right, a white damage digit below it, a cyan particle below the
// centre, yellow text near the bottom left and a half-transparent additive
// magenta 2D sprite at the top right.
class FullFrameTest : public GlobalDrawersTest {
protected:
    void SetUp() override {
        GlobalDrawersTest::SetUp();
        m_white = MakeWhiteTexture(1);
        m_glyph = MakeWhiteTexture(16);
        // Replacing every glyph with one solid white texture makes the text a filled square, so a
        // single pixel can be tested whatever character is written.
        for (auto& glyph : Drawers().m_alphanumeric->m_glyphs) glyph = m_glyph;

        auto data = Utility::MakeShared<Model::Custom::S_StaticModelData>();
        Model::Custom::S_Mesh mesh;
        // The mesh finds its material by this name, so it has to match the material's m_name
        // below.
        mesh.m_material_name = "flat";
        const float corners[4][2] = {{-100, 100}, {100, 100}, {-100, -100}, {100, -100}};
        for (const auto& c : corners) {
            Model::Custom::S_ModelVertex vertex{};
            vertex.m_position[0] = c[0];
            vertex.m_position[1] = c[1];
            vertex.m_normal[2] = 1.0f;
            mesh.m_vertices.push_back(vertex);
        }
        // Both windings: whichever faces away survives the front-face culling.
        mesh.m_indices = {0, 1, 2, 2, 1, 3, 0, 2, 1, 2, 3, 1};
        data->m_meshes.push_back(mesh);
        Model::Custom::S_Material material;
        material.m_name = "flat";
        material.m_colour1[2] = 1.0f;  // ambient blue, no diffuse
        material.m_scalars[3] = 1.0f;
        data->m_materials.push_back(material);
        m_model = Resource::ModelManager::CreateModelHandle(data);

        m_chunk.m_cells.resize(1);
        m_chunk.m_cells[0].m_texture = m_white;
        SpriteStudio::S_PartData part;
        SpriteStudio::S_PartState state;
        // Indexes m_chunk.m_cells, whose single cell holds the white texture; the part's red comes
        // from its four corner colours.
        state.m_cell_index = 0;
        state.m_pivot = Math::S_Vector2<float>(0.5f, 0.5f);
        state.m_scale = Math::S_Vector2<float>(1.0f, 1.0f);
        state.m_size = Math::S_Vector2<float>(100.0f, 100.0f);
        state.m_colors[0] = state.m_colors[1] = state.m_colors[2] = state.m_colors[3] = SpriteStudio::S_PartColor{255, 0, 0, 255};
        part.m_states.push_back(state);
        m_parts.Insert(0, part);
        m_animation_position = Math::S_Vector3<float>(0.0f, 200.0f, 0.0f);

        m_draw = [this] { QueueEverything(); };
    }
    void TearDown() override {
        // The data and handles held by this fixture are let go before the base tear-down destroys
        // the managers and the device they depend on.
        m_draw = nullptr;
        m_model.Reset();
        m_parts.Clear();  // its states live in the pool, which the base tear-down releases
        m_chunk.m_cells.clear();
        m_white.Reset();
        m_glyph.Reset();
        GlobalDrawersTest::TearDown();
    }

    void QueueEverything() {
        GameDraw::S_ModelInstance instance;
        instance.m_position = Math::S_Vector3<float>(-400.0f, 0.0f, 0.0f);
        instance.m_scale = Math::S_Vector3<float>(1.0f, 1.0f, 1.0f);
        instance.m_model = m_model;
        Drawers().m_model_list_drawer->Add(instance);

        SpriteStudio::S_DrawRequest request;
        // The request stores addresses, not copies. These objects are fixture members because the
        // drawer reads them after this function has returned, when locals would be gone.
        request.m_parts = &m_parts;
        request.m_ss_data = &m_chunk;
        request.m_position = &m_animation_position;
        request.m_scale = &m_animation_scale;
        Drawers().m_animation_drawer->Push(request);

        Drawers().m_sprite_drawer_3d->Add(Sprite(300, 0, 100, m_white, {0, 1, 0, 1}));
        Drawers().m_damage_font_drawer->Add(Sprite(300, -200, 100, m_white, {1, 1, 1, 1}));
        Drawers().m_particle_drawer->Add(Sprite(0, -200, 100, m_white, {0, 1, 1, 1}));
        Drawers().m_alphanumeric->AddString("A", 0, Math::S_Vector2<float>(100.0f, 600.0f),
                                            Math::S_Vector2<float>(2.0f, 2.0f), Math::S_Vector4<float>(1, 1, 0, 1), 0);
        GameDraw::S_SpriteRecord overlay = Sprite(1100, 100, 50, m_white, {1, 0, 1, 0.5f});
        // The half alpha scales the magenta before it is added: over black, 0.5 × 255 gives about
        // 128 in red and blue.
        overlay.m_blend_mode = GameDraw::IC_SpriteDrawer::BLEND_ADD;
        Drawers().m_sprite_drawer_2d->Add(overlay);
    }

    TextureHandlePtr m_white;
    TextureHandlePtr m_glyph;
    Resource::ModelManager::ModelHandlePtr m_model;
    SpriteStudio::S_SSDataChunk m_chunk;
    SpriteStudio::PartMap m_parts;
    Math::S_Vector3<float> m_animation_position;
    Math::S_Vector2<float> m_animation_scale{1.0f, 1.0f};
};

}  // namespace

// The text is queued during the update: the frame's update resets the count
// first, then the scene's draw queues everything else.
TEST_F(FullFrameTest, EveryDrawerLandsWhereItShouldWithItsColourAndBlend) {
    // Replaces the function set in SetUp so that the text count is reset right before the string
    // is queued, within the same scene draw.
    m_draw = [this] {
        Drawers().m_alphanumeric->ResetTextCount();
        QueueEverything();
    };
    Frame();
    EXPECT_EQ(TakeGlError(D3D11::g_device->m_device), 0u);
    const S_GpuFrame frame = ReadFrame();
    // 720 pixels show 2 × 1000 × tan(π/8) = 828.4 world units at the origin's depth.
    ExpectNear(frame, 292, 360, 0, 0, 255, "model");
    ExpectNear(frame, 640, 186, 255, 0, 0, "animation part");
    ExpectNear(frame, 901, 360, 0, 255, 0, "3D sprite");
    ExpectNear(frame, 901, 534, 255, 255, 255, "damage digit");
    ExpectNear(frame, 640, 534, 0, 255, 255, "particle");
    ExpectNear(frame, 100, 600, 255, 255, 0, "text");
    ExpectNear(frame, 1100, 100, 128, 0, 128, "additive 2D sprite");
    ExpectNear(frame, 640, 360, 0, 0, 0, "nothing at the centre");
    // The 16-pixel glyph at scale 2 is centred on x = 100 and reaches from 84 to 116, so 120 lies
    // just outside it.
    ExpectNear(frame, 120, 600, 0, 0, 0, "beside the 32-pixel glyph");
}

// The flush draws in the frame's order: models, animation parts, 3D sprites,
// damage digits, particles, text, 2D sprites.
TEST_F(FullFrameTest, FlushRunsInTheFixedOrder) {
    // With no draw function the scene queues nothing itself. The test then runs the begin, queue
    // and flush steps by hand, and starts the log after queueing so that it holds the flush's
    // calls alone.
    m_draw = nullptr;
    ASSERT_EQ(m_manager->Update(), 0);
    g_global_data_manager->BeginFrame();
    QueueEverything();
    StartGpuCallLog();
    g_global_data_manager->FlushFrame();
    const std::vector<S_GpuCall> calls = StopGpuCallLog();
    // Each sprite-type or animation drawer is recognised by its own vertex buffer. The entries
    // must line up with the names below, and the loop over them counts six.
    const void* buffers[] = {Drawers().m_animation_drawer->m_primitive_drawer.m_vertex_buffer->m_buffer,
                             Drawers().m_sprite_drawer_3d->m_engine_drawer.m_vertex_buffer->m_buffer,
                             Drawers().m_damage_font_drawer->m_engine_drawer.m_vertex_buffer->m_buffer,
                             Drawers().m_particle_drawer->m_engine_drawer.m_vertex_buffer->m_buffer,
                             Drawers().m_alphanumeric->m_sprite_drawer.m_engine_drawer.m_vertex_buffer->m_buffer,
                             Drawers().m_sprite_drawer_2d->m_engine_drawer.m_vertex_buffer->m_buffer};
    const char* names[] = {"animation", "3D sprites", "damage digits", "particles", "text", "2D sprites"};
    std::vector<std::string> order;
    const void* bound = nullptr;
    for (const S_GpuCall& call : calls) {
        if (call.m_call == CALL_IA_SET_VERTEX_BUFFER && call.m_args[0] == 0) bound = call.m_object;
        if (call.m_call != CALL_DRAW && call.m_call != CALL_DRAW_INDEXED) continue;
        // A draw whose bound buffer matches none of the six is taken to be a model, as model
        // meshes bring buffers that are not in the list.
        std::string name = "model";
        for (int i = 0; i < 6; ++i) {
            if (bound == buffers[i]) name = names[i];
        }
        // Repeated draws by one drawer collapse into one entry. A drawer that came back after
        // another would appear twice and fail the comparison, so interleaving is caught as well as
        // a wrong order.
        if (order.empty() || order.back() != name) order.push_back(name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"model", "animation", "3D sprites", "damage digits", "particles", "text",
                                               "2D sprites"}));
}

TEST_F(GlobalDrawersTest, ManagerKeepsAnExistingResourceManagerAndClearsItAtTheEnd) {
    Global::C_ResourceManager* resources = Global::g_resource_manager;
    C_GlobalDataManager* first = g_global_data_manager;
    // Clearing the global pointer lets a second manager be created while the first stays alive in
    // a local. The second must adopt the resource manager that is already there, and destroying it
    // must reset that global to null.
    g_global_data_manager = nullptr;
    C_GlobalDataManager::Create(g_global_data_manager);
    EXPECT_EQ(Global::g_resource_manager, resources);
    C_GlobalDataManager::Destroy(g_global_data_manager);
    EXPECT_EQ(Global::g_resource_manager, nullptr);
    // TearDown destroys whatever this pointer names, so the first manager has to be put back. The
    // checks above use EXPECT, not ASSERT, so a failure there cannot skip this line.
    g_global_data_manager = first;
}

// The instancing form draws a frame's sprites with the first one's texture and
// blend state, and binds nothing for an empty queue. More than 512 sprites
// (the store's first room) all draw from where they were queued.
TEST_F(GlobalDrawersTest, InstancingDrawerBatchesWithTheFirstTexture) {
    GameDraw::C_InstancingSpriteDrawer& particles = *Drawers().m_particle_drawer;
    particles.Clear();
    StartGpuCallLog();
    particles.Draw();
    EXPECT_TRUE(StopGpuCallLog().empty());

    const TextureHandlePtr first = MakeWhiteTexture(1);
    const TextureHandlePtr second = MakeWhiteTexture(2);
    // 600 sprites off screen, then one green one at the centre.
    for (int i = 0; i < 600; ++i) {
        // Only the first sprite carries the first texture, so a drawer that switched textures by
        // sprite would bind more than one view. At 5000 units these red sprites lie far outside
        // the picture and cannot cover the centre.
        particles.Add(Sprite(5000.0f, 5000.0f, 10, i == 0 ? first : second, {1, 0, 0, 1}));
    }
    particles.Add(Sprite(0, 0, 100, second, {0, 1, 0, 1}));
    Clear(0, 0, 0);
    // Bound before the log starts, so that the counts below cover only what Draw itself issues.
    particles.BindRenderState();
    StartGpuCallLog();
    particles.Draw();
    const std::vector<S_GpuCall> calls = StopGpuCallLog();
    int views = 0;
    std::vector<std::uint32_t> index_counts;
    for (const S_GpuCall& call : calls) {
        if (call.m_call == CALL_PS_SET_SHADER_RESOURCE) ++views;
        if (call.m_call == CALL_DRAW_INDEXED) index_counts.push_back(call.m_args[0]);
    }
    EXPECT_EQ(views, 1);
    // A single indexed draw has to cover the whole queue: six indices, or two triangles, for each
    // of the 601 sprites, 3606 in all.
    EXPECT_EQ(index_counts, (std::vector<std::uint32_t>{601 * 6}));
    ExpectNear(ReadFrame(), 640, 360, 0, 255, 0, "the 601st sprite");
}

// Each sprite turns by its own rotation in both forms, also when the sprites
// before it turned otherwise: a bar, the same bar turned a quarter, then
// unturned again.
TEST_F(GlobalDrawersTest, EverySpriteTurnsByItsOwnRotation) {
    Math::S_Matrix4x4 pixels = Math::MakeIdentityMatrix();
    // Makes one unit one pixel, with the origin at the screen centre and y upwards. The matrix is
    // diagonal, so it needs no transposing.
    pixels.m_elements[0][0] = 1.0f / 640.0f;
    pixels.m_elements[1][1] = 1.0f / 360.0f;
    const TextureHandlePtr white = MakeWhiteTexture(1);
    // Stretches the 20-unit square to 200 by 20 by moving its two right corners. The angle
    // argument is just a switch: zero means unturned and any other value a quarter turn, so bar(0,
    // 1.0f) turns by π/2 and not by one radian.
    auto bar = [&](float x, float angle) {
        GameDraw::S_SpriteRecord record = Sprite(x, 0, 20, white, {0, 1, 0, 1});
        record.m_vertices[1].m_position.m_x = 200;
        record.m_vertices[3].m_position.m_x = 200;
        record.m_rotation = Math::S_Vector3<float>(0, 0, 1.5707964f);
        if (angle == 0.0f) record.m_rotation = Math::S_Vector3<float>();
        return record;
    };
    // Generic so that the same steps run on both drawer types. ReadFrame's result is returned
    // before the next call clears the target, which keeps the two pictures apart.
    auto draw = [&](auto& drawer) {
        drawer.m_view = Math::MakeIdentityMatrix();
        drawer.m_projection = pixels;
        drawer.Clear();
        drawer.Add(bar(-300, 0.0f));
        drawer.Add(bar(0, 1.0f));
        drawer.Add(bar(300, 0.0f));
        Clear(0, 0, 0);
        drawer.BindRenderState();
        drawer.Draw();
        return ReadFrame();
    };
    const S_GpuFrame frames[2] = {draw(*Drawers().m_sprite_drawer_3d), draw(*Drawers().m_particle_drawer)};
    for (const S_GpuFrame& frame : frames) {
        // A bar reaches 100 pixels from its centre along its length and 10 across it. A probe 80
        // pixels away is therefore green along the bar and black across it, which tells lying from
        // standing. The third bar shows that the second one's turn does not carry over.
        ExpectNear(frame, 640 - 300 + 80, 360, 0, 255, 0, "the first bar lies");
        ExpectNear(frame, 640 - 300, 360 - 80, 0, 0, 0, "above the first bar");
        ExpectNear(frame, 640, 360 - 80, 0, 255, 0, "the turned bar stands");
        ExpectNear(frame, 640 + 80, 360, 0, 0, 0, "beside the turned bar");
        ExpectNear(frame, 640 + 300 + 80, 360, 0, 255, 0, "the last bar lies again");
        ExpectNear(frame, 640 + 300, 360 - 80, 0, 0, 0, "above the last bar");
    }
}
