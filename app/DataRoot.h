#pragma once

#include <filesystem>

namespace app {

// The folder that holds scenes/build.json, scenes/ and templates/: $FORMSHIFT_DATA when set, else
// the nearest folder at or above the executable's that has scenes/build.json, else the source tree
// the program was built from.
std::filesystem::path findDataRoot(const char* argv0);

} // namespace app
