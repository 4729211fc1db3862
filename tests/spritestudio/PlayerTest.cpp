/*
 * Checks the animation player without drawing anything: how update ticks become frames, how play,
 * pause, stop, end and loop change that state, how names select a pack and animation, and how
 * parts, collision areas and draw requests are derived from the selection. The timing tests pass
 * frame count and fps straight to Update and need no data. The other tests mostly edit a
 * description, turn it into a chunk with Read and give it to the player with SetSSDataChunk. Draw
 * results are judged by the requests left in the drawer's queue.
 */
#include <vector>

#include "SpriteStudioFixture.h"
#include "engine/spritestudio/AnimationDrawer.h"
#include "engine/spritestudio/AnimationPlayer.h"

using namespace SpriteStudioTest;
using Orvin::SpriteStudio::C_AnimationDrawer;
using Orvin::SpriteStudio::C_AnimationPlayer;
using Orvin::SpriteStudio::S_CollisionData;
using Orvin::SpriteStudio::S_PartQuadrangle;
using PartTransform = Orvin::SpriteStudio::IC_AnimationPlayer::S_PartTransformData;

namespace {

// Run stops early once the player pauses or ends, so the length of its result is itself a check on
// when playback stopped. Its defaults of 10 frames at 30 fps are passed straight to Update, which
// is why a player without a chunk can be timed.
class AnimationPlayerTest : public PoolFixture {
protected:
    // Frames shown by count updates, stepping as the owner does: only while playing.
    static std::vector<unsigned> Run(C_AnimationPlayer& player, int count, int frames = 10, int fps = 30) {
        std::vector<unsigned> shown;
        for (int i = 0; i < count && player.IsPlaying(); ++i) {
            player.Update(frames, fps);
            shown.push_back(player.GetCurrentFrame());
        }
        return shown;
    }
};

// The expected frames follow tick * animation fps * numerator / (60 * denominator), rounded down,
// using the tick from before the update counts it; 60 is the player's default rate. At 24 fps,
// tick 2 gives 0.8, so frame 0, tick 3 gives 1.2, so frame 1, and tick 25 would give frame 10, so
// the animation ends after 25 updates.
TEST_F(AnimationPlayerTest, TimingTable) {
    struct Case {
        const char* what;
        std::uint32_t numerator, denominator;
        int fps;
        std::vector<unsigned> frames;
    } cases[] = {
        {"10 at 30", 1, 1, 30, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9}},
        {"speed 2/1", 2, 1, 30, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"speed 1/2", 1, 2, 30, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4,
                                 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7, 8, 8, 8, 8, 9, 9, 9, 9}},
        {"24 fps", 1, 1, 24, {0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4, 5, 5, 6, 6, 6, 7, 7,
                              8, 8, 8, 9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        C_AnimationPlayer player;
        player.SetSpeed(c.numerator, c.denominator);
        // The limit of 100 exceeds the longest row, 40 updates at half speed, so each run finishes
        // by reaching its end and not by running out of updates.
        EXPECT_EQ(Run(player, 100, 10, c.fps), c.frames);
        // The last update leaves the last frame and ends the animation.
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_TRUE(player.m_is_ended);
        // An update after the end must not move the frame past 9.
        player.Update(10, c.fps);
        EXPECT_EQ(player.GetCurrentFrame(), 9u);
    }
}

TEST_F(AnimationPlayerTest, LoopRestartsAtTheLoopFrame) {
    C_AnimationPlayer player;
    player.SetLoop(true);
    player.SetLoopStartFrame(2);
    // Update 19, counting from 0, shows frame 9 and raises the tick to 20, which is frame 10 and
    // past the end. The loop therefore sets the tick to that of frame 2, 2 * 60 / 30 = 4, and the
    // next two updates show ticks 4 and 5, both frame 2.
    const std::vector<unsigned> shown = Run(player, 22);
    EXPECT_EQ(shown[19], 9u);
    EXPECT_EQ(player.m_tick, 6u);  // set to 4 by update 19, then two more updates
    EXPECT_EQ(shown[20], 2u);
    EXPECT_EQ(shown[21], 2u);
    EXPECT_TRUE(player.IsPlaying());
}

TEST_F(AnimationPlayerTest, PlayPauseStopAndTheEndedState) {
    C_AnimationPlayer player;
    // Seven updates leave the tick at 7, so the first update after resuming shows 7 * 30 / 60 = 3,
    // rounded down.
    Run(player, 7);
    player.Pause();
    EXPECT_FALSE(player.IsPlaying());
    player.Play();  // resumes at the same tick
    EXPECT_EQ(Run(player, 1), std::vector<unsigned>{3});

    Run(player, 100);
    ASSERT_TRUE(player.m_is_ended);
    EXPECT_EQ(player.m_tick, 20u);
    // The tick also stays at 20 here, which decides what the next Play shows.
    player.SetLoop(true);  // clears the end but stays paused, frame kept
    EXPECT_FALSE(player.m_is_ended);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.GetCurrentFrame(), 9u);
    player.SetLoopStartFrame(2);
    // Because SetLoop cleared the end, Play resumes at tick 20 and does not restart. That tick is
    // shown as frame 10 before the loop check moves it back to the loop frame.
    player.Play();
    // One past the last frame, then the loop frame.
    EXPECT_EQ(Run(player, 2), (std::vector<unsigned>{10, 2}));

