#pragma once

// The layer's call log: when recording, every binding, map, update, draw,
// clear, present and creation call made through the layer is appended as one
// entry, so tests can assert the exact calls the engine makes.

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {
namespace Gpu {

enum eGpuCall : std::uint32_t {
    CALL_IA_SET_INPUT_LAYOUT,
    CALL_IA_SET_PRIMITIVE_TOPOLOGY,
    CALL_IA_SET_VERTEX_BUFFER,   // one entry per slot: {slot, stride, offset}
    CALL_IA_SET_INDEX_BUFFER,    // {format, offset}
    CALL_VS_SET_SHADER,
    CALL_PS_SET_SHADER,
    CALL_VS_SET_CONSTANT_BUFFER, // one entry per slot: {slot}
    CALL_PS_SET_CONSTANT_BUFFER, // {slot}
    CALL_PS_SET_SHADER_RESOURCE, // {slot}
    CALL_PS_SET_SAMPLER,         // {slot}
    CALL_RS_SET_STATE,
    CALL_RS_SET_VIEWPORT,        // {x, y, width, height} as whole pixels
    CALL_OM_SET_DEPTH_STENCIL_STATE,  // {stencil reference}
    CALL_OM_SET_BLEND_STATE,     // {sample mask}
    CALL_OM_SET_RENDER_TARGETS,  // object: render-target view, args[0]: 1 if a depth view is bound
    CALL_MAP,                    // {map type, subresource}
    CALL_UNMAP,
    CALL_UPDATE_SUBRESOURCE,     // {subresource}
    CALL_DRAW,                   // {vertex count, start vertex}
    CALL_DRAW_INDEXED,           // {index count, start index, base vertex}
    CALL_CLEAR_RENDER_TARGET_VIEW,
    CALL_CLEAR_DEPTH_STENCIL_VIEW,  // {clear flags}
    CALL_PRESENT,                // {sync interval, flags}
    CALL_CREATE_BUFFER,          // object: the new buffer (null on failure), {byte width}
    CALL_CREATE_TEXTURE2D,       // {width, height, format}
    CALL_CREATE_SHADER_RESOURCE_VIEW,
    CALL_CREATE_VERTEX_SHADER,
    CALL_CREATE_PIXEL_SHADER,
    CALL_CREATE_INPUT_LAYOUT,    // {element count}
    CALL_CREATE_SAMPLER_STATE,
    CALL_CREATE_RASTERIZER_STATE,
    CALL_CREATE_DEPTH_STENCIL_STATE,
    CALL_CREATE_BLEND_STATE,
};

struct S_GpuCall {
    eGpuCall m_call;
    const void* m_object;
    std::uint32_t m_args[4];
};

inline S_GpuCall MakeGpuCall(eGpuCall call, const void* object, std::uint32_t a0 = 0, std::uint32_t a1 = 0,
                             std::uint32_t a2 = 0, std::uint32_t a3 = 0) {
    return S_GpuCall{call, object, {a0, a1, a2, a3}};
}

inline bool operator==(const S_GpuCall& a, const S_GpuCall& b) {
    return a.m_call == b.m_call && a.m_object == b.m_object && a.m_args[0] == b.m_args[0] &&
           a.m_args[1] == b.m_args[1] && a.m_args[2] == b.m_args[2] && a.m_args[3] == b.m_args[3];
}
inline bool operator!=(const S_GpuCall& a, const S_GpuCall& b) { return !(a == b); }

// Readable text of one entry, for test failure messages.
std::string DescribeGpuCall(const S_GpuCall& call);

// Starts recording (dropping anything recorded before).
void StartGpuCallLog();
// Stops recording and returns what was recorded.
std::vector<S_GpuCall> StopGpuCallLog();
// What was recorded so far, without stopping.
const std::vector<S_GpuCall>& PeekGpuCallLog();
bool IsGpuCallLogRecording();

namespace Detail {
extern bool g_gpu_call_recording;
void AppendGpuCall(const S_GpuCall& call);
}  // namespace Detail

// Appends one entry when recording (used by the layer itself). Inline: every
// call through the layer asks, and almost never records.
inline void LogGpuCall(eGpuCall call, const void* object, std::uint32_t a0 = 0, std::uint32_t a1 = 0,
                       std::uint32_t a2 = 0, std::uint32_t a3 = 0) {
    if (Detail::g_gpu_call_recording) Detail::AppendGpuCall(MakeGpuCall(call, object, a0, a1, a2, a3));
}

// Steps of the layer that tests can make fail on purpose.
enum eGpuFailPoint : std::uint32_t {
    FAIL_CREATE_DEVICE_HARDWARE,
    FAIL_CREATE_DEVICE_WARP,
    FAIL_QUERY_DXGI_DEVICE,
    FAIL_GET_ADAPTER,
    FAIL_GET_FACTORY,
    FAIL_CREATE_SWAP_CHAIN,
    FAIL_GET_BUFFER,
    FAIL_CREATE_RENDER_TARGET_VIEW,
    FAIL_CREATE_TEXTURE2D,
    FAIL_CREATE_DEPTH_STENCIL_VIEW,
    FAIL_CHECK_MULTISAMPLE,
    FAIL_MAP,
    FAIL_BUFFER_STORAGE,  // a device made while it is set finds no persistent buffer storage
    FAIL_POINT_COUNT,
};

void SetGpuFailPoint(eGpuFailPoint point, bool fail);
void ClearGpuFailPoints();

namespace Detail {
extern bool g_gpu_fail_points[FAIL_POINT_COUNT];
}  // namespace Detail

inline bool IsGpuFailPointSet(eGpuFailPoint point) {
    return point < FAIL_POINT_COUNT && Detail::g_gpu_fail_points[point];
}

}  // namespace Gpu
}  // namespace Platform
