#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/scene/TemplateData.h"

namespace engine {

// Template files by name, read once from the templates folder and kept.
class TemplateLibrary {
public:
    void setFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
    const std::filesystem::path& folder() const { return folder_; }
    // Throws SceneError when the file is missing or is not a template.
    std::shared_ptr<const TemplateData> get(const std::string& name);

private:
    std::filesystem::path folder_;
    std::map<std::string, std::shared_ptr<const TemplateData>> loaded_;
};

} // namespace engine
