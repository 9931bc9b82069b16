#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Clock.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/HookList.h"
#include "platform/core/InvokeScheduler.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Ref.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/SystemSlot.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

// Named, not included: the scene manager and the settings store belong to the layers above, which
// hand them to the world (see scenes() and settings()).
class SceneManager;
class SettingsStore;

// Everything that runs: the objects of the loaded scene and those kept across loads, the clock,
// the schedulers, the systems and the frame loop. One world is current at a time; the game's
// static accessors (Time, SceneManager, the settings) reach it through World::current().
class World {
public:
    World();
    // A world that reads and writes `settings` (a store the caller keeps alive); null: the world
    // keeps an in-memory store of its own.
    template <class Store> explicit World(Store* settings) : World() {
        if (settings) provideService(*settings);
    }
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& current();
    static World* currentOrNull();

    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    RoutineScheduler& routines() { return routines_; }
    InvokeScheduler& invokes() { return invokes_; }
    // The run's seeded generator (the default seed unless the runner sets one).
    Random& random() { return random_; }
    // The scene manager (a system of the scene layer, made on first use) and the settings store (the
    // one provided, else an in-memory one made on first use). Templates so that the core compiles
    // without those layers: the type is complete where a caller uses it.
    template <class Scenes = SceneManager> Scenes& scenes() { return system<Scenes>(); }
    template <class Store = SettingsStore> Store& settings() { return service<Store>(); }

    // --- objects ---
    // A new live object; its components' hooks run as they are added.
    GameObject& createObject(std::string name = "GameObject", GameObject* parent = nullptr);
    // A new object outside the scene that runs no hooks until it is placed and woken (scene and
    // template building).
    std::unique_ptr<GameObject> makeStagedObject(std::string name);
    // Puts an object under `parent` (nullptr: the scene root), as its last child.
    GameObject& place(std::unique_ptr<GameObject> object, GameObject* parent);
    // Makes a staged hierarchy live: onCreate/onEnable in pre-order for what is active in the scene.
    void wake(GameObject& root);
    // Removed at the end of the frame (or after `delay` seconds of scaled time), children included.
    void destroy(GameObject& object, float delay = 0.f);
    void destroy(Component& component, float delay = 0.f);
    // Keeps the object (moved to the scene root) when another scene is loaded.
    void markSurvivesLoads(GameObject& object);
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

    // --- searches (active objects only, in scene order) ---
    // Answered from an index of the objects by tag, kept in step as objects join and leave the
    // scene (remade after other changes): a search looks only at the objects of that tag.
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    // Every object in the scene with the tag, active or not, in scene order, without copying: valid
    // until an object is placed, moved, removed or retagged.
    const std::vector<GameObject*>& objectsWithTag(std::string_view tag) const;
    // By name, or by a slash-separated path from the root when the text holds a slash.
    GameObject* find(std::string_view nameOrPath) const;
    template <class T> T* findObjectOfType() const;
    template <class T> std::vector<T*> findObjectsOfType() const;
    // Pre-order walk over every object, active or not.
    template <class F> void forEachObject(F&& visit) const;

    // --- the frame loop ---
    void tick(float unscaledSeconds);
    void addSystem(EngineSystem& system);
    void removeSystem(EngineSystem& system);
    // The world's one system of type T (tweens, physics, ...), made and driven on first use.
    template <class T> T& system();
    // The world's system of type T if it has been made, else null.
    template <class T> T* findSystem() const;
    // A facility of a layer above that the world carries for its objects without driving it: the one
    // provided (kept alive by the caller), else one of its own made on first use (from the world
    // when T takes it, else default-made) and destroyed after everything else.
    template <class T> T& service();
    template <class T> void provideService(T& external);
    // Removes every object that does not survive loads, without running hooks.
    void unloadScene();
    // The behaviours that override onVisible or onInvisible, enabled or not, on live objects
    // (active or not); entries may be null while a frame runs.
    const HookList& visibilityListeners() const { return visibilityListeners_; }

