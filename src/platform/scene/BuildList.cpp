/*
 * Turns a build list document into entries and refuses a malformed one whole: parse() returns a
 * list just when every entry has passed, with names unique and paths resolved.
 */
#include "platform/scene/BuildList.h"

#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneError.h"

namespace engine {

BuildList BuildList::read(const std::filesystem::path& file) {
    return parse(readJsonFile(file), file);
}

BuildList BuildList::parse(const nlohmann::json& document, const std::filesystem::path& file) {
    const std::string name = file.string();
    // contains() comes first, as [] on a const document with a missing key is undefined.
    if (!document.is_object() || !document.contains("scenes") || !document["scenes"].is_array())
        throw SceneError(name, "", "expected {\"scenes\": [...]}");
    BuildList list;
    const auto& scenes = document["scenes"];
    for (size_t i = 0; i < scenes.size(); ++i) {
        const std::string at = "/scenes/" + std::to_string(i);
        const auto& entry = scenes[i];
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() || !entry.contains("file") ||
            !entry["file"].is_string())
            throw SceneError(name, at, "an entry needs a \"name\" and a \"file\"");
        const std::filesystem::path sceneFile = entry["file"].get<std::string>();
        // Checked in normal form: "a/../b.json" passes as "b.json", while "a/../../b.json" becomes
        // "../b.json" and is refused.
        if (sceneFile.is_absolute() || sceneFile.lexically_normal().string().starts_with(".."))
            throw SceneError(name, at + "/file", "scene files must lie inside the scenes folder");
        const std::string sceneName = entry["name"].get<std::string>();
        if (list.indexOf(sceneName) >= 0) throw SceneError(name, at + "/name", "scene \"" + sceneName + "\" is listed twice");
        // Relative to the build file's folder: "a.json" listed in "scenes/build.json" becomes
        // "scenes/a.json".
        list.entries_.push_back({sceneName, file.parent_path() / sceneFile});
    }
    if (list.entries_.empty()) throw SceneError(name, "/scenes", "the build list is empty");
    return list;
}

int BuildList::indexOf(const std::string& name) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name == name) return static_cast<int>(i);
    return -1;
}

// The pointer leads into the list's own storage and is good while the list lives unchanged; an
// index out of range gives null.
const BuildEntry* BuildList::at(int index) const {
    if (index < 0 || index >= size()) return nullptr;
    return &entries_[static_cast<size_t>(index)];
}

} // namespace engine
