#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Prefab.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class TemplateLibrary;
struct TemplateData;
class World;

// Builds scene objects from scene data in two phases: first every object and component is made
// and its plain properties set, then the component fields are bound (references resolve to the
// objects of the same file). Nothing runs hooks: the caller places and wakes the roots. Work can
// be done in budgeted steps, so a load can spread over frames.
//
// An entry {"include": "level/harbour"} in an objects or children array stands for the objects of
// another file ("level/harbour.json" beside the including file, {"objects": [...]}). Included
// objects share the including file's ids, so references run both ways; errors name the file that
// holds the fault.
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
    static std::unique_ptr<GameObject> buildObject(World& world, TemplateLibrary& templates,
                                                   const std::string& file, const Json& object,
                                                   const std::string& pointer);

    // A trial build of a template, once per library, when a scene or template first names it.
    // Throws FieldError when the template copies itself, SceneError for a fault inside it.
    static void checkTemplate(World& world, TemplateLibrary& templates, const TemplateData& data);

private:
    struct PendingObject {
        const Json* json;
        const std::string* file;
        std::string pointer;
        int parent;   // index into pending objects, -1 for a root
        size_t depth; // 1 for a root
        GameObject* built = nullptr;
    };
    struct PendingComponent {
        Component* component;
        const Json* json;
        const std::string* file;
        std::string pointer;
    };
    struct Include {
        std::string file;
        Json document;
    };

    void planList(const Json& objects, const std::string& pointer, int parent);
    void plan(const Json& object, std::string pointer, int parent);
    void planInclude(const Json& entry, const std::string& pointer, int parent);
    void createObject(PendingObject& pending);
    void bindFields(const PendingComponent& pending);
    [[noreturn]] void fail(const std::string& pointer, const std::string& reason) const;
    [[noreturn]] void failIn(const std::string& file, const std::string& pointer,
                             const std::string& reason) const;

    GameObject* findObject(const std::string& reference) override;
    Component* findComponent(const std::string& reference, const ClassInfo& type) override;
    Prefab findPrefab(const std::string& reference) override;
    GameObject& objectFor(const std::string& reference);

    World& world_;
    TemplateLibrary& templates_;
    std::string file_;
    // The file whose objects are being planned: the scene's own, or an included one.
    const std::string* planning_ = &file_;
    // Included documents, kept while the pending objects point into them.
    std::deque<Include> includes_;
    std::vector<std::string> includeStack_;
    std::vector<PendingObject> objects_;
    std::vector<PendingComponent> components_;
    std::map<std::string, GameObject*> byId_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    size_t created_ = 0;
    size_t bound_ = 0;
    std::string currentPointer_;
    // The component whose fields are being bound.
    Component* binding_ = nullptr;
};

} // namespace engine