    // Every consistency rule of the world and its systems that does not hold, one line each (see
    // WorldValidator); the validation build checks after every frame and stops at the first.
    std::vector<std::string> validationProblems() const;

    // Runs `call` and turns any exception into one error line naming the class, hook and reason.
    template <class F> static void guard(const Component& where, const char* hook, F&& call) noexcept;
    static void reportError(const Component& where, const char* hook, const char* what) noexcept;

private:
    friend class GameObject;
    friend class Behaviour;
    friend class WorldValidator;

    enum ListSlot { StartSlot = 0, UpdateSlot = 1, LateUpdateSlot = 2, PhysicsSlot = 3, VisibilitySlot = 4 };

    void refreshSubtree(GameObject& root);
    void refreshBehaviour(Behaviour& behaviour);
    void addToFrameLists(Behaviour& behaviour);
    void removeFromLists(Behaviour& behaviour);
    std::unique_ptr<GameObject> detach(GameObject& object);
    void destroyNow(GameObject& object);
    void destroyNow(Component& component);
    void forgetSubtree(GameObject& root);
    // An object joined, left or moved in the scene, or changed its tag: the tag index is remade at
    // its next use.
    void hierarchyChanged() { tagIndexStale_ = true; }
    void rebuildTagIndex() const;
    // Puts the object at the end of its tag's list.
    void indexObject(GameObject& object) const;
    // Keeps the tag index in step where that is cheap: a subtree placed at the very end of the
    // scene's order (a new root, a copy built under one) joins the ends of its lists, one that
    // leaves is taken out of them; anything else makes the index stale.
    void indexPlaced(GameObject& object);
    void indexRemoved(GameObject& object);
    void tagChanged(GameObject& object);
    // Whether the object hangs from one of the scene's roots (a copy being built does not yet).
    bool inScene(const GameObject& object) const;
    // Whether nothing in the scene's order comes after the object's subtree.
    bool lastInScene(const GameObject& object) const;

    void runStarts();
    void runPhysicsSteps();
    // The hook is a template argument so that each walk calls it through the vtable directly.
    template <void (Behaviour::*hook)()> void runFrameHook(HookList& list, const char* name);
    // Calls `phase` on each system that was there when the walk began.
    template <class F> void forEachSystem(F&& phase);
    void compactSystems();
    EngineSystem& keepSystem(size_t slot, std::unique_ptr<EngineSystem> system);
    void flushDestructions();
    void compactLists();
    // The validation build's end of frame: every problem to the log, then stop.
    void validateFrame() const;

    struct PendingDestroy {
        Ref<GameObject> object;
        Ref<Component> component;
        double due = 0.0;
    };

    struct Service {
        void* object = nullptr;
        std::shared_ptr<void> owned; // null for a provided one
    };
    Service& serviceSlot(size_t slot);

    World* previous_ = nullptr;
    // First, so that they outlive the objects and systems that use them.
    std::vector<Service> servicesBySlot_;
    Clock clock_;
    Random random_;
    RoutineScheduler routines_{clock_};
    InvokeScheduler invokes_{clock_};
    std::vector<std::unique_ptr<GameObject>> roots_;
    // Driven in the order they joined; a removed one leaves a hole until the frame's end.
    std::vector<EngineSystem*> systems_;
    bool systemHoles_ = false;
    // Owned systems in the order they were made, and the same by their type's slot (SystemSlot).
    std::vector<std::unique_ptr<EngineSystem>> ownedSystems_;
    std::vector<EngineSystem*> systemsBySlot_;
    HookList starts_{StartSlot};
    HookList updates_{UpdateSlot};
    HookList lateUpdates_{LateUpdateSlot};
    HookList physicsSteps_{PhysicsSlot};
    HookList visibilityListeners_{VisibilitySlot};
    std::vector<PendingDestroy> pendingDestroys_;
    bool unloading_ = false;
    // Counts a depth of nested walks or refreshes while it lives.
    struct DepthScope {
        size_t& depth;
        explicit DepthScope(size_t& d) : depth(d) { ++depth; }
        ~DepthScope() { --depth; }
    };
    // The object walks' stacks, one per depth of nesting, kept so that a walk allocates nothing.
    mutable std::vector<std::vector<GameObject*>> walkStacks_;
    mutable size_t walkDepth_ = 0;
    // refreshSubtree's snapshots, one per depth of nested refreshes, and its walking stack.
    struct RefreshScratch {
        std::vector<Ref<GameObject>> objects;
        std::vector<Ref<Behaviour>> behaviours;
    };
    std::vector<RefreshScratch> refreshScratch_;
    size_t refreshDepth_ = 0;
    std::vector<GameObject*> refreshStack_;
    // Objects by tag in scene order (see objectsWithTag); the lists of tags gone empty are kept.
    mutable std::map<std::string, std::vector<GameObject*>, std::less<>> objectsByTag_;
    mutable bool tagIndexStale_ = true;
};

