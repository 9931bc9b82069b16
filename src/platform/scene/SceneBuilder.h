#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Prefab.h"

namespace engine {

class GameObject;
class TemplateLibrary;
class World;

// Builds scene objects from scene data in two phases: first every object and component is made
// and its plain properties set, then the component fields are bound (references resolve to the
// objects of the same file). Nothing runs hooks: the caller places and wakes the roots. Work can
// be done in budgeted steps, so a load can spread over frames.
class SceneBuilder : private ReadContext {
public:
    // `objects` is the JSON array of root objects (or one object) found at `pointer` in `file`.
    SceneBuilder(World& world, TemplateLibrary& templates, std::string file, const Json& objects,
                 std::string pointer);
    ~SceneBuilder() override;

    // Does up to `budget` units of work; true when everything is built. Throws SceneError.
    bool step(size_t budget);
    void buildAll() {
        while (!step(SIZE_MAX)) {
        }
    }
    // 0..1: the part of the work done.
    float progress() const;
    // The built roots in file order; the builder is spent afterwards.
    std::vector<std::unique_ptr<GameObject>> takeRoots();

    // Builds one object hierarchy (a template) at once.
    static std::unique_ptr<GameObject> buildObject(World& world, TemplateLibrary& templates, const std::string& file,
                                                   const Json& object, const std::string& pointer);

private:
    struct PendingObject {
        const Json* json;
        std::string pointer;
        int parent; // index into pending objects, -1 for a root
        GameObject* built = nullptr;
    };
    struct PendingComponent {
        Component* component;
        const Json* json;
        std::string pointer;
    };

    void plan(const Json& object, std::string pointer, int parent);
    void createObject(PendingObject& pending);
    void bindFields(const PendingComponent& pending);
    [[noreturn]] void fail(const std::string& pointer, const std::string& reason) const;

    GameObject* findObject(const std::string& reference) override;
    Component* findComponent(const std::string& reference, const ClassInfo& type) override;
    Prefab findPrefab(const std::string& reference) override;
    GameObject& objectFor(const std::string& reference);

    World& world_;
    TemplateLibrary& templates_;
    std::string file_;
    std::vector<PendingObject> objects_;
    std::vector<PendingComponent> components_;
    std::map<std::string, GameObject*> byId_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    size_t created_ = 0;
    size_t bound_ = 0;
    std::string currentPointer_;
};

} // namespace engine
