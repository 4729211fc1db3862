/*
 * Mixes the queued buffers of several voices into one interleaved float output, converting rate
 * and channel count on the way. C_Mixer::Render clears the output, pins the voices listed at that
 * moment and lets each add its frames. A voice takes its buffers from a ring of slots and keeps
 * its place as a whole frame plus a 32-bit fraction. The list has one mutex and each voice its
 * own, which is released around the callback. The pins let DestroyVoice wait until a pass on
 * another thread has let go of the voice.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cstring>

#include "platform/audio/SampleFormat.h"

namespace Platform::Audio {

C_MixerVoice::C_MixerVoice(C_Mixer& mixer, const S_WaveFormat& format, IC_VoiceCallback* callback)
    : m_mixer(mixer), m_format(format), m_callback(callback) {
    GetStereoDownmix(format.m_channels, format.m_channel_order, &m_downmix);  // a playable format has one
}

bool C_MixerVoice::Start(std::uint32_t, std::uint32_t operation_set) {
    if (operation_set != 0) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = true;
    return true;
}

bool C_MixerVoice::Stop(std::uint32_t, std::uint32_t operation_set) {
    if (operation_set != 0) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = false;
    return true;
}

bool C_MixerVoice::SubmitSourceBuffer(const S_AudioBuffer* buffer, const void*) {
    if (buffer == nullptr || buffer->m_audio_data == nullptr || buffer->m_audio_bytes == 0) return false;
    if (buffer->m_audio_bytes % m_format.m_block_align != 0) return false;
    if (buffer->m_play_begin != 0 || buffer->m_play_length != 0 || buffer->m_loop_begin != 0 ||
        buffer->m_loop_length != 0 || buffer->m_loop_count != 0)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_count == kMaximumQueuedBuffers) return false;
    // The queue is a ring from m_head: with the head at 62 and 3 buffers queued, the new one goes
    // to slot 65 % 64 = 1.
    S_Slot& slot = m_slots[(m_head + m_count) % kMaximumQueuedBuffers];
    slot.m_bytes.assign(buffer->m_audio_data, buffer->m_audio_data + buffer->m_audio_bytes);
    slot.m_frames = buffer->m_audio_bytes / m_format.m_block_align;
    slot.m_context = buffer->m_context;
    slot.m_begun = false;
    ++m_count;
    return true;
}

bool C_MixerVoice::FlushSourceBuffers() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A stopped voice, or one whose head has not begun, loses the whole queue and its position, so
    // the next buffer starts at frame 0.
    if (m_running && m_count > 0 && Head().m_begun) {
        m_count = 1;  // the buffer being played stays
    } else {
        m_count = 0;
        m_frame = 0;
        m_fraction = 0;
    }
    return true;
}

void C_MixerVoice::GetState(S_VoiceState* state) {
    std::lock_guard<std::mutex> lock(m_mutex);
    state->m_buffers_queued = m_count;
    state->m_current_buffer_context = m_count > 0 ? Head().m_context : nullptr;
}

bool C_MixerVoice::SetVolume(float volume, std::uint32_t operation_set) {
    if (operation_set != 0) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_volume = volume;
    return true;
}

void C_MixerVoice::DestroyVoice() {
    // Off the mixer's list first: no later pass can reach the voice. Then wait for
    // the pass that holds it, the callback it may be running included.
    m_mixer.Remove(this);
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_destroyed = true;
        m_unpinned.wait(lock, [this] { return m_pins == 0; });
    }
    delete this;
}

void C_MixerVoice::Discard() { delete this; }

void C_MixerVoice::Pin() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_pins;
}

void C_MixerVoice::Unpin() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Notified with the mutex held, so the waiter in DestroyVoice cannot delete the condition
    // variable while it is still in use here.
    if (--m_pins == 0) m_unpinned.notify_all();
}

void C_MixerVoice::PopHead() {
    m_slots[m_head].m_begun = false;
    m_head = (m_head + 1) % kMaximumQueuedBuffers;
    --m_count;
}

// Interpolation asks for the frame after the current one, which may lie past the slot's end. With
// 100 frames in the slot, frame 100 is frame 0 of the next queued buffer, or frame 99 again when
// none follows.
float C_MixerVoice::SampleAt(std::uint32_t slot, std::uint32_t frame, std::uint32_t channel) const {
    const S_Slot* s = &m_slots[slot];
    if (frame >= s->m_frames) {
        const std::uint32_t offset = (slot + kMaximumQueuedBuffers - m_head) % kMaximumQueuedBuffers;
        if (offset + 1 < m_count) {
            frame -= s->m_frames;
            s = &m_slots[(slot + 1) % kMaximumQueuedBuffers];
            if (frame >= s->m_frames) frame = s->m_frames - 1;
        } else {
            frame = s->m_frames - 1;
        }
    }
    const std::uint32_t bytes_per_sample = m_format.m_bits_per_sample / 8u;
    const std::uint8_t* p = s->m_bytes.data() + frame * m_format.m_block_align + channel * bytes_per_sample;
    return ReadSample(p, m_format.m_format_tag, m_format.m_bits_per_sample);
}

void C_MixerVoice::AddFrame(float* o, std::uint32_t channels) const {
    if (m_format.m_channels > 2) {
        AddDownmixedFrame(o, channels);
        return;
    }
    const bool stereo = m_format.m_channels == 2;
    float left = SampleAt(m_head, m_frame, 0);
    float right = stereo ? SampleAt(m_head, m_frame, 1) : left;
    // The fraction counts in units of 1/2^32 of a frame: 0x80000000 gives t = 0.5, halfway to the
    // next frame.
    if (m_fraction != 0) {
        const float t = static_cast<float>(m_fraction * (1.0 / 4294967296.0));
        left += (SampleAt(m_head, m_frame + 1, 0) - left) * t;
        right = stereo ? right + (SampleAt(m_head, m_frame + 1, 1) - right) * t : left;
    }
    if (channels == 1) {
        o[0] += (stereo ? (left + right) * 0.5f : left) * m_volume;
    } else {
        o[0] += left * m_volume;  // further output channels stay silent
        o[1] += right * m_volume;
    }
}

void C_MixerVoice::AddDownmixedFrame(float* o, std::uint32_t channels) const {
    const float t = static_cast<float>(m_fraction * (1.0 / 4294967296.0));
    float left = 0.0f;
    float right = 0.0f;
    for (std::uint32_t c = 0; c < m_format.m_channels; ++c) {
        float sample = SampleAt(m_head, m_frame, c);
        if (m_fraction != 0) sample += (SampleAt(m_head, m_frame + 1, c) - sample) * t;
        left += sample * m_downmix.m_left[c];
        right += sample * m_downmix.m_right[c];
    }
    if (channels == 1) {
        o[0] += (left + right) * 0.5f * m_volume;
    } else {
        o[0] += left * m_volume;  // further output channels stay silent
        o[1] += right * m_volume;
    }
}

void C_MixerVoice::Mix(float* out, std::uint32_t frames, std::uint32_t channels, std::uint32_t rate) {
    if (rate == 0 || channels == 0) return;
    // Source frames advanced per output frame, in 32.32 fixed point.
    const std::uint64_t step = (static_cast<std::uint64_t>(m_format.m_samples_per_second) << 32) / rate;
    // A 44100 Hz source at 48000 Hz output gives whole 0 and a fraction of 0.91875 x 2^32; a 96000
    // Hz one gives 2 and 0.
    const std::uint32_t step_whole = static_cast<std::uint32_t>(step >> 32);
    const std::uint32_t step_fraction = static_cast<std::uint32_t>(step);
    std::unique_lock<std::mutex> lock(m_mutex);
    std::uint32_t done = 0;
    while (done < frames && !m_destroyed && m_running && m_count > 0) {
        S_Slot& slot = Head();
        if (!slot.m_begun) {
            // Set before the lock is released, so that the callback comes once per buffer and a
            // flush made from it keeps this buffer while the voice is running.
            slot.m_begun = true;
            if (m_callback != nullptr) {
                void* context = slot.m_context;
                lock.unlock();
                m_callback->OnBufferStart(context);
                lock.lock();
                continue;  // the callback may have changed the queue or stopped the voice
            }
        }
        while (done < frames && m_frame < slot.m_frames) {
            AddFrame(out + static_cast<std::size_t>(done) * channels, channels);
            const std::uint32_t before = m_fraction;
            m_fraction += step_fraction;
            // The fraction wraps at 2^32, and a sum smaller than before shows the carry:
            // 0xC0000000 + 0x80000000 leaves 0x40000000 and moves one frame further.
            m_frame += step_whole + (m_fraction < before ? 1u : 0u);
            ++done;
        }
        if (m_frame >= slot.m_frames) {
            // The overshoot carries into the next buffer: position 101 in a buffer of 100 frames
            // becomes frame 1 there. With the queue empty it is dropped, so a later buffer starts
            // at its beginning.
            m_frame -= slot.m_frames;
            PopHead();
            if (m_count == 0) {
                m_frame = 0;
                m_fraction = 0;
            }
        }
    }
}

C_Mixer::~C_Mixer() { DestroyAll(); }

C_MixerVoice* C_Mixer::CreateVoice(const S_WaveFormat& format, IC_VoiceCallback* callback) {
    if (!IsPlayableFormat(format)) return nullptr;
    auto* voice = new C_MixerVoice(*this, format, callback);
    std::lock_guard<std::mutex> lock(m_list_mutex);
    m_voices.push_back(voice);
    return voice;
}

void C_Mixer::Remove(C_MixerVoice* voice) {
    std::lock_guard<std::mutex> lock(m_list_mutex);
    m_voices.erase(std::remove(m_voices.begin(), m_voices.end(), voice), m_voices.end());
}

void C_Mixer::Render(float* out, std::uint32_t frames, std::uint32_t channels, std::uint32_t rate) {
    std::memset(out, 0, sizeof(float) * frames * channels);
    {
        std::lock_guard<std::mutex> lock(m_list_mutex);
        m_pass.assign(m_voices.begin(), m_voices.end());
        // Pinned under the list mutex, which Remove also takes: a voice being destroyed is either
        // off the list before the copy or pinned before DestroyVoice starts to wait.
        for (C_MixerVoice* voice : m_pass) voice->Pin();
    }
    for (C_MixerVoice* voice : m_pass) {
        voice->Mix(out, frames, channels, rate);
        // The pass's last use of the voice: once its pins reach 0, a waiting DestroyVoice may
        // delete it.
        voice->Unpin();
    }
}

void C_Mixer::DestroyAll() {
    std::vector<C_MixerVoice*> voices;
    {
        std::lock_guard<std::mutex> lock(m_list_mutex);
        voices.swap(m_voices);
    }
    // No Render may be running here, since Discard does not wait for pins; pointers still held to
    // these voices are dead afterwards.
    for (C_MixerVoice* voice : voices) voice->Discard();
}

}  // namespace Platform::Audio
