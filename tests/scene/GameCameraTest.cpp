/*
 * Drives a camera through its public fields and checks the numbers that come out: a test sets
 * m_target or sends a text, calls Update, then reads the look-at point, the eye, the shake offsets
 * or the view matrix. The look-at point eases toward the clamped target and the eye stands 1250 in
 * front of it along z. Tests make their own cameras, but the y sign of a shake is a global that
 * outlives a camera, so no test may assume its starting value.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/math/Matrix.h"
#include "game/object/GameCamera.h"
#include "support/PoolFixture.h"

using Game::Object::C_GameCamera;
using Game::Object::MakeGameCamera;
using Vector3 = C_GameCamera::Vector3;

namespace {

using GameCameraTest = PoolFixture;

// Compares bytes, not values, so 0.0f and -0.0f count as different. The expected matrix has to
// come from MakeLookAtMatrix with the same inputs, not from rounded constants.
bool SameBits(const Orvin::Math::S_Matrix4x4& a, const Orvin::Math::S_Matrix4x4& b) {
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

TEST_F(GameCameraTest, NewCameraLooksAtTheOriginFromItsDistance) {
    const auto camera = MakeGameCamera();
    EXPECT_EQ(camera->m_id, "Camera");
    EXPECT_EQ(camera->m_type, Game::Object::NONE);
    EXPECT_EQ(camera->m_eye_position.m_z, 1250.0f);
    EXPECT_EQ(camera->m_look_at.m_x, 0.0f);
    EXPECT_EQ(camera->m_shake_frames, 0);
    EXPECT_TRUE(SameBits(camera->GetViewMatrix(),
                         Orvin::Math::MakeLookAtMatrix(Vector3(0.0f, 0.0f, 1250.0f), Vector3(0.0f, 0.0f, 0.0f))));
}

TEST_F(GameCameraTest, LookAtEasesTowardTheClampedTarget) {
    const auto camera = MakeGameCamera();
    camera->m_target = Vector3(700.0f, 0.0f, 0.0f);
    camera->Update();
    // An update closes a seventh of the remaining gap: 700 / 7 = 100, then 100 + 600 / 7 =
    // 185.714.
    EXPECT_FLOAT_EQ(camera->m_look_at.m_x, 100.0f);
    camera->Update();
    EXPECT_NEAR(camera->m_look_at.m_x, 185.714f, 0.001f);
    EXPECT_FLOAT_EQ(camera->m_eye_position.m_x, camera->m_look_at.m_x);
    EXPECT_FLOAT_EQ(camera->m_eye_position.m_z, camera->m_look_at.m_z + 1250.0f);

    // x is held within +-1100, y only from above, z not at all.
    struct {
        // Update writes the clamped value back into m_target, so the first point is what goes in
        // and the second what is left there. The look-at point carries over between the cases and
        // is not checked.
        Vector3 m_target;
        Vector3 m_stored;
    } const cases[] = {
        {{2000.0f, -3000.0f, 40.0f}, {1100.0f, -3000.0f, 40.0f}},
        {{-2000.0f, 1500.0f, 0.0f}, {-1100.0f, 1000.0f, 0.0f}},
        {{300.0f, 999.0f, -5.0f}, {300.0f, 999.0f, -5.0f}},
    };
    for (const auto& c : cases) {
        camera->m_target = c.m_target;
        camera->Update();
        EXPECT_EQ(camera->m_target.m_x, c.m_stored.m_x);
        EXPECT_EQ(camera->m_target.m_y, c.m_stored.m_y);
        EXPECT_EQ(camera->m_target.m_z, c.m_stored.m_z);
    }
}

// Put onto its target at once, clamped as a followed target is; from there it
// eases a seventh of the way an update, as from anywhere else.
TEST_F(GameCameraTest, LookAtTargetStartsWhereItLooksAndEasesOnFromThere) {
    struct {
        Vector3 m_target;
        // Serves as both the expected look-at point and the clamped target, since LookAtTarget
        // makes the two equal.
        Vector3 m_look_at;
    } const cases[] = {
        {{-600.0f, 0.0f, 0.0f}, {-600.0f, 0.0f, 0.0f}},
        {{2000.0f, 1500.0f, 30.0f}, {1100.0f, 1000.0f, 30.0f}},
        {{-1500.0f, -3000.0f, 0.0f}, {-1100.0f, -3000.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        const auto camera = MakeGameCamera();
        camera->m_target = c.m_target;
        camera->LookAtTarget();
        EXPECT_EQ(camera->m_look_at.m_x, c.m_look_at.m_x);
        EXPECT_EQ(camera->m_look_at.m_y, c.m_look_at.m_y);
        EXPECT_EQ(camera->m_look_at.m_z, c.m_look_at.m_z);
        EXPECT_EQ(camera->m_target.m_x, c.m_look_at.m_x) << "the clamped target is kept";
        EXPECT_EQ(camera->m_eye_position.m_x, c.m_look_at.m_x);
        EXPECT_EQ(camera->m_eye_position.m_z, c.m_look_at.m_z + 1250.0f);
        EXPECT_TRUE(SameBits(camera->GetViewMatrix(),
                             Orvin::Math::MakeLookAtMatrix(camera->m_eye_position, camera->m_look_at)));
        // Standing on its target, an update leaves it there.
        camera->Update();
        EXPECT_FLOAT_EQ(camera->m_look_at.m_x, c.m_look_at.m_x);
        EXPECT_FLOAT_EQ(camera->m_look_at.m_y, c.m_look_at.m_y);
    }
    const auto camera = MakeGameCamera();
    camera->m_target = Vector3(-600.0f, 0.0f, 0.0f);
    camera->LookAtTarget();
    camera->m_target = Vector3(100.0f, 0.0f, 0.0f);
    camera->Update();
    // The gap from -600 to 100 is 700, so one update moves 100 and ends at -500.
    EXPECT_FLOAT_EQ(camera->m_look_at.m_x, -500.0f);
}

TEST_F(GameCameraTest, ShakeFadesOverThirtyUpdatesWithTurningSigns) {
    const auto camera = MakeGameCamera();
    camera->MessageProcess("", Game::Object::NONE, "SHAKE");
    // The sizes match 50 * (n / 30)^2 cut to an int, with n falling from 30: n = 29 gives 46.7, so
    // 46, and n = 26 gives 37.6, so 37.
    const int sizes[] = {50, 46, 43, 40, 37};
    // x turns only on every second update, at the second and the fourth here. The sign of y
    // depends on the global, so below only its size and its turning are checked.
    const int x_signs[] = {1, -1, -1, 1, 1};
    int previous_y = 0;
    for (int i = 0; i < 5; ++i) {
        camera->Update();
        EXPECT_EQ(camera->m_shake_offset_x, sizes[i] * x_signs[i]) << i;
        EXPECT_EQ(std::abs(camera->m_shake_offset_y), sizes[i]) << i;
        // previous_y is still 0 in the first round, and a product of 0 would fail the check.
        if (i > 0) {
            EXPECT_LT(camera->m_shake_offset_y * previous_y, 0) << "y turns every update";
        }
        previous_y = camera->m_shake_offset_y;
    }
    // While shaking, the view moves eye and look-at point by the offsets.
    const Vector3 shake(static_cast<float>(camera->m_shake_offset_x), static_cast<float>(camera->m_shake_offset_y),
                        0.0f);
    // The stored eye and look-at point stay unshaken; the offsets are added only for the matrix.
    // Both points shift alike, so the direction of view does not change.
    EXPECT_TRUE(SameBits(camera->GetViewMatrix(),
                         Orvin::Math::MakeLookAtMatrix(camera->m_eye_position + shake, camera->m_look_at + shake)));
    // Five updates are done, so 25 more make the thirty that bring the counter to 0.
    for (int i = 5; i < 30; ++i) camera->Update();
    EXPECT_EQ(camera->m_shake_frames, 0);
    camera->Update();
    EXPECT_EQ(camera->m_shake_offset_x, 0);
    EXPECT_EQ(camera->m_shake_offset_y, 0);

    // A second shake starts at full strength; y carries on from the sign it left.
    const int last_sign = Game::Object::g_camera_shake_sign;
    camera->MessageProcess("", Game::Object::NONE, "SHAKE");
    camera->Update();
    EXPECT_EQ(camera->m_shake_offset_x, 50);
    // The sign turns before it is used: one left at 1 gives y = -50 first, one left at -1 gives
    // 50.
    EXPECT_EQ(camera->m_shake_offset_y, -50 * last_sign);
}

TEST_F(GameCameraTest, OnlyTheExactShakeTextShakes) {
    const auto camera = MakeGameCamera();
    // Covers wrong case, a trailing space, a text cut short, one too long and an empty one, so
    // neither a prefix match nor a match without case would pass.
    for (const char* text : {"shake", "SHAKE ", "SHAK", "SHAKES", ""}) {
        camera->MessageProcess("Camera", Game::Object::PLAYER, text);
        EXPECT_EQ(camera->m_shake_frames, 0) << '"' << text << '"';
    }
}

}  // namespace
