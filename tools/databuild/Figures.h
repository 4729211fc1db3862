#pragma once

#include <string>

#include "tools/databuild/Manifest.h"

namespace DataBuild {

// The animation data of the player, of the enemy figure (one pack per colour)
// and of the golem, with their cell-map images, written under root.
bool MakeFigures(const std::string& root, C_Manifest& manifest);

}  // namespace DataBuild
