#pragma once

#include <filesystem>

namespace app {

// Where the game keeps its saved data: $XDG_DATA_HOME/formshift, else ~/.local/share/formshift,
// else ./formshift-data when neither variable is set.
std::filesystem::path defaultDataDirectory();

} // namespace app
