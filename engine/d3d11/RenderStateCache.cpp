/*
 * Starts the binding record with nothing bound, on the immediate context g_device has at
 * construction.
 */
#include "engine/d3d11/RenderStateCache.h"

#include "engine/d3d11/Device.h"

namespace Orvin::D3D11 {

S_RenderStateCache* g_render_state_cache = nullptr;

S_RenderStateCache::S_RenderStateCache() : m_context(g_device != nullptr ? g_device->m_immediate_context : nullptr) {}

}  // namespace Orvin::D3D11
