#pragma once

#include <cstdint>

#include "engine/math/Vector.h"
#include "engine/memory/Allocator.h"
#include "engine/spritestudio/DrawRequest.h"
#include "engine/spritestudio/SSData.h"
#include "engine/utility/SharedPtr.h"

namespace Orvin::SpriteStudio {

class C_AnimationDrawer;

// One part's four world corners.
struct S_PartQuadrangle {
    Math::S_Vector3<float> m_upper_left;
    Math::S_Vector3<float> m_upper_right;
    Math::S_Vector3<float> m_lower_left;
    Math::S_Vector3<float> m_lower_right;
};

struct S_CollisionQuad {
    String m_part_name;
    S_PartQuadrangle m_quadrangle;
};

// The collision quadrangles of one frame by kind 1, 2 and 3, at most eight each.
struct S_CollisionData {
    static constexpr int kKindCount = 3;
    static constexpr std::uint32_t kMaxEntries = 8;

    std::uint32_t m_counts[kKindCount] = {0, 0, 0};
    S_CollisionQuad m_entries[kKindCount][kMaxEntries];
};

class IC_AnimationPlayer {
public:
    struct S_PartTransformData {
        Math::S_Vector3<float> m_position;
        Math::S_Vector3<float> m_rotation;  // degrees
        Math::S_Vector2<float> m_scale;
    };

    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual void SetLoop(bool is_loop) = 0;
    virtual void SetLoopStartFrame(std::uint32_t frame) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsPlaying() const = 0;
    virtual bool IsLoop() const = 0;
    virtual bool IsShowing() const = 0;
    virtual std::uint32_t GetCurrentFrame() const = 0;
    virtual int GetFrameCount() const = 0;
    virtual void SetDrawer(C_AnimationDrawer* drawer) = 0;
    virtual void SetCurrentFrame(std::uint32_t frame) = 0;
    virtual void SetSSDataChunk(const Utility::C_SharedPtr<S_SSDataChunk>& data) = 0;
    virtual void SetAnimationFile(const char* name) = 0;
    virtual void SetAnimation(const char* name) = 0;
    virtual void SetReverseDrawingX(bool reverse) = 0;
    virtual void SetReverseDrawingY(bool reverse) = 0;
    virtual S_PartTransformData& GetPartTransformData(S_PartTransformData& out, const char* part_name,
                                                      std::uint32_t frame) = 0;
    virtual S_PartTransformData& GetPartTransformData(S_PartTransformData& out, const char* part_name) = 0;
    virtual void GetCollisionData(std::uint32_t frame, S_CollisionData& out) = 0;
    virtual void GetCollisionData(S_CollisionData& out) = 0;
    virtual S_PartQuadrangle& GetQuadrangleOfCollisionData(S_PartQuadrangle& out, const char* part_name,
                                                           std::uint32_t frame) = 0;
    virtual S_PartQuadrangle& GetQuadrangleOfCollisionData(S_PartQuadrangle& out, const char* part_name) = 0;
    virtual void SetFps(std::uint32_t fps) = 0;
    virtual void SetSpeed(std::uint32_t numerator, std::uint32_t denominator) = 0;

protected:
    // Never destroyed through the interface: owners hold players by value.
    ~IC_AnimationPlayer() = default;
};

// Plays one animation of loaded data for one object. Reads only baked states.
class C_AnimationPlayer : public IC_AnimationPlayer {
public:
    explicit C_AnimationPlayer(C_AnimationDrawer* drawer = nullptr);
    ~C_AnimationPlayer();
    C_AnimationPlayer(const C_AnimationPlayer&) = default;
    C_AnimationPlayer& operator=(const C_AnimationPlayer&) = default;

    void Play() override;
    void Pause() override;
    void Stop() override;
    void SetLoop(bool is_loop) override;
    void SetLoopStartFrame(std::uint32_t frame) override;
    void Show() override;
    void Hide() override;
    bool IsPlaying() const override;
    bool IsLoop() const override;
    bool IsShowing() const override;
    std::uint32_t GetCurrentFrame() const override;
    int GetFrameCount() const override;
    void SetDrawer(C_AnimationDrawer* drawer) override;
    void SetCurrentFrame(std::uint32_t frame) override;
    void SetSSDataChunk(const Utility::C_SharedPtr<S_SSDataChunk>& data) override;
    void SetAnimationFile(const char* name) override;
    void SetAnimation(const char* name) override;
    void SetReverseDrawingX(bool reverse) override;
    void SetReverseDrawingY(bool reverse) override;
    S_PartTransformData& GetPartTransformData(S_PartTransformData& out, const char* part_name,
                                              std::uint32_t frame) override;
    S_PartTransformData& GetPartTransformData(S_PartTransformData& out, const char* part_name) override;
    void GetCollisionData(std::uint32_t frame, S_CollisionData& out) override;
    void GetCollisionData(S_CollisionData& out) override;
    S_PartQuadrangle& GetQuadrangleOfCollisionData(S_PartQuadrangle& out, const char* part_name,
                                                   std::uint32_t frame) override;
    S_PartQuadrangle& GetQuadrangleOfCollisionData(S_PartQuadrangle& out, const char* part_name) override;
    void SetFps(std::uint32_t fps) override;
    void SetSpeed(std::uint32_t numerator, std::uint32_t denominator) override;

    // The current animation's frames per second, sign-extended; 0 without data.
    int GetAnimationFps() const;

    // Advances one update; the owner passes the current animation's frame count
    // and fps and calls it only while the player plays.
    void Update(int frame_count, int animation_fps);
    // Queues this frame's draw request with the drawer when showing.
    void Draw();
    // The world corners of one baked state for this player's placement.
    void CalculateQuadrangle(const S_PartState& state, S_PartQuadrangle& out) const;

    Utility::C_SharedPtr<S_SSDataChunk> m_ss_data;
    std::uint32_t m_current_frame = 0;
    bool m_is_playing = true;
    bool m_is_loop = false;
    bool m_is_showing = true;
    bool m_reverse_x = false;
    bool m_reverse_y = false;
    std::uint32_t m_pack_index = 0;
    std::uint32_t m_animation_index = 0;
    Math::S_Vector3<float> m_position;
    Math::S_Vector2<float> m_scale{1.0f, 1.0f};
    std::uint32_t m_loop_start_frame = 0;
    C_AnimationDrawer* m_drawer = nullptr;
    std::uint32_t m_fps = 60;
    std::uint32_t m_speed_numerator = 1;
    std::uint32_t m_speed_denominator = 1;
    std::uint32_t m_tick = 0;
    bool m_is_ended = false;

private:
    // The one way to the current pack and animation: null without data or when
    // an index is out of range.
    const S_AnimePackData* CurrentPack() const;
    const S_AnimationData* CurrentAnimation() const;
    // The frame shown at a tick; false when a zero rate would divide.
    bool FrameOfTick(std::uint32_t tick, std::uint32_t animation_fps, std::uint32_t& frame) const;
    float MirrorX() const { return m_reverse_x ? -1.0f : 1.0f; }
    float MirrorY() const { return m_reverse_y ? -1.0f : 1.0f; }
};

}  // namespace Orvin::SpriteStudio
