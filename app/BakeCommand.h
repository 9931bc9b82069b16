#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace app {

// `formshift bake [--check] [SCENE ...]`: builds the navigation mesh of each scene of the build list
// (or of each SCENE named) as the game builds it in its first frame, and writes it beside the scene
// file; with --check it writes nothing and reports each baked mesh that is missing or stale.
// `args` are the words after `bake`; scenes are read under `dataRoot`. Returns the exit code: 0 done
// (or every mesh current), 1 a mesh could not be written (or is not current), 2 wrong usage,
// 3 a scene or the build list cannot be used.
int runBakeCommand(const std::vector<std::string>& args, const std::filesystem::path& dataRoot,
                   std::ostream& out, std::ostream& err);

} // namespace app
