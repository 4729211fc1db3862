#pragma once

#include <string>

#include "tools/databuild/Manifest.h"

namespace DataBuild {

// The images the scripts and the text drawer load, written under root.
bool MakeFontImage(const std::string& root, C_Manifest& manifest);
bool MakeScreenImages(const std::string& root, C_Manifest& manifest);

}  // namespace DataBuild
