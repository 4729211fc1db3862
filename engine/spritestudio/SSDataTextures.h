#pragma once

#include "engine/spritestudio/SSData.h"

namespace Orvin::SpriteStudio {

// Loads every cell map's image from the chunk's directory by the stem of its
// image path, and cuts every cell's region from its map's image.
void LoadTextures(S_SSDataChunk& chunk);

}  // namespace Orvin::SpriteStudio
