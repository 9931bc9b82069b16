#pragma once

#include "platform/core/PrefabSource.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

// One parsed template file: a single object hierarchy in the scene file format.
struct TemplateData : PrefabSource {
    TemplateData(std::string name, std::filesystem::path file, nlohmann::json object)
        : name(std::move(name)), file(std::move(file)), object(std::move(object)) {}

    const std::string& sourceName() const override { return name; }
    // Built by the scene builder, against the world's template library.
    std::unique_ptr<GameObject> build(World& world) const override;

    std::string name;
    std::filesystem::path file;
    nlohmann::json object;
};

} // namespace engine
