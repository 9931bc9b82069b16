#pragma once

#include "platform/scene/TemplateData.h"

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace engine {

// Template files by name, read once from the templates folder and kept.
class TemplateLibrary {
public:
    void setFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
    const std::filesystem::path& folder() const { return folder_; }
    // Throws SceneError when the file is missing or is not a template.
    std::shared_ptr<const TemplateData> get(const std::string& name);
    // Keeps a template read elsewhere under `name`, checked as get() checks a file.
    std::shared_ptr<const TemplateData> add(const std::string& name, const std::filesystem::path& file,
                                            nlohmann::json document);

    // Each template gets one trial build when a scene or template first names it (SceneBuilder); a
    // template met again while its own trial runs copies itself.
    enum class Check { Pending, Running, Passed };
    Check check(const std::string& name) const;
    size_t checksRunning() const { return running_.size(); }
    void startCheck(const std::string& name) { running_.insert(name); }
    void endCheck(const std::string& name, bool passed);

private:
    std::filesystem::path folder_;
    std::map<std::string, std::shared_ptr<const TemplateData>> loaded_;
    std::set<std::string> running_;
    std::set<std::string> passed_;
};

} // namespace engine
