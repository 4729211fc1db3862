#include "tools/databuild/Background.h"

#include <algorithm>
#include <map>

#include "tools/smdl/SmdlWriter.h"

namespace DataBuild {

namespace {

using DataKit::S_SmdlMaterial;
using DataKit::S_SmdlMesh;
using DataKit::S_SmdlModel;

struct S_Vec {
    float x, y, z;
};

// Geometry gathered per material, one mesh each.
class C_ModelBuilder {
public:
    // A quad of corners a, b, c, d counter-clockwise as seen from where it shows,
    // lit as facing n.
    void Quad(const std::string& material, S_Vec a, S_Vec b, S_Vec c, S_Vec d, S_Vec n) {
        S_SmdlMesh& mesh = Mesh(material);
        const auto base = static_cast<std::uint32_t>(mesh.m_vertices.size());
        const S_Vec corners[4] = {a, b, c, d};
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int i = 0; i < 4; ++i)
            mesh.m_vertices.push_back({{corners[i].x, corners[i].y, corners[i].z, uv[i][0], uv[i][1], n.x, n.y, n.z}});
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.m_indices.push_back(base + i);
    }
    // The faces of a box that the camera in front can see: front, top, both sides.
    void Box(const std::string& material, S_Vec lo, S_Vec hi) {
        Quad(material, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 0, 1});
        Quad(material, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {0, 1, 0});
        Quad(material, {lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {-1, 0, 0});
        Quad(material, {hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {1, 0, 0});
    }
    void Material(const std::string& name, S_Vec diffuse, S_Vec ambient, S_Vec highlight) {
        S_SmdlMaterial m;
        m.m_name = name;
        m.m_colours[0] = {{diffuse.x, diffuse.y, diffuse.z}};
        m.m_colours[1] = {{ambient.x, ambient.y, ambient.z}};
        m.m_colours[2] = {{highlight.x, highlight.y, highlight.z}};
        m.m_scalars = {{0, 0, 0, 1}};
        m_model.m_materials.push_back(m);
    }
    S_SmdlModel Take() { return std::move(m_model); }

private:
    S_SmdlMesh& Mesh(const std::string& material) {
        auto found = m_meshes.find(material);
        if (found == m_meshes.end()) {
            S_SmdlMesh mesh;
            mesh.m_name = material + "_mesh";
            mesh.m_material_name = material;
            m_model.m_meshes.push_back(mesh);
            found = m_meshes.emplace(material, m_model.m_meshes.size() - 1).first;
        }
        return m_model.m_meshes[found->second];
    }

    S_SmdlModel m_model;
    std::map<std::string, std::size_t> m_meshes;
};

constexpr float kHalfWidth = 1024;
constexpr float kBackZ = -700;
constexpr float kFrontZ = 1100;  // under the camera, so the floor fills the bottom of the view
constexpr float kTile = 128;

}  // namespace

// Local space: the floor's top at y 0 (the stage puts the model at y -200, the
// floor of its walls), x from -1024 to 1024, the back wall at z -700 and the
// floor reaching z 1100 towards the camera.
bool MakeBackground(const std::string& root, C_Manifest& manifest) {
    C_ModelBuilder b;
    b.Material("floor_light", {0.42f, 0.36f, 0.30f}, {0.16f, 0.13f, 0.12f}, {0.05f, 0.05f, 0.05f});
    b.Material("floor_dark", {0.30f, 0.25f, 0.22f}, {0.11f, 0.09f, 0.09f}, {0.04f, 0.04f, 0.04f});
    b.Material("wall", {0.26f, 0.26f, 0.34f}, {0.10f, 0.10f, 0.15f}, {0.02f, 0.02f, 0.03f});
    b.Material("wall_band", {0.36f, 0.30f, 0.40f}, {0.13f, 0.11f, 0.16f}, {0.05f, 0.04f, 0.06f});
    b.Material("pillar", {0.48f, 0.46f, 0.50f}, {0.16f, 0.15f, 0.18f}, {0.12f, 0.12f, 0.12f});
    b.Material("window", {0.10f, 0.12f, 0.30f}, {0.30f, 0.34f, 0.60f}, {0.0f, 0.0f, 0.0f});

    // A checked floor.
    int row = 0;
    for (float z = kBackZ; z < kFrontZ; z += kTile, ++row) {
        int column = 0;
        for (float x = -kHalfWidth; x < kHalfWidth; x += kTile, ++column) {
            const float z1 = z + kTile < kFrontZ ? z + kTile : kFrontZ;
            b.Quad((row + column) % 2 == 0 ? "floor_light" : "floor_dark", {x, 0, z1}, {x + kTile, 0, z1},
                   {x + kTile, 0, z}, {x, 0, z}, {0, 1, 0});
        }
    }
    // The back wall with a band, tall windows between the pillars, and the pillars.
    b.Quad("wall", {-kHalfWidth, 0, kBackZ}, {kHalfWidth, 0, kBackZ}, {kHalfWidth, 1400, kBackZ},
           {-kHalfWidth, 1400, kBackZ}, {0, 0, 1});
    b.Box("wall_band", {-kHalfWidth, 0, kBackZ}, {kHalfWidth, 90, kBackZ + 30});
    b.Box("wall_band", {-kHalfWidth, 880, kBackZ}, {kHalfWidth, 930, kBackZ + 20});
    for (float x = -768; x < kHalfWidth; x += 512) {
        b.Box("pillar", {x - 50, 0, kBackZ}, {x + 50, 1400, kBackZ + 90});
        b.Box("pillar", {x - 70, 0, kBackZ}, {x + 70, 60, kBackZ + 110});
    }
    // The windows at the section's edges are halves that meet the next section's.
    for (float w = -kHalfWidth; w <= kHalfWidth; w += 512) {
        const float left = std::max(w - 70, -kHalfWidth);
        const float right = std::min(w + 70, kHalfWidth);
        b.Quad("window", {left, 300, kBackZ + 1}, {right, 300, kBackZ + 1}, {right, 760, kBackZ + 1},
               {left, 760, kBackZ + 1}, {0, 0, 1});
    }
    const S_SmdlModel model = b.Take();
    std::size_t triangles = 0;
    for (const S_SmdlMesh& mesh : model.m_meshes) triangles += mesh.m_indices.size() / 3;
    manifest.Section("Model");
    manifest.Line(
        Format("- `data/model/background.smdl`: the stage background, %zu meshes (one per material: %zu "
               "materials), %zu triangles; local x from -1024 to 1024 (2048 wide, so three copies at "
               "x -2048, 0, 2048 join), floor top at y 0 (the stage sets it at y -200), floor from "
               "z -700 to z 1100, back wall at z -700 up to y 1400",
               model.m_meshes.size(), model.m_materials.size(), triangles));
    return DataKit::WriteSmdlFile(root + "/data/model/background.smdl", model);
}

}  // namespace DataBuild
