#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

// One parsed template file: a single object hierarchy in the scene file format.
struct TemplateData {
    std::string name;
    std::filesystem::path file;
    nlohmann::json object;
};

} // namespace engine
