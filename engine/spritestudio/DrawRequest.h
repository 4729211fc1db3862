#pragma once

#include <cstdint>
#include <list>

#include "engine/math/Vector.h"
#include "engine/memory/Allocator.h"
#include "engine/spritestudio/PartState.h"

namespace Orvin::SpriteStudio {

struct S_SSDataChunk;

// One animation queued for this frame's draw. Nothing here is owned: the player
// and its data live until the drawer's draw of the same frame, which alone reads
// the pointers.
struct S_DrawRequest {
    const PartMap* m_parts = nullptr;  // the animation's baked parts
    const S_SSDataChunk* m_ss_data = nullptr;  // for its cells
    std::uint32_t m_frame = 0;
    const Math::S_Vector3<float>* m_position = nullptr;  // read at flush time
    const Math::S_Vector2<float>* m_scale = nullptr;  // read at flush time
    bool m_reverse_x = false;
    bool m_reverse_y = false;
};

// The requests of one frame in queue order; list nodes come from the general pool.
using DrawRequestList = std::list<S_DrawRequest, Memory::C_Allocator<S_DrawRequest>>;

}  // namespace Orvin::SpriteStudio