    player.SetLoop(false);
    Run(player, 100);
    ASSERT_TRUE(player.m_is_ended);
    player.Play();  // an ended player restarts at frame 0
    EXPECT_EQ(player.GetCurrentFrame(), 0u);
    EXPECT_EQ(player.m_tick, 0u);
    EXPECT_TRUE(player.IsPlaying());

    Run(player, 5);
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.GetCurrentFrame(), 0u);
    EXPECT_EQ(player.m_tick, 0u);
}

// Each row sets one factor of the frame calculation to zero. The player must then hold its frame,
// without dividing by zero in either direction between ticks and frames.
TEST_F(AnimationPlayerTest, ZeroRatesNeverDivideAndKeepTheFrame) {
    struct Case {
        const char* what;
        std::uint32_t fps, numerator, denominator;
        int animation_fps;
    } cases[] = {
        {"player fps 0", 0, 1, 1, 30},
        {"numerator 0", 60, 0, 1, 30},
        {"denominator 0", 60, 1, 0, 30},
        {"animation fps 0", 60, 1, 1, 0},
    };
    ChunkHandle chunk = Read(SimpleDesc(1, 10, 0));
    ASSERT_TRUE(chunk);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        C_AnimationPlayer player;
        player.SetSSDataChunk(chunk);  // the file's fps is 0
        // Turning a frame into a tick divides by the file's fps, so with 0 the frame is stored and
        // the tick stays 0.
        player.SetCurrentFrame(3);
        EXPECT_EQ(player.m_tick, 0u);
        player.SetFps(c.fps);
        player.SetSpeed(c.numerator, c.denominator);
        player.SetLoop(true);
        Run(player, 30, 0, c.animation_fps);  // frame count 0 too: the loop branch would divide
        EXPECT_EQ(player.GetCurrentFrame(), 3u);
    }
}

// Two packs: "pack" with animations "anim" (10 frames) and "other" (4 frames);
// "second" with one animation of 2 frames.
SS::S_SSDataDesc TwoPackDesc() {
    SS::S_SSDataDesc desc = SimpleDesc(1, 10);
    // This is a copy, so renaming it and changing its frames leaves the first animation as it was.
    SS::S_AnimationDesc other = Anim(desc);
    other.m_name = "other";
    other.m_frames = SS::PlainFrames(4, 1);
    desc.m_packs[0].m_animations.push_back(other);
    desc.m_packs.push_back(SimpleDesc(1, 2).m_packs[0]);
    desc.m_packs[1].m_name = "second";
    return desc;
}

