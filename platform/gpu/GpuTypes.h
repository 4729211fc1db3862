/*
 * Holds the shared vocabulary of the GPU layer: result codes, enumerations with fixed numbers, bit
 * flags and plain description structs. The only behaviour is a pair of inline tests on the sign of
 * a result. Descriptions nest by value, so a swap-chain description carries its mode, refresh rate
 * and sample settings with it, while pixel data, semantic names and windows are held as bare
 * pointers or handles that the structs do not own. Member initializers give each description a
 * defined starting state, in which sizes are zero and formats unknown until the caller fills them
 * in.
 */
#pragma once

// Enumerations, descriptions and result codes of the platform GPU layer. The
// numeric values are the ones the engine's callers pass around (filters,
// formats, map types, ...), so they are kept fixed.

#include <cfloat>
#include <cstdint>

#include "platform/window/Window.h"

namespace Platform {
namespace Gpu {

using GpuResult = std::int32_t;

constexpr GpuResult GPU_OK = 0;
// Not negative, so Succeeded() accepts it. A caller that must tell it from GPU_OK has to compare
// the value itself.
constexpr GpuResult GPU_FALSE = 1;
// The failure codes have the top bit set, which makes them negative once cast to the signed result
// type: 0x80004001 becomes -2147467263. Succeeded() and Failed() rely on that sign.
constexpr GpuResult GPU_E_NOTIMPL = static_cast<GpuResult>(0x80004001u);
constexpr GpuResult GPU_E_NOINTERFACE = static_cast<GpuResult>(0x80004002u);
constexpr GpuResult GPU_E_POINTER = static_cast<GpuResult>(0x80004003u);
constexpr GpuResult GPU_E_FAIL = static_cast<GpuResult>(0x80004005u);
constexpr GpuResult GPU_E_OUTOFMEMORY = static_cast<GpuResult>(0x8007000Eu);
constexpr GpuResult GPU_E_INVALIDARG = static_cast<GpuResult>(0x80070057u);
constexpr GpuResult GPU_E_UNSUPPORTED = static_cast<GpuResult>(0x887A0004u);

inline bool Succeeded(GpuResult result) { return result >= 0; }
inline bool Failed(GpuResult result) { return result < 0; }

enum eDriverType : std::uint32_t {
    DRIVER_TYPE_UNKNOWN = 0,
    DRIVER_TYPE_HARDWARE = 1,
    DRIVER_TYPE_REFERENCE = 2,
    DRIVER_TYPE_NULL = 3,
    DRIVER_TYPE_SOFTWARE = 4,
    DRIVER_TYPE_WARP = 5,
};

// The values rise with the level, so levels can be compared with < and >: 0x9300 < 0xA000 <
// 0xB000. FEATURE_LEVEL_NONE sorts below them all.
enum eFeatureLevel : std::uint32_t {
    FEATURE_LEVEL_NONE = 0,
    FEATURE_LEVEL_9_1 = 0x9100,
    FEATURE_LEVEL_9_2 = 0x9200,
    FEATURE_LEVEL_9_3 = 0x9300,
    FEATURE_LEVEL_10_0 = 0xA000,
    FEATURE_LEVEL_10_1 = 0xA100,
    FEATURE_LEVEL_11_0 = 0xB000,
};

constexpr std::uint32_t CREATE_DEVICE_SINGLETHREADED = 0x1;
constexpr std::uint32_t CREATE_DEVICE_DEBUG = 0x2;

// The numbers have gaps, so they do not suit a dense lookup table. The step from a format to its
// _SRGB partner is not constant either: 28 to 29 for R8G8B8A8, but 87 to 91 for B8G8R8A8 and 88 to
// 93 for B8G8R8X8. Converting between the two needs a case for each format.
enum eFormat : std::uint32_t {
    FORMAT_UNKNOWN = 0,
    FORMAT_R32G32B32A32_FLOAT = 2,
    FORMAT_R32G32B32_FLOAT = 6,
    FORMAT_R16G16B16A16_FLOAT = 10,
    FORMAT_R16G16B16A16_UNORM = 11,
    FORMAT_R32G32_FLOAT = 16,
    FORMAT_R10G10B10A2_UNORM = 24,
    FORMAT_R8G8B8A8_UNORM = 28,
    FORMAT_R8G8B8A8_UNORM_SRGB = 29,
    FORMAT_R32_FLOAT = 41,
    FORMAT_R32_UINT = 42,
    FORMAT_D24_UNORM_S8_UINT = 45,
    FORMAT_R16_FLOAT = 54,
    FORMAT_R16_UNORM = 56,
    FORMAT_R16_UINT = 57,
    FORMAT_R8_UNORM = 61,
    FORMAT_A8_UNORM = 65,
    // The BC formats store blocks of 4x4 texels, 8 bytes a block for BC1 and 16 for BC2, BC3 and
    // BC7. Sizes are therefore counted in blocks, rounded up: a row 10 texels wide takes 3 blocks,
    // which is 24 bytes in BC1.
    FORMAT_BC1_UNORM = 71,
    FORMAT_BC1_UNORM_SRGB = 72,
    FORMAT_BC2_UNORM = 74,
    FORMAT_BC2_UNORM_SRGB = 75,
    FORMAT_BC3_UNORM = 77,
    FORMAT_BC3_UNORM_SRGB = 78,
    FORMAT_B5G6R5_UNORM = 85,
    FORMAT_B5G5R5A1_UNORM = 86,
    FORMAT_B8G8R8A8_UNORM = 87,
    FORMAT_B8G8R8X8_UNORM = 88,
    FORMAT_R10G10B10_XR_BIAS_A2_UNORM = 89,
    FORMAT_B8G8R8A8_UNORM_SRGB = 91,
    FORMAT_B8G8R8X8_UNORM_SRGB = 93,
    FORMAT_BC7_UNORM = 98,
    FORMAT_BC7_UNORM_SRGB = 99,
};

// What a format can be used for (CheckFormatSupport).
constexpr std::uint32_t FORMAT_SUPPORT_BUFFER = 0x1;
constexpr std::uint32_t FORMAT_SUPPORT_IA_VERTEX_BUFFER = 0x2;
constexpr std::uint32_t FORMAT_SUPPORT_IA_INDEX_BUFFER = 0x4;
constexpr std::uint32_t FORMAT_SUPPORT_TEXTURE2D = 0x20;
constexpr std::uint32_t FORMAT_SUPPORT_SHADER_LOAD = 0x100;
constexpr std::uint32_t FORMAT_SUPPORT_SHADER_SAMPLE = 0x200;
constexpr std::uint32_t FORMAT_SUPPORT_RENDER_TARGET = 0x4000;
// A bit apart from FORMAT_SUPPORT_RENDER_TARGET, so a format can be reported as renderable without
// being blendable. Test for both when blending is needed.
constexpr std::uint32_t FORMAT_SUPPORT_BLENDABLE = 0x8000;
constexpr std::uint32_t FORMAT_SUPPORT_DEPTH_STENCIL = 0x10000;
constexpr std::uint32_t FORMAT_SUPPORT_DISPLAY = 0x80000;

// Consecutive values, not bits: compare them for equality. Zero is a real usage here, so it cannot
// serve as a mark for "not set".
enum eUsage : std::uint32_t {
    USAGE_DEFAULT = 0,
    USAGE_IMMUTABLE = 1,
    USAGE_DYNAMIC = 2,
    USAGE_STAGING = 3,
};

// Bits that can be combined in m_bind_flags: a depth buffer that is also read by shaders has 0x40
// | 0x8 = 0x48.
constexpr std::uint32_t BIND_VERTEX_BUFFER = 0x1;
constexpr std::uint32_t BIND_INDEX_BUFFER = 0x2;
constexpr std::uint32_t BIND_CONSTANT_BUFFER = 0x4;
constexpr std::uint32_t BIND_SHADER_RESOURCE = 0x8;
constexpr std::uint32_t BIND_RENDER_TARGET = 0x20;
constexpr std::uint32_t BIND_DEPTH_STENCIL = 0x40;

constexpr std::uint32_t CPU_ACCESS_WRITE = 0x10000;
constexpr std::uint32_t CPU_ACCESS_READ = 0x20000;

// Compare whole values, not bits. MAP_READ_WRITE happens to equal MAP_READ | MAP_WRITE, but
// MAP_WRITE_NO_OVERWRITE is 5 and would pass a test for the MAP_READ bit although it is a write
// mode.
enum eMap : std::uint32_t {
    MAP_READ = 1,
    MAP_WRITE = 2,
    MAP_READ_WRITE = 3,
    MAP_WRITE_DISCARD = 4,
    MAP_WRITE_NO_OVERWRITE = 5,
};

// Lists use separate vertices for each primitive and strips share them: 6 vertices make 2
// triangles as a list and 4 as a strip.
enum ePrimitiveTopology : std::uint32_t {
    PRIMITIVE_TOPOLOGY_UNDEFINED = 0,
    PRIMITIVE_TOPOLOGY_POINTLIST = 1,
    PRIMITIVE_TOPOLOGY_LINELIST = 2,
    PRIMITIVE_TOPOLOGY_LINESTRIP = 3,
    PRIMITIVE_TOPOLOGY_TRIANGLELIST = 4,
    PRIMITIVE_TOPOLOGY_TRIANGLESTRIP = 5,
};

// The values are built from bits: 0x01 for linear between mips, 0x04 for linear magnification,
// 0x10 for linear minification. So 0x14 is linear within a mip and point between mips.
// FILTER_ANISOTROPIC is 0x15 with 0x40 added, so check for it before testing the single bits.
enum eFilter : std::uint32_t {
    FILTER_MIN_MAG_MIP_POINT = 0x00,
    FILTER_MIN_MAG_POINT_MIP_LINEAR = 0x01,
    FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT = 0x04,
    FILTER_MIN_POINT_MAG_MIP_LINEAR = 0x05,
    FILTER_MIN_LINEAR_MAG_MIP_POINT = 0x10,
    FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR = 0x11,
    FILTER_MIN_MAG_LINEAR_MIP_POINT = 0x14,
    FILTER_MIN_MAG_MIP_LINEAR = 0x15,
    FILTER_ANISOTROPIC = 0x55,
};

enum eTextureAddressMode : std::uint32_t {
    TEXTURE_ADDRESS_WRAP = 1,
    TEXTURE_ADDRESS_MIRROR = 2,
    TEXTURE_ADDRESS_CLAMP = 3,
    TEXTURE_ADDRESS_BORDER = 4,
    TEXTURE_ADDRESS_MIRROR_ONCE = 5,
};

// Each value less one is a mask of the outcomes that pass: 1 for less, 2 for equal, 4 for greater.
// LESS_EQUAL is 4, and 4 - 1 = 3 = 1 | 2; NOT_EQUAL is 6, and 6 - 1 = 5 = 1 | 4.
enum eComparisonFunc : std::uint32_t {
    COMPARISON_NEVER = 1,
    COMPARISON_LESS = 2,
    COMPARISON_EQUAL = 3,
    COMPARISON_LESS_EQUAL = 4,
    COMPARISON_GREATER = 5,
    COMPARISON_NOT_EQUAL = 6,
    COMPARISON_GREATER_EQUAL = 7,
    COMPARISON_ALWAYS = 8,
};

enum eFillMode : std::uint32_t { FILL_WIREFRAME = 2, FILL_SOLID = 3 };
enum eCullMode : std::uint32_t { CULL_NONE = 1, CULL_FRONT = 2, CULL_BACK = 3 };
enum eDepthWriteMask : std::uint32_t { DEPTH_WRITE_MASK_ZERO = 0, DEPTH_WRITE_MASK_ALL = 1 };

// The _SAT operations stop at the ends of the range and the plain ones wrap: in an 8-bit stencil,
// 255 stays 255 with INCR_SAT and becomes 0 with INCR.
enum eStencilOp : std::uint32_t {
    STENCIL_OP_KEEP = 1,
    STENCIL_OP_ZERO = 2,
    STENCIL_OP_REPLACE = 3,
    STENCIL_OP_INCR_SAT = 4,
    STENCIL_OP_DECR_SAT = 5,
    STENCIL_OP_INVERT = 6,
    STENCIL_OP_INCR = 7,
    STENCIL_OP_DECR = 8,
};

// An INV_ factor is one minus the factor before it. With a source alpha of 0.25, SRC_ALPHA and
// INV_SRC_ALPHA weigh the source by 0.25 and the destination by 0.75. The numbering jumps from 11
// to 14, so a table indexed by it needs room for the gap.
enum eBlend : std::uint32_t {
    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_SRC_COLOR = 3,
    BLEND_INV_SRC_COLOR = 4,
    BLEND_SRC_ALPHA = 5,
    BLEND_INV_SRC_ALPHA = 6,
    BLEND_DEST_ALPHA = 7,
    BLEND_INV_DEST_ALPHA = 8,
    BLEND_DEST_COLOR = 9,
    BLEND_INV_DEST_COLOR = 10,
    BLEND_SRC_ALPHA_SAT = 11,
    BLEND_BLEND_FACTOR = 14,
    BLEND_INV_BLEND_FACTOR = 15,
};

// SUBTRACT takes the destination from the source, REV_SUBTRACT the source from the destination.
// MIN and MAX ignore the blend factors.
enum eBlendOp : std::uint32_t {
    BLEND_OP_ADD = 1,
    BLEND_OP_SUBTRACT = 2,
    BLEND_OP_REV_SUBTRACT = 3,
    BLEND_OP_MIN = 4,
    BLEND_OP_MAX = 5,
};

constexpr std::uint8_t COLOR_WRITE_ENABLE_ALL = 0xF;

// Separate bits, so one clear can ask for both depth and stencil with 0x3.
constexpr std::uint32_t CLEAR_DEPTH = 0x1;
constexpr std::uint32_t CLEAR_STENCIL = 0x2;

enum eInputClassification : std::uint32_t {
    INPUT_PER_VERTEX_DATA = 0,
    INPUT_PER_INSTANCE_DATA = 1,
};

// A 2D texture is 3 for a depth-stencil view and 4 for a shader-resource view, so the two
// enumerations cannot be cast into each other.
enum eDsvDimension : std::uint32_t { DSV_DIMENSION_UNKNOWN = 0, DSV_DIMENSION_TEXTURE2D = 3 };
enum eSrvDimension : std::uint32_t { SRV_DIMENSION_UNKNOWN = 0, SRV_DIMENSION_TEXTURE2D = 4 };

enum eScanlineOrder : std::uint32_t { SCANLINE_ORDER_UNSPECIFIED = 0 };
enum eScaling : std::uint32_t { SCALING_UNSPECIFIED = 0 };
enum eSwapEffect : std::uint32_t { SWAP_EFFECT_DISCARD = 0, SWAP_EFFECT_SEQUENTIAL = 1 };
// Not a member of eUsage, despite the shared prefix: that enumeration ends at 3.
constexpr std::uint32_t USAGE_RENDER_TARGET_OUTPUT = 0x20;
constexpr std::uint32_t SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH = 0x2;

struct S_BufferDesc {
    std::uint32_t m_byte_width = 0;
    eUsage m_usage = USAGE_DEFAULT;
    std::uint32_t m_bind_flags = 0;
    std::uint32_t m_cpu_access_flags = 0;
    std::uint32_t m_misc_flags = 0;
    std::uint32_t m_structure_byte_stride = 0;
};

// Borrows the caller's memory, which must stay valid while the description is in use. The pitch is
// the distance in bytes between the starts of two rows: at least 400 for 100 texels of 4 bytes.
struct S_SubresourceData {
    const void* m_data = nullptr;
    std::uint32_t m_pitch = 0;
    std::uint32_t m_slice_pitch = 0;
};

struct S_MappedSubresource {
    void* m_data = nullptr;
    std::uint32_t m_row_pitch = 0;
    std::uint32_t m_depth_pitch = 0;
};

struct S_SampleDesc {
    std::uint32_t m_count = 1;
    std::uint32_t m_quality = 0;
};

// As initialized, one mip level, one array slice and one sample per texel. Width, height and
// format have no usable default.
struct S_Texture2DDesc {
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::uint32_t m_mip_levels = 1;
    std::uint32_t m_array_size = 1;
    eFormat m_format = FORMAT_UNKNOWN;
    S_SampleDesc m_sample_desc;
    eUsage m_usage = USAGE_DEFAULT;
    std::uint32_t m_bind_flags = 0;
    std::uint32_t m_cpu_access_flags = 0;
    std::uint32_t m_misc_flags = 0;
};

struct S_ShaderResourceViewDesc {
    eFormat m_format = FORMAT_UNKNOWN;
    eSrvDimension m_view_dimension = SRV_DIMENSION_TEXTURE2D;
    // The view covers m_mip_levels levels counted from this one: 2 with 3 levels means mips 2, 3
    // and 4, which the texture must have.
    std::uint32_t m_most_detailed_mip = 0;
    std::uint32_t m_mip_levels = 1;
};

struct S_DepthStencilViewDesc {
    eFormat m_format = FORMAT_UNKNOWN;
    eDsvDimension m_view_dimension = DSV_DIMENSION_TEXTURE2D;
    std::uint32_t m_flags = 0;
    std::uint32_t m_mip_slice = 0;
};

struct S_SamplerDesc {
    eFilter m_filter = FILTER_MIN_MAG_MIP_LINEAR;
    eTextureAddressMode m_address_u = TEXTURE_ADDRESS_CLAMP;
    eTextureAddressMode m_address_v = TEXTURE_ADDRESS_CLAMP;
    eTextureAddressMode m_address_w = TEXTURE_ADDRESS_CLAMP;
    float m_mip_lod_bias = 0.0f;
    std::uint32_t m_max_anisotropy = 1;
    eComparisonFunc m_comparison_func = COMPARISON_NEVER;
    float m_border_color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The negated largest float, since FLT_MIN is the smallest positive normal number and not the
    // lowest one. Together with m_max_lod it leaves the level of detail unclamped.
    float m_min_lod = -FLT_MAX;
    float m_max_lod = FLT_MAX;
};

struct S_RasterizerDesc {
    eFillMode m_fill_mode = FILL_SOLID;
    eCullMode m_cull_mode = CULL_BACK;
    // False makes clockwise triangles the front faces, so with the CULL_BACK default the
    // counter-clockwise ones are dropped.
    bool m_front_counter_clockwise = false;
    std::int32_t m_depth_bias = 0;
    float m_depth_bias_clamp = 0.0f;
    float m_slope_scaled_depth_bias = 0.0f;
    bool m_depth_clip_enable = true;
    bool m_scissor_enable = false;
    bool m_multisample_enable = false;
    bool m_antialiased_line_enable = false;
};

struct S_DepthStencilOpDesc {
    eStencilOp m_stencil_fail_op = STENCIL_OP_KEEP;
    eStencilOp m_stencil_depth_fail_op = STENCIL_OP_KEEP;
    eStencilOp m_stencil_pass_op = STENCIL_OP_KEEP;
    eComparisonFunc m_stencil_func = COMPARISON_ALWAYS;
};

struct S_DepthStencilDesc {
    bool m_depth_enable = true;
    eDepthWriteMask m_depth_write_mask = DEPTH_WRITE_MASK_ALL;
    // LESS rejects a fragment of equal depth, so a second pass over the same geometry needs
    // LESS_EQUAL or EQUAL to show up.
    eComparisonFunc m_depth_func = COMPARISON_LESS;
    bool m_stencil_enable = false;
    std::uint8_t m_stencil_read_mask = 0xFF;
    std::uint8_t m_stencil_write_mask = 0xFF;
    S_DepthStencilOpDesc m_front_face;
    S_DepthStencilOpDesc m_back_face;
};

// The default factors compute source * 1 + destination * 0, which is the source itself. Turning on
// m_blend_enable alone therefore changes nothing; the factors must be set as well.
struct S_RenderTargetBlendDesc {
    bool m_blend_enable = false;
    eBlend m_src_blend = BLEND_ONE;
    eBlend m_dest_blend = BLEND_ZERO;
    eBlendOp m_blend_op = BLEND_OP_ADD;
    eBlend m_src_blend_alpha = BLEND_ONE;
    eBlend m_dest_blend_alpha = BLEND_ZERO;
    eBlendOp m_blend_op_alpha = BLEND_OP_ADD;
    std::uint8_t m_render_target_write_mask = COLOR_WRITE_ENABLE_ALL;
};

struct S_BlendDesc {
    bool m_alpha_to_coverage_enable = false;
    bool m_independent_blend_enable = false;
    S_RenderTargetBlendDesc m_render_target[8];
};

struct S_InputElementDesc {
    // A borrowed string: the struct keeps only the pointer.
    const char* m_semantic_name = nullptr;
    std::uint32_t m_semantic_index = 0;
    eFormat m_format = FORMAT_UNKNOWN;
    std::uint32_t m_input_slot = 0;
    // Counted in bytes from the start of the vertex. A three-float position at 0 is followed by a
    // two-float coordinate at 12, and the next element starts at 20.
    std::uint32_t m_aligned_byte_offset = 0;
    eInputClassification m_input_slot_class = INPUT_PER_VERTEX_DATA;
    std::uint32_t m_instance_data_step_rate = 0;
};

struct S_Viewport {
    float m_top_left_x = 0.0f;
    float m_top_left_y = 0.0f;
    float m_width = 0.0f;
    float m_height = 0.0f;
    float m_min_depth = 0.0f;
    float m_max_depth = 1.0f;
};

// A fraction keeps rates that are not whole numbers exact, such as 60000/1001 for about 59.94. The
// default is 0/0, so check the denominator before dividing.
struct S_Rational {
    std::uint32_t m_numerator = 0;
    std::uint32_t m_denominator = 0;
};

struct S_ModeDesc {
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    S_Rational m_refresh_rate;
    eFormat m_format = FORMAT_UNKNOWN;
    eScanlineOrder m_scanline_ordering = SCANLINE_ORDER_UNSPECIFIED;
    eScaling m_scaling = SCALING_UNSPECIFIED;
};

// The output window is an application window of the platform window layer.
struct S_SwapChainDesc {
    S_ModeDesc m_buffer_desc;
    S_SampleDesc m_sample_desc;
    std::uint32_t m_buffer_usage = 0;
    std::uint32_t m_buffer_count = 0;
    WindowHandle m_output_window = nullptr;
    bool m_windowed = true;
    eSwapEffect m_swap_effect = SWAP_EFFECT_DISCARD;
    std::uint32_t m_flags = 0;
};

}  // namespace Gpu
}  // namespace Platform
