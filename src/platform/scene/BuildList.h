#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

struct BuildEntry {
    std::string name;
    std::filesystem::path file;
};

// The project's list of scenes: position in the list is the build index; index 0 opens at start-up.
class BuildList {
public:
    // Reads scenes/build.json style files: {"scenes": [{"name": ..., "file": ...}, ...]}.
    // Throws SceneError naming the file, the entry and the problem.
    static BuildList read(const std::filesystem::path& file);
    // The same for a document already read; `file` names it in errors and places the scene files.
    static BuildList parse(const nlohmann::json& document, const std::filesystem::path& file);

    int indexOf(const std::string& name) const;
    const BuildEntry* at(int index) const;
    int size() const { return static_cast<int>(entries_.size()); }

private:
    std::vector<BuildEntry> entries_;
};

} // namespace engine