TEST_F(AnimationPlayerTest, SelectionByName) {
    ChunkHandle chunk = Read(TwoPackDesc());
    ASSERT_TRUE(chunk);
    C_AnimationPlayer player;
    player.SetSSDataChunk(chunk);
    EXPECT_EQ(player.GetFrameCount(), 10);

    // Frame 5 of a 30 fps animation is tick 5 * 60 / 30 = 10, so the next update shows frame 5
    // again and playback continues from there.
    player.SetCurrentFrame(5);
    EXPECT_EQ(player.m_tick, 10u);
    EXPECT_EQ(Run(player, 1), std::vector<unsigned>{5});

    player.SetAnimationFile("pack");  // the current pack: nothing resets
    EXPECT_EQ(player.GetCurrentFrame(), 5u);
    player.SetAnimation("other");
    EXPECT_EQ(player.GetFrameCount(), 4);
    EXPECT_EQ(player.GetCurrentFrame(), 0u);
    player.SetAnimation("nothing");  // an unmatched name keeps the selection
    EXPECT_EQ(player.m_animation_index, 1u);
    player.SetAnimationFile("nothing");
    EXPECT_EQ(player.m_pack_index, 0u);

    // A frame other than 0 makes the reset by the pack change visible.
    player.SetCurrentFrame(3);
    // The other pack resets the frame and keeps animation index 1, which it lacks.
    player.SetAnimationFile("second");
    EXPECT_EQ(player.m_pack_index, 1u);
    EXPECT_EQ(player.m_animation_index, 1u);
    EXPECT_EQ(player.GetCurrentFrame(), 0u);
    EXPECT_EQ(player.GetFrameCount(), 0);
    C_AnimationDrawer queue;
    player.SetDrawer(&queue);
    player.Draw();
    EXPECT_TRUE(queue.m_requests.empty());
    // The name is looked up in the current pack, so this finds the animation of "second" and gives
    // the player a valid index again.
    player.SetAnimation("anim");
    EXPECT_EQ(player.GetFrameCount(), 2);
    player.Draw();
    EXPECT_EQ(queue.m_requests.size(), 1u);
}

TEST_F(AnimationPlayerTest, WithoutDataNothingIsReadOrQueued) {
    C_AnimationDrawer queue;
    C_AnimationPlayer player(&queue);
    player.Draw();
    EXPECT_TRUE(queue.m_requests.empty());
    EXPECT_EQ(player.GetFrameCount(), 0);
    // With no data there is no fps to convert with, so the frame is kept as given and the tick
    // stays 0.
    player.SetCurrentFrame(7);
    EXPECT_EQ(player.GetCurrentFrame(), 7u);
    EXPECT_EQ(player.m_tick, 0u);
    player.SetAnimationFile("pack");
    player.SetAnimation("anim");
    PartTransform t;
    // The outputs are filled with other values first, to show that the getters clear them when
    // there is no data and do not leave them as they were.
    t.m_scale = {5, 5};
    player.GetPartTransformData(t, "part0");
    EXPECT_EQ(t.m_scale.m_x, 0.0f);
    S_CollisionData collision;
    collision.m_counts[0] = 4;
    player.GetCollisionData(collision);
    EXPECT_EQ(collision.m_counts[0], 0u);
    S_PartQuadrangle quad;
    quad.m_upper_left = {1, 1, 1};
    player.GetQuadrangleOfCollisionData(quad, "part0");
    EXPECT_EQ(quad.m_upper_left.m_x, 0.0f);

    // An empty handle clears the data again.
    player.SetSSDataChunk(Read(SimpleDesc()));
    player.SetSSDataChunk(ChunkHandle());
    player.Draw();
    EXPECT_TRUE(queue.m_requests.empty());
}

TEST_F(AnimationPlayerTest, DrawQueuesOneRequestWhileShowing) {
    ChunkHandle chunk = Read(SimpleDesc(1, 10));
    ASSERT_TRUE(chunk);
    C_AnimationDrawer queue;
    C_AnimationPlayer player(&queue);
    player.SetSSDataChunk(chunk);
    player.SetCurrentFrame(4);
    player.SetReverseDrawingX(true);
    player.Draw();
    ASSERT_EQ(queue.m_requests.size(), 1u);
    const auto& request = queue.m_requests.front();
    EXPECT_EQ(request.m_parts, &chunk->m_anime_packs[0].m_animations[0].m_parts);
    EXPECT_EQ(request.m_ss_data, chunk.Get());
    EXPECT_EQ(request.m_frame, 4u);
    // The request points at the player's own position and scale, so the player has to live for as
    // long as the request is used. The frame and mirror flags are held as values.
    EXPECT_EQ(request.m_position, &player.m_position);
    EXPECT_EQ(request.m_scale, &player.m_scale);
    EXPECT_TRUE(request.m_reverse_x);
    EXPECT_FALSE(request.m_reverse_y);
    player.Hide();
    player.Draw();
    EXPECT_EQ(queue.m_requests.size(), 1u);
    player.Show();
    player.SetDrawer(nullptr);
    player.Draw();
    EXPECT_EQ(queue.m_requests.size(), 1u);
}

