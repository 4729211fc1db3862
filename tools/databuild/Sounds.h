#pragma once

#include <string>

#include "tools/databuild/Manifest.h"

namespace DataBuild {

// The sound effects (WAV) and the two music pieces (Ogg Vorbis with their loop
// points), synthesised and written under root.
bool MakeSounds(const std::string& root, C_Manifest& manifest);

}  // namespace DataBuild
