#pragma once

#include "platform/core/EngineSystem.h"
#include "platform/scene/AsyncLoad.h"
#include "platform/scene/BuildList.h"
#include "platform/scene/TemplateLibrary.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class World;
class GameObject;

// Loads scenes into the world: by build-list name or index, at the end of the frame in which the
// load was asked for, or asynchronously in steps behind a loading screen. Objects marked to survive
// loads are kept; everything else of the old scene is removed without hooks. A system of the world
// (World::scenes()), so that the frame's end reaches it without the core knowing scenes.
class SceneManager : public EngineSystem {
public:
    explicit SceneManager(World& world);
    ~SceneManager() override;

    // The folder that holds scenes/build.json, scenes/ and templates/.
    void setDataRoot(const std::filesystem::path& root);
    const std::filesystem::path& dataRoot() const { return root_; }
    // Throws SceneError when the build list is missing or broken.
    const BuildList& buildList();
    TemplateLibrary& templates() { return templates_; }

    // Replace the scene at the end of this frame. A name or index that is not in the build list
    // logs an error and changes nothing.
    void loadScene(const std::string& name);
    void loadScene(int buildIndex);
    std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex);

    int activeSceneIndex() const { return activeIndex_; }
    const std::string& activeSceneName() const { return activeName_; }
    uint64_t scenesLoaded() const { return scenesLoaded_; }
    // The "settings" object of the active scene's file (null when it has none) and that file, for
    // the facilities that configure themselves per scene (navigation).
    const nlohmann::json& activeSceneSettings() const { return activeSettings_; }
    const std::string& activeSceneFile() const { return activeFile_; }

    // Immediate loads for the runner and tests; throw SceneError and leave the world as it was.
    void loadNow(int buildIndex);
    void loadNow(const std::string& name);
    void loadFileNow(const std::filesystem::path& file, const std::string& name = {}, int buildIndex = -1);
    // The same for a scene document already read; `file` names it in errors and places its includes.
    void loadDocumentNow(const std::string& file, const nlohmann::json& document,
                         const std::string& name = {}, int buildIndex = -1);

    // Called by the world at the end of every frame: a pending load, or the next async step.
    void finishFrame();
    void endFrame() override { finishFrame(); }

private:
    struct Request {
        int index = -1;
        std::string name;
    };
    std::optional<int> resolve(const Request& request);
    std::vector<std::unique_ptr<GameObject>> build(const std::string& file, const nlohmann::json& document);
    static const nlohmann::json& objectsOf(const std::string& file, const nlohmann::json& document);
    void activate(std::vector<std::unique_ptr<GameObject>> roots, const std::string& name, int index,
                  const std::string& file, const nlohmann::json& document);
    void stepAsync();

    World& world_;
    std::filesystem::path root_;
    std::optional<BuildList> buildList_;
    TemplateLibrary templates_;
    std::optional<Request> pending_;
    std::shared_ptr<AsyncLoad> async_;
    int activeIndex_ = -1;
    std::string activeName_;
    std::string activeFile_;
    nlohmann::json activeSettings_;
    uint64_t scenesLoaded_ = 0;
};

} // namespace engine