// File positions are in tenths of a unit. Part 1 has x 100, so 10, times the player's scale 2,
// plus 1000, gives 1020; mirroring in x subtracts the 20 and gives 980. Depth is added unscaled, 2
// + 3 = 5. One mirror negates the rotation, and two cancel out.
TEST_F(AnimationPlayerTest, PartTransformFollowsPlacementAndMirrors) {
    SS::S_SSDataDesc desc = SimpleDesc(3, 2);
    desc.m_packs[0].m_parts[2].m_name = "part1";  // a duplicate name: the smaller key wins
    SS::S_InitialDesc init;
    init.m_position[0] = 100;
    init.m_position[1] = 50;
    init.m_position[2] = 20;
    init.m_rotation[2] = 30.0f;
    init.m_scale[0] = 2.0f;
    SS::S_InitialDesc other;
    // If the larger key were chosen, this offset would give x = 1000 + 99.9 * 2 = 1199.8, far from
    // the expected values.
    other.m_position[0] = 999;
    Anim(desc).m_initial = {SS::S_InitialDesc(), init, other};
    ChunkHandle chunk = Read(desc);
    ASSERT_TRUE(chunk);
    C_AnimationPlayer player;
    player.SetSSDataChunk(chunk);
    player.m_position = {1000, 2000, 3};
    player.m_scale = {2, 3};

    struct Case {
        bool rx, ry;
        float x, y, rotation;
    } cases[] = {
        {false, false, 1020, 2015, 30},
        {true, false, 980, 2015, -30},
        {false, true, 1020, 1985, -30},
        {true, true, 980, 1985, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rx << c.ry);
        player.SetReverseDrawingX(c.rx);
        player.SetReverseDrawingY(c.ry);
        PartTransform t;
        player.GetPartTransformData(t, "part1");
        EXPECT_FLOAT_EQ(t.m_position.m_x, c.x);
        EXPECT_FLOAT_EQ(t.m_position.m_y, c.y);
        EXPECT_FLOAT_EQ(t.m_position.m_z, 5.0f);
        EXPECT_FLOAT_EQ(t.m_rotation.m_z, c.rotation);
        EXPECT_FLOAT_EQ(t.m_scale.m_x, 4.0f);  // no mirror sign on the scale
        EXPECT_FLOAT_EQ(t.m_scale.m_y, 3.0f);
    }
    PartTransform t;
    player.GetPartTransformData(t, "nobody");
    EXPECT_EQ(t.m_position.m_x, 0.0f);
    EXPECT_EQ(t.m_scale.m_x, 0.0f);
    player.GetPartTransformData(t, "part1", 2);  // past the last frame
    EXPECT_EQ(t.m_position.m_x, 0.0f);
    EXPECT_EQ(t.m_scale.m_y, 0.0f);
}

// Parts 0 .. count-1, all bounds parts, with the user data given per part in frame 0.
SS::S_SSDataDesc CollisionDesc(const std::vector<SS::S_UserEntryDesc>& user, int count) {
    SS::S_SSDataDesc desc = SimpleDesc(count, 1);
    // A part without bounds is left out of the collision data, so bounds are switched on for every
    // part here and a test turns them off where it needs to.
    for (auto& part : desc.m_packs[0].m_parts) part.m_bounds_type = 1;
    Anim(desc).m_user_data = {user};
    return desc;
}

SS::S_UserEntryDesc Kind(int part, int kind) {
    SS::S_UserEntryDesc u;
    u.m_part = static_cast<std::int16_t>(part);
    u.m_integer = kind;
    return u;
}

