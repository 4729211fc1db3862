#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "SpriteStudioFixture.h"
#include "engine/spritestudio/PartGeometry.h"
#include "engine/spritestudio/PartState.h"

using namespace SpriteStudioTest;
using Orvin::Math::S_Vector2;
using Orvin::SpriteStudio::PartMap;
using Orvin::SpriteStudio::S_PartData;
using Orvin::SpriteStudio::S_PartState;

namespace {

class PartStateTest : public PoolFixture {};

S_PartState MakeState(float x, float y, float z, float rot_z, float sx, float sy, int opacity) {
    S_PartState s;
    s.m_position = {x, y, z};
    s.m_rotation = {0.0f, 0.0f, rot_z};
    s.m_scale = {sx, sy};
    s.m_opacity = static_cast<std::uint16_t>(opacity);
    return s;
}

// Parts keyed 0, 1, ... with one frame each; part i's parent is parents[i].
PartMap MakeParts(const std::vector<int>& parents, const std::vector<S_PartState>& states) {
    PartMap parts;
    for (std::size_t i = 0; i < parents.size(); ++i) {
        S_PartData part;
        part.m_parent_index = static_cast<std::int16_t>(parents[i]);
        part.m_draw_order = static_cast<int>(i);
        part.m_states.push_back(states[i]);
        parts.Insert(static_cast<int>(i), part);
    }
    return parts;
}

TEST_F(PartStateTest, ChildComposesWithItsParent) {
    const PartMap decoded = MakeParts({-1, 0}, {MakeState(10, 5, 0, 0, 2, 3, 300), MakeState(1, 1, 4, 15, 0.5f, 0.5f, 255)});
    const PartMap baked = Orvin::SpriteStudio::BakeWorldStates(decoded, 1);
    ASSERT_EQ(baked.Size(), 2u);
    // The root keeps its decoded state, opacity above 255 included.
    const S_PartState& root = baked.FindValue(0)->m_states[0];
    EXPECT_EQ(root.m_position.m_x, 10.0f);
    EXPECT_EQ(root.m_opacity, 300);
    const S_PartState& child = baked.FindValue(1)->m_states[0];
    EXPECT_FLOAT_EQ(child.m_position.m_x, 12.0f);
    EXPECT_FLOAT_EQ(child.m_position.m_y, 8.0f);
    EXPECT_FLOAT_EQ(child.m_position.m_z, 0.0f);  // the parent's z; the child's own 4 is lost
    EXPECT_FLOAT_EQ(child.m_rotation.m_z, 15.0f);
    EXPECT_FLOAT_EQ(child.m_scale.m_x, 1.0f);
    EXPECT_FLOAT_EQ(child.m_scale.m_y, 1.5f);
    EXPECT_EQ(child.m_opacity, 255);  // 255 x 300 / 255, clamped
    EXPECT_EQ(baked.FindValue(1)->m_draw_order, 1);
}

TEST_F(PartStateTest, RotationsAddAndOpacitiesMultiplyWithClamp) {
    struct Case {
        float parent_rotation, child_rotation, expected_rotation;
        int parent_opacity, child_opacity, expected_opacity;
    } cases[] = {
        {30, 15, 45, 128, 255, 128},
        {0, 0, 0, 200, 100, 78},
        {-90, 10, -80, 255, 300, 255},
        {0, 0, 0, 0, 255, 0},
        {0, 0, 0, 65535, 65535, 255},  // the product needs all 32 unsigned bits
    };
    for (const Case& c : cases) {
        const PartMap decoded = MakeParts({-1, 0}, {MakeState(0, 0, 0, c.parent_rotation, 1, 1, c.parent_opacity),
                                                    MakeState(0, 0, 0, c.child_rotation, 1, 1, c.child_opacity)});
        const PartMap baked = Orvin::SpriteStudio::BakeWorldStates(decoded, 1);
        const S_PartState& child = baked.FindValue(1)->m_states[0];
        EXPECT_FLOAT_EQ(child.m_rotation.m_z, c.expected_rotation);
        EXPECT_EQ(child.m_opacity, c.expected_opacity) << c.parent_opacity << " x " << c.child_opacity;
    }
}

TEST_F(PartStateTest, ThreeLevelChainAppliesTheParentBeforeTheGrandparent) {
    // Grandparent at (100, 0) turned 90 degrees; parent at (10, 0) scaled 2; child at (1, 0).
    const PartMap decoded = MakeParts({-1, 0, 1}, {MakeState(100, 0, 0, 90, 1, 1, 128), MakeState(10, 0, 0, 0, 2, 2, 200),
                                                   MakeState(1, 0, 0, 0, 1, 1, 200)});
    const PartMap baked = Orvin::SpriteStudio::BakeWorldStates(decoded, 1);
    const S_PartState& child = baked.FindValue(2)->m_states[0];
    // (1, 0) -> parent: (12, 0) -> grandparent turns it to (0, 12) and moves it.
    EXPECT_NEAR(child.m_position.m_x, 100.0f, 1e-4f);
    EXPECT_NEAR(child.m_position.m_y, 12.0f, 1e-4f);
    EXPECT_FLOAT_EQ(child.m_rotation.m_z, 90.0f);
    EXPECT_FLOAT_EQ(child.m_scale.m_x, 2.0f);
    EXPECT_EQ(child.m_opacity, 78);  // 200 x 200 / 255 = 156, then 156 x 128 / 255 = 78
    // The parent composes with the decoded grandparent only.
    const S_PartState& parent = baked.FindValue(1)->m_states[0];
    EXPECT_NEAR(parent.m_position.m_x, 100.0f, 1e-4f);
    EXPECT_NEAR(parent.m_position.m_y, 10.0f, 1e-4f);
    EXPECT_EQ(parent.m_opacity, 100);
}

// A tree of parts in several frames with turned, scaled and faded states,
// numbers that round: parent of part i is parents[i].
PartMap MakeRig(const std::vector<int>& parents, int frames) {
    PartMap parts;
    for (std::size_t i = 0; i < parents.size(); ++i) {
        S_PartData part;
        part.m_parent_index = static_cast<std::int16_t>(parents[i]);
        for (int f = 0; f < frames; ++f) {
            const float k = static_cast<float>(i * 7 + static_cast<std::size_t>(f) * 3);
            S_PartState s = MakeState(0.1f * k - 3.3f, 1.7f - 0.3f * k, 0.05f * k, 11.3f * k - 40.0f, 0.9f + 0.013f * k,
                                      1.1f - 0.007f * k, 0);
            s.m_rotation.m_x = 0.7f * k;
            s.m_rotation.m_y = -0.4f * k;
            // Fading, brightening and opaque parents: 128, 510, 255, 200, ...
            const int opacities[] = {128, 510, 255, 200, 300, 255, 90};
            s.m_opacity = static_cast<std::uint16_t>(opacities[(i + static_cast<std::size_t>(f)) % 7]);
            part.m_states.push_back(s);
        }
        parts.Insert(static_cast<int>(i), part);
    }
    return parts;
}

// Baking composes each part with its ancestors in turn, exactly as
// ComposeWithParents does, as far as kStepwiseAncestors up; the rest of a longer
// chain is folded into one step, so a chain costs its length and not its square.
// Folding may round differently, but opacities, truncated at every step, come
// out exactly as step by step.
TEST_F(PartStateTest, BakingEqualsComposingStepByStep) {
    using Orvin::SpriteStudio::kStepwiseAncestors;
    // A small tree (part 6 names a parent that does not exist), then a chain
    // from part 4 down to 60 ancestors, with branches off it.
    std::vector<int> parents = {-1, 0, 1, 1, 3, 0, 1000, 5, 4};
    for (int i = 0; i < 56; ++i) parents.push_back(static_cast<int>(parents.size()) - 1);
    for (int i = 0; i < 10; ++i) parents.push_back(10 + 6 * i);
    const int frames = 3;
    const PartMap decoded = MakeRig(parents, frames);
    const PartMap baked = Orvin::SpriteStudio::BakeWorldStates(decoded, frames);
    ASSERT_EQ(baked.Size(), decoded.Size());
    ASSERT_EQ(Orvin::SpriteStudio::CountAncestors(decoded, 8 + static_cast<int>(kStepwiseAncestors) - 4),
              kStepwiseAncestors);
    for (std::size_t i = 0; i < parents.size(); ++i) {
        const bool shallow = Orvin::SpriteStudio::CountAncestors(decoded, static_cast<int>(i)) <= kStepwiseAncestors;
        for (int f = 0; f < frames; ++f) {
            SCOPED_TRACE("part " + std::to_string(i) + ", frame " + std::to_string(f));
            const S_PartState& got = baked[i].second.m_states[static_cast<std::size_t>(f)];
            const S_PartState want = Orvin::SpriteStudio::ComposeWithParents(
                decoded[i].second.m_states[static_cast<std::size_t>(f)], decoded, parents[i], f);
            EXPECT_EQ(got.m_opacity, want.m_opacity);
            if (shallow) {
                EXPECT_EQ(std::memcmp(&got.m_position, &want.m_position, sizeof(got.m_position)), 0);
                EXPECT_EQ(std::memcmp(&got.m_rotation, &want.m_rotation, sizeof(got.m_rotation)), 0);
                EXPECT_EQ(std::memcmp(&got.m_scale, &want.m_scale, sizeof(got.m_scale)), 0);
            } else {
                const auto near = [](float a, float b) { return std::fabs(a - b) <= 1e-3f * (1.0f + std::fabs(b)); };
                EXPECT_TRUE(near(got.m_position.m_x, want.m_position.m_x)) << got.m_position.m_x << " " << want.m_position.m_x;
                EXPECT_TRUE(near(got.m_position.m_y, want.m_position.m_y)) << got.m_position.m_y << " " << want.m_position.m_y;
                EXPECT_TRUE(near(got.m_position.m_z, want.m_position.m_z)) << got.m_position.m_z << " " << want.m_position.m_z;
                EXPECT_TRUE(near(got.m_rotation.m_z, want.m_rotation.m_z)) << got.m_rotation.m_z << " " << want.m_rotation.m_z;
                EXPECT_TRUE(near(got.m_scale.m_x, want.m_scale.m_x)) << got.m_scale.m_x << " " << want.m_scale.m_x;
            }
        }
    }
}

// A long-chained figure faded through its root alone: every part below takes
// the root's opacity, the ones deeper than the stepwise ancestors through the
// fold of the chain beyond them, whose table is entered at 255.
TEST_F(PartStateTest, AnOpaqueChainTakesItsRootsOpacityAtEveryDepth) {
    using Orvin::SpriteStudio::kStepwiseAncestors;
    constexpr std::size_t kParts = kStepwiseAncestors + 2;
    const int root_opacities[] = {128, 0, 255};
    for (const int root : root_opacities) {
        SCOPED_TRACE("root opacity " + std::to_string(root));
        std::vector<int> parents;
        std::vector<S_PartState> states;
        for (std::size_t i = 0; i < kParts; ++i) {
            parents.push_back(static_cast<int>(i) - 1);
            states.push_back(MakeState(1, 0, 0, 0, 1, 1, i == 0 ? root : 255));
        }
        const PartMap decoded = MakeParts(parents, states);
        ASSERT_GT(Orvin::SpriteStudio::CountAncestors(decoded, static_cast<int>(kParts) - 1), kStepwiseAncestors);
        const PartMap baked = Orvin::SpriteStudio::BakeWorldStates(decoded, 1);
        for (std::size_t i = 1; i < kParts; ++i) EXPECT_EQ(baked[i].second.m_states[0].m_opacity, root) << "part " << i;
    }
}

// A loop in the parents (a damaged file) makes every part on it compose with all
// the others; the loader refuses a loop where that would be more than the
// stepwise ancestors, baking in place leaves the parts as they were.
TEST_F(PartStateTest, InPlaceBakingRefusesLongLoopsAndKeepsTheParts) {
    using Orvin::SpriteStudio::kStepwiseAncestors;
    struct S_Case {
        std::size_t m_loop;
        bool m_hanging;  // a part hangs off the loop, and composes with all of it
        bool m_baked;
    };
    const S_Case cases[] = {{kStepwiseAncestors + 1, false, true},
                            {kStepwiseAncestors + 2, false, false},
                            {kStepwiseAncestors, true, true},
                            {kStepwiseAncestors + 1, true, false}};
    for (const S_Case& c : cases) {
        std::vector<int> parents;
        for (std::size_t i = 0; i < c.m_loop; ++i) parents.push_back(static_cast<int>((i + 1) % c.m_loop));
        if (c.m_hanging) parents.push_back(0);
        PartMap parts = MakeRig(parents, 1);
        const PartMap decoded = parts;
        const PartMap baked = Orvin::SpriteStudio::BakeWorldStates(decoded, 1);
        const bool short_enough = c.m_baked;
        SCOPED_TRACE(std::to_string(c.m_loop) + (c.m_hanging ? " and one hanging" : ""));
        EXPECT_EQ(Orvin::SpriteStudio::BakeWorldStatesInPlace(parts, 1), short_enough);
        for (std::size_t i = 0; i < parents.size(); ++i) {
            const PartMap& want = short_enough ? baked : decoded;
            EXPECT_EQ(std::memcmp(&parts[i].second.m_states[0].m_position, &want[i].second.m_states[0].m_position,
                                  sizeof(Orvin::Math::S_Vector3<float>)), 0) << i;
        }
    }
}

TEST_F(PartStateTest, PartQuadCorners) {
    struct Case {
        const char* what;
        float pivot_x, pivot_y;
        bool flip_h, flip_v;
        float rx, ry;
        float corners[4][2];
    } cases[] = {
        {"centred", 0.5f, 0.5f, false, false, 1, 1, {{-50, 25}, {50, 25}, {-50, -25}, {50, -25}}},
        {"pivot 0", 0.0f, 0.0f, false, false, 1, 1, {{0, 0}, {100, 0}, {0, -50}, {100, -50}}},
        {"flip h", 0.5f, 0.5f, true, false, 1, 1, {{50, 25}, {-50, 25}, {50, -25}, {-50, -25}}},
        {"flip v", 0.5f, 0.5f, false, true, 1, 1, {{-50, -25}, {50, -25}, {-50, 25}, {50, 25}}},
        {"player mirrored x", 0.0f, 0.0f, false, false, -1, 1, {{0, 0}, {-100, 0}, {0, -50}, {-100, -50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        S_PartState s;
        s.m_size = {100, 50};
        s.m_pivot = {c.pivot_x, c.pivot_y};
        s.m_flip_h = c.flip_h;
        s.m_flip_v = c.flip_v;
        S_Vector2<float> corners[4];
        Orvin::SpriteStudio::CalculatePartQuad(s, c.rx, c.ry, corners);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(corners[i].m_x, c.corners[i][0]) << "corner " << i;
            EXPECT_FLOAT_EQ(corners[i].m_y, c.corners[i][1]) << "corner " << i;
        }
    }
}

TEST_F(PartStateTest, CornerOffsetsMoveWithMirroredCorners) {
    S_PartState s;
    s.m_size = {100, 50};
    s.m_pivot = {0.5f, 0.5f};
    s.m_vertex_offsets[1] = {3, 4};
    s.m_flip_h = true;
    S_Vector2<float> corners[4];
    Orvin::SpriteStudio::CalculatePartQuad(s, 1, 1, corners);
    // Corner 0 lies where corner 1 lay, with corner 1's offset.
    EXPECT_FLOAT_EQ(corners[0].m_x, 53.0f);
    EXPECT_FLOAT_EQ(corners[0].m_y, 29.0f);
    EXPECT_FLOAT_EQ(corners[1].m_x, -50.0f);
    s.m_flip_v = true;
    Orvin::SpriteStudio::CalculatePartQuad(s, 1, 1, corners);
    EXPECT_FLOAT_EQ(corners[2].m_x, 53.0f);
    EXPECT_FLOAT_EQ(corners[2].m_y, 29.0f);
}

TEST_F(PartStateTest, PartWorldMatrixMirrorsTranslationAndRotation) {
    S_PartState s = MakeState(10, 20, 3, 30, 2, 1, 255);
    const auto m = Orvin::SpriteStudio::MakePartWorldMatrix(s, {100, 200, 5}, {2, 3}, -1, 1);
    EXPECT_FLOAT_EQ(m.m_elements[3][0], 10 * 2 * -1 + 100.0f);
    EXPECT_FLOAT_EQ(m.m_elements[3][1], 20 * 3 + 200.0f);
    EXPECT_FLOAT_EQ(m.m_elements[3][2], 8.0f);
    // Rotation -30 degrees about z, x scaled by 2 x 2; the z row is zero.
    EXPECT_NEAR(m.m_elements[0][0], 4.0f * 0.8660254f, 1e-5f);
    EXPECT_NEAR(m.m_elements[0][1], 4.0f * -0.5f, 1e-5f);
    EXPECT_EQ(m.m_elements[2][2], 0.0f);
}

}  // namespace
