#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>

namespace engine {

// Reads and parses a JSON file; throws SceneError naming the file, with line and column for
// syntax errors.
nlohmann::json readJsonFile(const std::filesystem::path& file);

} // namespace engine