// Kind k fills list k - 1, in part order, up to eight entries. Parts 8 and 9 are dropped for lack
// of room, and parts 12, 13 and 14 each fail a different condition, which leaves part 10 alone in
// the second list.
TEST_F(AnimationPlayerTest, CollisionDataByKindAtMostEight) {
    std::vector<SS::S_UserEntryDesc> user;
    for (int i = 0; i < 10; ++i) user.push_back(Kind(i, 1));  // ten of kind 1
    user.push_back(Kind(10, 2));
    user.push_back(Kind(11, 3));
    user.push_back(Kind(12, 4));  // no such kind
    SS::S_UserEntryDesc both = Kind(13, 2);
    both.m_rect = std::array<std::int32_t, 4>{0, 0, 1, 1};  // flags 3: not a collision part
    user.push_back(both);
    user.push_back(Kind(14, 2));
    SS::S_SSDataDesc desc = CollisionDesc(user, 15);
    desc.m_packs[0].m_parts[14].m_bounds_type = 0;  // no bounds: not a collision part
    ChunkHandle chunk = Read(desc);
    ASSERT_TRUE(chunk);
    C_AnimationPlayer player;
    player.SetSSDataChunk(chunk);
    S_CollisionData data;
    // Entries past a list's count are not cleared, so a caller reusing the structure must read
    // only as many as the count says.
    data.m_entries[2][1].m_part_name = "left alone";
    player.GetCollisionData(data);
    EXPECT_EQ(data.m_counts[0], 8u);
    EXPECT_EQ(data.m_counts[1], 1u);
    EXPECT_EQ(data.m_counts[2], 1u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(data.m_entries[0][i].m_part_name, ("part" + std::to_string(i)).c_str());
    EXPECT_EQ(data.m_entries[1][0].m_part_name, "part10");
    EXPECT_EQ(data.m_entries[2][0].m_part_name, "part11");
    EXPECT_EQ(data.m_entries[2][1].m_part_name, "left alone");  // beyond the count
    // A 100 x 50 cell centred at the origin.
    EXPECT_FLOAT_EQ(data.m_entries[0][0].m_quadrangle.m_upper_left.m_x, -50.0f);
    EXPECT_FLOAT_EQ(data.m_entries[0][0].m_quadrangle.m_lower_right.m_y, -25.0f);

    player.GetCollisionData(1, data);  // past the last frame: nothing
    EXPECT_EQ(data.m_counts[0], 0u);
    EXPECT_EQ(data.m_counts[1], 0u);
}

TEST_F(AnimationPlayerTest, QuadrangleOfCollisionDataTakesTheLargestKey) {
    SS::S_SSDataDesc desc = CollisionDesc({Kind(0, 1), Kind(1, 7)}, 2);
    desc.m_packs[0].m_parts[1].m_name = "part0";
    SS::S_InitialDesc moved;
    moved.m_position[0] = 100;  // 10 to the right
    Anim(desc).m_initial = {SS::S_InitialDesc(), moved};
    ChunkHandle chunk = Read(desc);
    ASSERT_TRUE(chunk);
    C_AnimationPlayer player;
    player.SetSSDataChunk(chunk);
    player.m_position = {5, 0, 0};
    S_PartQuadrangle quad;
    player.GetQuadrangleOfCollisionData(quad, "part0");
    // The cell's left edge -50, plus the part's offset 10, plus the player's x 5, gives -35. Kind
    // 7 would not appear in the collision lists, but the lookup by name ignores the kind.
    EXPECT_FLOAT_EQ(quad.m_upper_left.m_x, -35.0f);  // key 1, whatever its kind
    EXPECT_FLOAT_EQ(quad.m_upper_right.m_x, 65.0f);
    EXPECT_FLOAT_EQ(quad.m_upper_left.m_y, 25.0f);
    PartTransform t;
    player.GetPartTransformData(t, "part0");  // the smaller key
    EXPECT_FLOAT_EQ(t.m_position.m_x, 5.0f);

    player.SetReverseDrawingX(true);
    player.GetQuadrangleOfCollisionData(quad, "part0");
    // Mirrored about the player: corner 0 is now the right-hand one.
    EXPECT_FLOAT_EQ(quad.m_upper_left.m_x, 45.0f);
    EXPECT_FLOAT_EQ(quad.m_upper_right.m_x, -55.0f);
    // The description has a single frame, so frame 1 is past the end and the quadrangle is
    // cleared.
    player.GetQuadrangleOfCollisionData(quad, "part0", 1);
    EXPECT_EQ(quad.m_upper_left.m_x, 0.0f);
}

}  // namespace
