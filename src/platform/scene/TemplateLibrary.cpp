/*
 * Caches parsed templates by name and tracks which of them have passed a trial build. A miss in
 * get() reads the file and goes through add(), which checks the document before storing it, so a
 * failed load caches nothing.
 */
#include "platform/scene/TemplateLibrary.h"

#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneError.h"

namespace engine {

std::shared_ptr<const TemplateData> TemplateLibrary::get(const std::string& name) {
    if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
    // The name becomes a file name inside the folder, so separators and dot names are refused
    // before anything is read.
    const bool plainName =
        !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
    const std::filesystem::path file = folder_ / (name + ".json");
    if (!plainName) throw SceneError(file.string(), "", "\"" + name + "\" is not a template name");
    return add(name, file, readJsonFile(file));
}

std::shared_ptr<const TemplateData>
TemplateLibrary::add(const std::string& name, const std::filesystem::path& file, nlohmann::json document) {
    if (!document.is_object() || !document.contains("object") || !document["object"].is_object())
        throw SceneError(file.string(), "", "a template holds one \"object\"");
    auto data = std::make_shared<TemplateData>(name, file, std::move(document["object"]));
    loaded_[name] = data;
    return data;
}

TemplateLibrary::Check TemplateLibrary::check(const std::string& name) const {
    if (passed_.contains(name)) return Check::Passed;
    return running_.contains(name) ? Check::Running : Check::Pending;
}

// A failed trial leaves the name in neither set, so check() reports Pending again.
void TemplateLibrary::endCheck(const std::string& name, bool passed) {
    running_.erase(name);
    if (passed) passed_.insert(name);
}

} // namespace engine
