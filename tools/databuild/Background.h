#pragma once

#include <string>

#include "tools/databuild/Manifest.h"

namespace DataBuild {

// The stage background model, one 2048-unit-wide section that the stage sets
// side by side, written under root.
bool MakeBackground(const std::string& root, C_Manifest& manifest);

}  // namespace DataBuild
