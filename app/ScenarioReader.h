#pragma once

#include "ScenarioStep.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace app {

// Reads a scenario file into its steps, checking everything that can be checked without a scene:
// the form of each step, the classes, fields and methods it names, and values of a known form.
class ScenarioReader {
public:
    // Throws engine::SceneError naming the file, the JSON pointer and the problem.
    static std::vector<ScenarioStep> read(const std::filesystem::path& file);
    // The same for a document already parsed; `file` names it in errors.
    static std::vector<ScenarioStep> parse(const nlohmann::json& document, const std::string& file);
};

} // namespace app
