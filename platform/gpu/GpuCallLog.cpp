/*
 * Keeps a process-wide list of graphics calls and a set of switches that make chosen steps fail.
 * The inline LogGpuCall tests the recording flag and hands entries to AppendGpuCall, which adds
 * them to the one list that Start empties, Peek exposes and Stop hands over. Nothing here takes a
 * lock, so logging, starting and stopping have to happen on one thread or be serialized by the
 * caller.
 */
#include "platform/gpu/GpuCallLog.h"

#include <cstdio>

namespace Platform {
namespace Gpu {

namespace Detail {

bool g_gpu_call_recording = false;
bool g_gpu_fail_points[FAIL_POINT_COUNT] = {};

}  // namespace Detail

namespace {

using Detail::g_gpu_call_recording;
using Detail::g_gpu_fail_points;

std::vector<S_GpuCall> g_calls;

const char* CallName(eGpuCall call) {
    // Indexed by the value of eGpuCall, so the names must stay in the order of the enum: a call
    // added in the middle there needs its name at the same place here.
    static const char* const names[] = {
        "IASetInputLayout", "IASetPrimitiveTopology", "IASetVertexBuffer", "IASetIndexBuffer",
        "VSSetShader", "PSSetShader", "VSSetConstantBuffer", "PSSetConstantBuffer",
        "PSSetShaderResource", "PSSetSampler", "RSSetState", "RSSetViewport",
        "OMSetDepthStencilState", "OMSetBlendState", "OMSetRenderTargets", "Map", "Unmap",
        "UpdateSubresource", "Draw", "DrawIndexed", "ClearRenderTargetView", "ClearDepthStencilView",
        "Present", "CreateBuffer", "CreateTexture2D", "CreateShaderResourceView", "CreateVertexShader",
        "CreatePixelShader", "CreateInputLayout", "CreateSamplerState", "CreateRasterizerState",
        "CreateDepthStencilState", "CreateBlendState",
    };
    const std::uint32_t index = static_cast<std::uint32_t>(call);
    return index < sizeof(names) / sizeof(names[0]) ? names[index] : "?";
}

}  // namespace

std::string DescribeGpuCall(const S_GpuCall& call) {
    char text[160];
    std::snprintf(text, sizeof(text), "%s(%p; %u, %u, %u, %u)", CallName(call.m_call), call.m_object,
                  call.m_args[0], call.m_args[1], call.m_args[2], call.m_args[3]);
    return text;
}

void StartGpuCallLog() {
    g_calls.clear();
    g_gpu_call_recording = true;
}

// The swap moves the entries out without copying them and leaves the shared list empty, so a
// second stop returns nothing.
std::vector<S_GpuCall> StopGpuCallLog() {
    g_gpu_call_recording = false;
    std::vector<S_GpuCall> calls;
    calls.swap(g_calls);
    return calls;
}

// The reference is to the live list: later logged calls show up in it, and Start or Stop empties
// it.
const std::vector<S_GpuCall>& PeekGpuCallLog() { return g_calls; }

bool IsGpuCallLogRecording() { return g_gpu_call_recording; }

namespace Detail {

void AppendGpuCall(const S_GpuCall& call) { g_calls.push_back(call); }

}  // namespace Detail

void SetGpuFailPoint(eGpuFailPoint point, bool fail) {
    if (point < FAIL_POINT_COUNT) g_gpu_fail_points[point] = fail;
}

void ClearGpuFailPoints() {
    for (bool& point : g_gpu_fail_points) point = false;
}

}  // namespace Gpu
}  // namespace Platform
