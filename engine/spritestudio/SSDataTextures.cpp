#include "engine/spritestudio/SSDataTextures.h"

namespace Orvin::SpriteStudio {

void LoadTextures(S_SSDataChunk&) {}

}  // namespace Orvin::SpriteStudio
