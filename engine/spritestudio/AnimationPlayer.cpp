/*
 * Plays one baked animation: Update converts a running tick count into a frame number, and Draw
 * queues that frame with the drawer. The transform and collision queries read the same baked
 * states and apply the player's position, scale and mirroring on the CPU. All of them reach the
 * data through CurrentAnimation, which answers null for missing data or a bad index. The tick is
 * what drives playback and the frame is derived from it, so code that moves the frame must move
 * the tick as well.
 */
#include "engine/spritestudio/AnimationPlayer.h"

#include <cstring>

#include "engine/math/Matrix.h"
#include "engine/spritestudio/AnimationDrawer.h"
#include "engine/spritestudio/PartGeometry.h"

namespace Orvin::SpriteStudio {

namespace {

// Lua passes nil strings as empty ones; a null name is treated the same.
bool NameEquals(const String& name, const char* wanted) {
    const char* text = wanted != nullptr ? wanted : "";
    const std::size_t length = std::strlen(text);
    // The lengths are compared first, so memcmp stays within both texts; the match is exact,
    // including case.
    return name.size() == length && std::memcmp(name.data(), text, length) == 0;
}

const S_PartState* StateOfFrame(const S_PartData& part, std::uint32_t frame) {
    return frame < part.m_states.size() ? &part.m_states[frame] : nullptr;
}

// A bounds part whose frame gave an integer and no other user value.
const S_PartState* CollisionStateOfFrame(const S_PartData& part, std::uint32_t frame) {
    if (part.m_bounds_type == 0) return nullptr;
    const S_PartState* state = StateOfFrame(part, frame);
    return state != nullptr && state->m_user_flags == 1 ? state : nullptr;
}

}  // namespace

C_AnimationPlayer::C_AnimationPlayer(C_AnimationDrawer* drawer) : m_drawer(drawer) {}

C_AnimationPlayer::~C_AnimationPlayer() = default;

const S_AnimePackData* C_AnimationPlayer::CurrentPack() const {
    // The indices outlive a change of data, so they are checked at each access rather than when
    // they are set.
    if (!m_ss_data || m_pack_index >= m_ss_data->m_anime_packs.size()) return nullptr;
    return &m_ss_data->m_anime_packs[m_pack_index];
}

const S_AnimationData* C_AnimationPlayer::CurrentAnimation() const {
    const S_AnimePackData* pack = CurrentPack();
    if (pack == nullptr || m_animation_index >= pack->m_animations.size()) return nullptr;
    return &pack->m_animations[m_animation_index];
}

void C_AnimationPlayer::Play() {
    m_is_playing = true;
    // Only a finished animation starts over; a paused one goes on from its tick.
    if (m_is_ended) {
        m_tick = 0;
        m_current_frame = 0;
        m_is_ended = false;
    }
}

// Update does not look at this flag; it is the owner who must stop calling it.
void C_AnimationPlayer::Pause() { m_is_playing = false; }

void C_AnimationPlayer::Stop() {
    m_is_playing = false;
    // Update returns at once while this is set, so a stopped player must not keep it.
    m_is_ended = false;
    m_tick = 0;
    m_current_frame = 0;
}

void C_AnimationPlayer::SetLoop(bool is_loop) {
    m_is_loop = is_loop;
    if (is_loop) m_is_ended = false;
}

// Read only when a looping animation wraps in Update; the current frame does not change.
void C_AnimationPlayer::SetLoopStartFrame(std::uint32_t frame) { m_loop_start_frame = frame; }
void C_AnimationPlayer::Show() { m_is_showing = true; }
void C_AnimationPlayer::Hide() { m_is_showing = false; }
bool C_AnimationPlayer::IsPlaying() const { return m_is_playing; }
bool C_AnimationPlayer::IsLoop() const { return m_is_loop; }
bool C_AnimationPlayer::IsShowing() const { return m_is_showing; }
std::uint32_t C_AnimationPlayer::GetCurrentFrame() const { return m_current_frame; }

int C_AnimationPlayer::GetFrameCount() const {
    const S_AnimationData* animation = CurrentAnimation();
    return animation != nullptr ? animation->m_frame_count : 0;
}

int C_AnimationPlayer::GetAnimationFps() const {
    const S_AnimationData* animation = CurrentAnimation();
    return animation != nullptr ? animation->m_fps : 0;
}

void C_AnimationPlayer::SetDrawer(C_AnimationDrawer* drawer) { m_drawer = drawer; }

// Shows the frame at once and computes the tick from which Update goes on, the reverse of
// FrameOfTick. Example: at 60 updates per second, speed 1/1 and a 30 fps animation, frame 10 gives
// 1 * 60 * 10 / 1 / 30 = tick 20, and FrameOfTick turns 20 * 30 / 60 back into 10. The frame is
// not checked against the frame count.
void C_AnimationPlayer::SetCurrentFrame(std::uint32_t frame) {
    m_current_frame = frame;
    // Cleared before the early returns: without an animation or with a zero rate, playback goes on
    // from tick 0.
    m_tick = 0;
    const S_AnimationData* animation = CurrentAnimation();
    if (animation == nullptr) return;
    // Sign-extended, as the owner passes it to Update.
    const std::uint32_t animation_fps = static_cast<std::uint32_t>(static_cast<int>(animation->m_fps));
    if (m_speed_numerator == 0 || animation_fps == 0) return;
    m_tick = ((m_speed_denominator * m_fps * frame) / m_speed_numerator) / animation_fps;
}

void C_AnimationPlayer::SetSSDataChunk(const Utility::C_SharedPtr<S_SSDataChunk>& data) {
    // Pack and animation index are kept, so the same positions are used in the new data. If it has
    // fewer entries, CurrentAnimation gives null until others are chosen.
    m_ss_data = data;
    SetCurrentFrame(0);
}

void C_AnimationPlayer::SetAnimationFile(const char* name) {
    if (!m_ss_data) return;
    const Vector<S_AnimePackData>& packs = m_ss_data->m_anime_packs;
    for (std::size_t i = 0; i < packs.size(); ++i) {
        if (!NameEquals(packs[i].m_name, name)) continue;
        // Naming the current pack again does not restart playback, so callers may repeat the call.
        // An unknown name changes nothing.
        if (i != m_pack_index) {
            // The animation index stays and now selects within the new pack.
            m_pack_index = static_cast<std::uint32_t>(i);
            SetCurrentFrame(0);
        }
        return;
    }
}

void C_AnimationPlayer::SetAnimation(const char* name) {
    // Only the current pack is searched, so SetAnimationFile has to come first when both change.
    const S_AnimePackData* pack = CurrentPack();
    if (pack == nullptr) return;
    for (std::size_t i = 0; i < pack->m_animations.size(); ++i) {
        if (!NameEquals(pack->m_animations[i].m_name, name)) continue;
        if (i != m_animation_index) {
            m_animation_index = static_cast<std::uint32_t>(i);
            SetCurrentFrame(0);
        }
        return;
    }
}

void C_AnimationPlayer::SetReverseDrawingX(bool reverse) { m_reverse_x = reverse; }
void C_AnimationPlayer::SetReverseDrawingY(bool reverse) { m_reverse_y = reverse; }

IC_AnimationPlayer::S_PartTransformData& C_AnimationPlayer::GetPartTransformData(S_PartTransformData& out,
                                                                                  const char* part_name,
                                                                                  std::uint32_t frame) {
    out = S_PartTransformData();
    // This is the answer when the data, the part or its frame is missing.
    out.m_scale = Math::S_Vector2<float>(0.0f, 0.0f);
    const S_AnimationData* animation = CurrentAnimation();
    if (animation == nullptr) return out;
    for (const auto& entry : animation->m_parts) {
        if (!NameEquals(entry.second.m_name, part_name)) continue;
        const S_PartState* s = StateOfFrame(entry.second, frame);
        // The first part with the name decides, even when it lacks this frame; later parts of the
        // same name are not tried.
        if (s == nullptr) return out;
        const float rx = MirrorX();
        const float ry = MirrorY();
        // Example: a part at x = 10 with scale 2, mirrored, on a player at x = 100 lands at 10 * 2
        // * -1 + 100 = 80. Depth is only shifted, not scaled or mirrored.
        out.m_position = Math::S_Vector3<float>(s->m_position.m_x * m_scale.m_x * rx + m_position.m_x,
                                                s->m_position.m_y * m_scale.m_y * ry + m_position.m_y,
                                                s->m_position.m_z + m_position.m_z);
        // One mirror reverses the sense of rotation and two cancel out: 30 degrees becomes -30
        // with one flag and stays 30 with both. The scale below carries no mirror sign.
        out.m_rotation = s->m_rotation * rx * ry;
        out.m_scale = Math::S_Vector2<float>(s->m_scale.m_x * m_scale.m_x, s->m_scale.m_y * m_scale.m_y);
        return out;
    }
    return out;
}

IC_AnimationPlayer::S_PartTransformData& C_AnimationPlayer::GetPartTransformData(S_PartTransformData& out,
                                                                                  const char* part_name) {
    return GetPartTransformData(out, part_name, GetCurrentFrame());
}

void C_AnimationPlayer::GetCollisionData(std::uint32_t frame, S_CollisionData& out) {
    // Only the counts are reset. Entries past a count keep values from earlier calls, so readers
    // must go by the counts.
    for (std::uint32_t& count : out.m_counts) count = 0;
    const S_AnimationData* animation = CurrentAnimation();
    if (animation == nullptr) return;
    for (const auto& entry : animation->m_parts) {
        const S_PartState* s = CollisionStateOfFrame(entry.second, frame);
        if (s == nullptr) continue;
        const std::int32_t kind = s->m_user_integer;
        if (kind < 1 || kind > S_CollisionData::kKindCount) continue;
        std::uint32_t& count = out.m_counts[kind - 1];
        // Once a kind has eight quads, further parts of that kind are left out, in map order.
        if (count >= S_CollisionData::kMaxEntries) continue;
        // Kinds start at 1 and rows at 0: the fourth quad of kind 2 goes to m_entries[1][3].
        S_CollisionQuad& quad = out.m_entries[kind - 1][count];
        CalculateQuadrangle(*s, quad.m_quadrangle);
        quad.m_part_name = entry.second.m_name;
        ++count;
    }
}

void C_AnimationPlayer::GetCollisionData(S_CollisionData& out) { GetCollisionData(GetCurrentFrame(), out); }

S_PartQuadrangle& C_AnimationPlayer::GetQuadrangleOfCollisionData(S_PartQuadrangle& out, const char* part_name,
                                                                  std::uint32_t frame) {
    S_PartQuadrangle quadrangle;
    const S_AnimationData* animation = CurrentAnimation();
    if (animation != nullptr) {
        // The last matching part in key order wins.
        for (const auto& entry : animation->m_parts) {
            if (!NameEquals(entry.second.m_name, part_name)) continue;
            const S_PartState* s = CollisionStateOfFrame(entry.second, frame);
            // A later part of the same name without a collision state for this frame does not
            // erase an earlier result. With no match at all, the caller gets a default quadrangle.
            if (s != nullptr) CalculateQuadrangle(*s, quadrangle);
        }
    }
    out = quadrangle;
    return out;
}

S_PartQuadrangle& C_AnimationPlayer::GetQuadrangleOfCollisionData(S_PartQuadrangle& out, const char* part_name) {
    return GetQuadrangleOfCollisionData(out, part_name, GetCurrentFrame());
}

// The tick is not converted, so a new rate, like a new speed, reinterprets the time already
// played: with a 30 fps animation at speed 1/1, tick 60 means frame 30 at rate 60 but frame 60 at
// rate 30. SetCurrentFrame computes a matching tick.
void C_AnimationPlayer::SetFps(std::uint32_t fps) { m_fps = fps; }

void C_AnimationPlayer::SetSpeed(std::uint32_t numerator, std::uint32_t denominator) {
    m_speed_numerator = numerator;
    m_speed_denominator = denominator;
}

// Multiplying before dividing keeps the fractions of slow playback. Example: tick 90, speed 1/2,
// animation 30 fps, rate 60: 1 * 90 * 30 = 2700, / 60 = 45, / 2 = 22.
bool C_AnimationPlayer::FrameOfTick(std::uint32_t tick, std::uint32_t animation_fps, std::uint32_t& frame) const {
    if (m_fps == 0 || m_speed_denominator == 0) return false;
    // Unsigned 32-bit: the products wrap, each division truncates.
    frame = ((m_speed_numerator * tick * animation_fps) / m_fps) / m_speed_denominator;
    return true;
}

void C_AnimationPlayer::Update(int frame_count, int animation_fps) {
    if (m_is_ended) return;
    const std::uint32_t n = static_cast<std::uint32_t>(frame_count);
    const std::uint32_t a = static_cast<std::uint32_t>(animation_fps);
    // A zero rate would divide in one of the formulas: the frame stays.
    if (a == 0 || m_speed_numerator == 0) return;
    std::uint32_t frame = 0;
    if (!FrameOfTick(m_tick, a, frame)) return;
    // The frame of the present tick is shown first, and only then is the next tick tested against
    // the end. With 3 frames and equal rates, three updates show 0, 1 and 2; the third finds frame
    // 3 ahead and ends or wraps, with 2 still showing.
    m_current_frame = frame;
    ++m_tick;
    // The result can be ignored, since the same divisors passed the check above.
    FrameOfTick(m_tick, a, frame);
    if (frame < n) return;
    if (m_is_loop) {
        // Moves only the tick, so the last frame is still drawn for this update and the loop start
        // appears in the next. Calling SetCurrentFrame here would cut that last frame.
        m_tick = ((m_loop_start_frame * m_speed_denominator * m_fps) / m_speed_numerator) / a;
    } else {
        m_is_playing = false;
        // Lets Play know that it has to rewind.
        m_is_ended = true;
    }
}

void C_AnimationPlayer::Draw() {
    // Playing is not required: a paused or finished animation keeps showing its frame.
    if (!m_is_showing || m_drawer == nullptr) return;
    const S_AnimationData* animation = CurrentAnimation();
    if (animation == nullptr) return;
    S_DrawRequest request;
    request.m_parts = &animation->m_parts;
    request.m_ss_data = m_ss_data.Get();
    request.m_frame = m_current_frame;
    // Position and scale are passed by address, frame and mirror flags by value. The player must
    // stay in place and keep its data until the drawer has drawn, and a move made before then
    // still shows.
    request.m_position = &m_position;
    request.m_scale = &m_scale;
    request.m_reverse_x = m_reverse_x;
    request.m_reverse_y = m_reverse_y;
    m_drawer->Push(request);
}

void C_AnimationPlayer::CalculateQuadrangle(const S_PartState& state, S_PartQuadrangle& out) const {
    const float rx = MirrorX();
    const float ry = MirrorY();
    Math::S_Vector2<float> corners[4];
    CalculatePartQuad(state, rx, ry, corners);
    const Math::S_Matrix4x4 world = MakePartWorldMatrix(state, m_position, m_scale, rx, ry);
    // Listed in the corner order of CalculatePartQuad; the two must change together.
    Math::S_Vector3<float>* targets[4] = {&out.m_upper_left, &out.m_upper_right, &out.m_lower_left,
                                          &out.m_lower_right};
    for (int i = 0; i < 4; ++i) {
        // The fourth component 1 makes the matrix's translation count; with 0 the corners would
        // ignore the player's position.
        const Math::S_Vector4<float> v =
            Math::TransformVector4(world, Math::S_Vector4<float>(corners[i].m_x, corners[i].m_y, 0.0f, 1.0f));
        *targets[i] = Math::S_Vector3<float>(v.m_x, v.m_y, v.m_z);
    }
}

}  // namespace Orvin::SpriteStudio