template <class F> void World::guard(const Component& where, const char* hook, F&& call) noexcept {
    try {
        call();
    } catch (const std::exception& e) {
        reportError(where, hook, e.what());
    } catch (...) {
        reportError(where, hook, "unknown exception");
    }
}

template <class T> T& World::system() {
    const size_t slot = SystemSlot::of<T>();
    if (slot < systemsBySlot_.size() && systemsBySlot_[slot]) return static_cast<T&>(*systemsBySlot_[slot]);
    return static_cast<T&>(keepSystem(slot, std::make_unique<T>(*this)));
}

template <class T> T* World::findSystem() const {
    const size_t slot = SystemSlot::of<T>();
    return slot < systemsBySlot_.size() ? static_cast<T*>(systemsBySlot_[slot]) : nullptr;
}

template <class T> T& World::service() {
    Service& entry = serviceSlot(SystemSlot::of<T>());
    if (!entry.object) {
        std::shared_ptr<T> made;
        if constexpr (std::is_constructible_v<T, World&>)
            made = std::make_shared<T>(*this);
        else
            made = std::make_shared<T>();
        entry.object = made.get();
        entry.owned = std::move(made);
    }
    return *static_cast<T*>(entry.object);
}

template <class T> void World::provideService(T& external) {
    serviceSlot(SystemSlot::of<T>()) = Service{&external, nullptr};
}

template <class F> void World::forEachSystem(F&& phase) {
    // Systems made during the walk join at the next one; removed ones are skipped.
    const size_t count = systems_.size();
    for (size_t i = 0; i < count; ++i)
        if (EngineSystem* system = systems_[i]) phase(*system);
}

template <class F> void World::forEachObject(F&& visit) const {
    // Each depth of nested walks (a visit that walks again) keeps its stack between calls; the
    // stack is reached by index, as a deeper walk may move the vector of stacks.
    const size_t depth = walkDepth_;
    if (walkStacks_.size() <= depth) walkStacks_.emplace_back();
    const DepthScope scope(walkDepth_);
    walkStacks_[depth].clear();
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
        walkStacks_[depth].push_back(it->get());
    while (!walkStacks_[depth].empty()) {
        GameObject* object = walkStacks_[depth].back();
        walkStacks_[depth].pop_back();
        visit(*object);
        const auto& children = object->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            walkStacks_[depth].push_back(it->get());
    }
}

template <class T> T* World::findObjectOfType() const {
    T* found = nullptr;
    forEachObject([&](GameObject& o) {
        if (!found && o.activeInHierarchy()) found = o.getComponent<T>();
    });
    return found;
}

template <class T> std::vector<T*> World::findObjectsOfType() const {
    std::vector<T*> found;
    forEachObject([&](GameObject& o) {
        if (!o.activeInHierarchy()) return;
        for (T* c : o.getComponents<T>())
            found.push_back(c);
    });
    return found;
}

} // namespace engine
