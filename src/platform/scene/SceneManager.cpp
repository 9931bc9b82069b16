/*
 * Replaces the running scene, either in one go or spread over frames. loadScene and loadSceneAsync
 * record what is wanted; finishFrame does the work, serving a recorded request before it advances
 * an asynchronous load. Both routes check the document, build the new objects beside the old scene
 * and end in activate, which swaps them. A fault found while building therefore leaves the old
 * scene running.
 */
#include "platform/scene/SceneManager.h"

#include "platform/core/Trace.h"
#include "platform/core/World.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneBuilder.h"
#include "platform/scene/SceneError.h"

namespace engine {
namespace {
// Units of building work (one object made, or one component bound) per frame of an async load.
constexpr size_t asyncBudgetPerFrame = 24;
} // namespace

SceneManager::SceneManager(World& world) : world_(world) {}
SceneManager::~SceneManager() = default;

// Drops the cached build list and templates, since both belong to the previous root. The new list
// is read on first use.
void SceneManager::setDataRoot(const std::filesystem::path& root) {
    root_ = root;
    buildList_.reset();
    templates_ = TemplateLibrary();
    templates_.setFolder(root / "templates");
}

const BuildList& SceneManager::buildList() {
    if (!buildList_) buildList_ = BuildList::read(root_ / "scenes" / "build.json");
    return *buildList_;
}

// An empty name selects the index, so Request{2, {}} looks up entry 2 directly. An unknown scene
// or a SceneError is logged and gives an empty result.
std::optional<int> SceneManager::resolve(const Request& request) {
    try {
        const BuildList& list = buildList();
        const int index = request.name.empty() ? request.index : list.indexOf(request.name);
        if (list.at(index)) return index;
        Log::error(request.name.empty()
                       ? "scene " + std::to_string(request.index) + " is not in the build list"
                       : "scene \"" + request.name + "\" is not in the build list");
    } catch (const SceneError& e) {
        Log::error(e.what());
    }
    return std::nullopt;
}

// Overwrites any earlier request, so the last one made before finishFrame wins.
void SceneManager::loadScene(const std::string& name) {
    pending_ = Request{-1, name};
}
void SceneManager::loadScene(int buildIndex) {
    pending_ = Request{buildIndex, {}};
}

// The handle is never null: an unknown index comes back already done with its error set and leaves
// async_ untouched. A valid one takes the async_ slot; its file is first read in stepAsync.
std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(int buildIndex) {
    auto load = std::make_shared<AsyncLoad>();
    load->sceneIndex_ = buildIndex;
    if (auto index = resolve(Request{buildIndex, {}})) {
        const BuildEntry* entry = buildList().at(*index);
        load->sceneName_ = entry->name;
        load->file_ = entry->file.string();
        async_ = load;
    } else {
        load->error_ = "scene " + std::to_string(buildIndex) + " is not in the build list";
        load->done_ = true;
    }
    return load;
}

// Returns a reference into the document, and SceneBuilder keeps pointers into it, so the document
// must outlive the build. That is why stepAsync stores it in the load.
const nlohmann::json& SceneManager::objectsOf(const std::string& file, const nlohmann::json& document) {
    if (!document.is_object()) throw SceneError(file, "", "a scene file holds an object with \"objects\"");
    for (const auto& [key, value] : document.items())
        if (key != "objects" && key != "name" && key != "settings")
            throw SceneError(file, "/" + key, "unknown scene property \"" + key + "\"");
    if (!document.contains("objects")) throw SceneError(file, "", "a scene file needs \"objects\"");
    if (document.contains("name") && !document["name"].is_string())
        throw SceneError(file, "/name",
                         "expected a string, got " + std::string(document["name"].type_name()));
    return document["objects"];
}

std::vector<std::unique_ptr<GameObject>> SceneManager::build(const std::string& file,
                                                             const nlohmann::json& document) {
    SceneBuilder builder(world_, templates_, file, objectsOf(file, document), "/objects");
    builder.buildAll();
    return builder.takeRoots();
}

void SceneManager::loadNow(int buildIndex) {
    const BuildEntry* entry = buildList().at(buildIndex);
    if (!entry)
        throw SceneError((root_ / "scenes" / "build.json").string(), "",
                         "no scene at build index " + std::to_string(buildIndex));
    loadFileNow(entry->file, entry->name, buildIndex);
}

void SceneManager::loadNow(const std::string& name) {
    const int index = buildList().indexOf(name);
    if (index < 0)
        throw SceneError((root_ / "scenes" / "build.json").string(), "", "no scene named \"" + name + "\"");
    loadNow(index);
}

void SceneManager::loadFileNow(const std::filesystem::path& file, const std::string& name, int buildIndex) {
    loadDocumentNow(file.string(), readJsonFile(file), name, buildIndex);
}

void SceneManager::loadDocumentNow(const std::string& file, const nlohmann::json& document, const std::string& name,
                                   int buildIndex) {
    // Built before activate unloads anything, so a throw here keeps the current scene. It also
    // proves that any name in the document is a string, which the lookup below relies on.
    auto roots = build(file, document);
    std::string sceneName = name;
    if (sceneName.empty()) sceneName = document.value("name", std::filesystem::path(file).stem().string());
    activate(std::move(roots), sceneName, buildIndex, file, document);
}

void SceneManager::activate(std::vector<std::unique_ptr<GameObject>> roots, const std::string& name,
                            int index, const std::string& file, const nlohmann::json& document) {
    world_.unloadScene();
    // Set before any root wakes, so hooks see the new scene's name, index and settings.
    activeName_ = name;
    activeIndex_ = index;
    activeFile_ = file;
    activeSettings_ = document.contains("settings") ? document["settings"] : nlohmann::json();
    if (Trace::on()) Trace::record("sceneLoad", nullptr, name, nullptr, std::to_string(index));
    ++scenesLoaded_;
    std::vector<GameObject*> placed;
    for (auto& root : roots)
        placed.push_back(&world_.place(std::move(root), nullptr));
    // Every object exists before the first hook runs.
    for (GameObject* root : placed)
        world_.wake(*root);
}

// Each call does one stage: read the file, build a slice, or, once the build is complete and
// allowed, activate.
void SceneManager::stepAsync() {
    AsyncLoad& load = *async_;
    try {
        if (!load.parsed_) {
            load.document_ = readJsonFile(load.file_);
            load.builder_ = std::make_unique<SceneBuilder>(world_, templates_, load.file_,
                                                           objectsOf(load.file_, load.document_), "/objects");
            load.parsed_ = true;
            load.progress_ = 0.05f;
            return;
        }
        // Building covers 0.05 to 0.9, so half done gives 0.05 + 0.85 * 0.5 = 0.475. A build of
        // 100 units takes five calls, the last doing 4.
        const bool built = load.builder_->step(asyncBudgetPerFrame);
        load.progress_ = 0.05f + 0.85f * load.builder_->progress();
        if (!built) return;
        load.progress_ = 0.9f;
        if (!load.allowSceneActivation) return;
        auto roots = load.builder_->takeRoots();
        load.builder_.reset();
        // The reference load points at what async_ owns, so this copy keeps it alive past the
        // reset. Resetting after activation instead would wipe a load started by a hook.
        auto keep = async_; // activation may start another load
        async_.reset();
        activate(std::move(roots), load.sceneName_, load.sceneIndex_, load.file_, load.document_);
        load.progress_ = 1.f;
        load.done_ = true;
    } catch (const std::exception& e) {
        // A file that cannot be loaded ends the load, never the game; the error names the file.
        const std::string what =
            dynamic_cast<const SceneError*>(&e) ? e.what() : load.file_ + ": " + e.what();
        Log::error(what);
        load.error_ = what;
        load.done_ = true;
        load.builder_.reset();
        async_.reset();
    }
}

void SceneManager::finishFrame() {
    if (pending_) {
        const Request request = *pending_;
        // Cleared before loading, so a loadScene call made by a waking object is kept for the next
        // finishFrame.
        pending_.reset();
        if (auto index = resolve(request)) {
            try {
                // A valid request discards the asynchronous load in progress; an unknown scene
                // leaves it in place, though not stepped in this call.
                async_.reset();
                loadNow(*index);
            } catch (const SceneError& e) {
                Log::error(e.what());
            }
        }
        return;
    }
    if (async_) stepAsync();
}

} // namespace engine
