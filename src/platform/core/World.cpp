/*
 * Owns the tree of game objects, runs its behaviours' hooks and advances the systems frame by
 * frame. tick() fixes the order of a frame; refreshSubtree() and refreshBehaviour() turn changes
 * of active state into onCreate, onEnable and onDisable calls and into entries on the hook lists
 * that tick() walks. Destruction is queued by destroy() and carried out late in the frame by
 * flushDestructions(). Tag lookups use an index that is patched for simple changes and otherwise
 * rebuilt at the next lookup.
 */
#include "platform/core/World.h"

#include "platform/core/Trace.h"
#include "platform/core/WorldValidator.h"

#include <algorithm>
#include <cstdlib>

namespace engine {
namespace {
// What current() returns. Construction and destruction set it, and tick() sets it for the length
// of a frame.
World* currentWorld = nullptr;
}

// Worlds nest: a new one becomes current and remembers the one before, so they have to be
// destroyed in reverse order of construction.
World::World() : previous_(currentWorld) {
    currentWorld = this;
}

// With unloading_ set, refreshBehaviour() returns at once and no lifecycle hooks run. Routines and
// invokes go before the objects, and objects before the systems the world owns. The previous world
// becomes current last, so current() still answers with this one while its contents are being
// destroyed.
World::~World() {
    unloading_ = true;
    routines_.clear();
    invokes_.clear();
    roots_.clear();
    systems_.clear();
    systemsBySlot_.clear();
    ownedSystems_.clear();
    servicesBySlot_.clear();
    currentWorld = previous_;
}

// Grows the table when needed; slots skipped on the way hold default entries.
World::Service& World::serviceSlot(size_t slot) {
    if (servicesBySlot_.size() <= slot) servicesBySlot_.resize(slot + 1);
    return servicesBySlot_[slot];
}

World& World::current() {
    if (!currentWorld) throw std::logic_error("no world is running");
    return *currentWorld;
}

World* World::currentOrNull() {
    return currentWorld;
}

// Called from catch handlers and noexcept, so a failure while building or writing the message is
// swallowed. The log reads like: Door.onUpdate on "Gate": reason.
void World::reportError(const Component& where, const char* hook, const char* what) noexcept {
    try {
        if (Trace::on())
            Trace::record("hookError", &where.gameObject(), where.classInfo().name + "." + hook, nullptr,
                          what);
        Log::error(where.classInfo().name + "." + hook + " on \"" + where.gameObject().name() +
                   "\": " + what);
    } catch (...) {
    }
}

// --- objects ---

GameObject& World::createObject(std::string name, GameObject* parent) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    // Taken before the move below empties the pointer.
    GameObject& created = *object;
    place(std::move(object), parent);
    if (Trace::on()) Trace::record("create", &created);
    return created;
}

// The caller owns the object. As long as it is not live, refreshBehaviour() runs no onCreate or
// onEnable for it; wake() changes that.
std::unique_ptr<GameObject> World::makeStagedObject(std::string name) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    object->live_ = false;
    return object;
}

// The whole subtree is made live before the first hook runs, so a hook that looks at a relative
// never finds it half awake. Children are pushed in reverse: for A and B, B is pushed first and A
// is popped first.
void World::wake(GameObject& root) {
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* object = stack.back();
        stack.pop_back();
        object->live_ = true;
        if (Trace::on()) Trace::record("create", object);
        for (auto it = object->children_.rbegin(); it != object->children_.rend(); ++it)
            stack.push_back(it->get());
    }
    refreshSubtree(root);
}

// Takes ownership and appends the object as the last child, or as the last root when parent is
// null. The parent link is set before indexing, which climbs it to see whether the object is in
// the scene. No lifecycle hooks run here.
GameObject& World::place(std::unique_ptr<GameObject> object, GameObject* parent) {
    GameObject& placed = *object;
    object->parent_ = parent;
    // Its world pose now comes from another chain of parents.
    object->transform().markMoved();
    if (parent)
        parent->children_.push_back(std::move(object));
    else
        roots_.push_back(std::move(object));
    indexPlaced(placed);
    return placed;
}

// Hands ownership to the caller, or returns null when the object is in no list, as with a staged
// root that was not placed.
std::unique_ptr<GameObject> World::detach(GameObject& object) {
    auto& siblings = object.parent_ ? object.parent_->children_ : roots_;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [&](const auto& o) { return o.get() == &object; });
    if (it == siblings.end()) return nullptr;
    // Has to come before the erase: the index is only patched for objects that can still be traced
    // to a root.
    indexRemoved(object);
    std::unique_ptr<GameObject> owned = std::move(*it);
    siblings.erase(it);
    object.parent_ = nullptr;
    object.transform().markMoved();
    return owned;
}

// Only queues the object; flushDestructions() does the work. A delay of 2 at time 5 is due at 7,
// and a negative delay counts as 0. Only an undelayed request sets destroyPending_ straight away.
void World::destroy(GameObject& object, float delay) {
    pendingDestroys_.push_back({Ref<GameObject>(object), {}, clock_.time() + std::max(delay, 0.f)});
    if (delay <= 0.f) object.destroyPending_ = true;
}

// Shares the queue with objects, so requests due in the same pass are handled in the order they
// were made.
void World::destroy(Component& component, float delay) {
    pendingDestroys_.push_back({{}, Ref<Component>(component), clock_.time() + std::max(delay, 0.f)});
}

void World::markSurvivesLoads(GameObject& object) {
    if (object.parent_) {
        // Only roots are carried over, as a whole.
        Vec3 position = object.transform().position();
        Quat rotation = object.transform().rotation();
        // Losing the parent changes what the local values mean, so the world position and rotation
        // read above are written back. The local scale stays as it is.
        place(detach(object), nullptr);
        object.transform().setPosition(position);
        object.transform().setRotation(rotation);
    }
    object.survivesLoads_ = true;
}

// --- searches ---

bool World::inScene(const GameObject& object) const {
    // Climbs to the topmost ancestor and looks for it among the roots. Staged and detached trees
    // are not found there.
    const GameObject* top = &object;
    while (top->parent_)
        top = top->parent_;
    // Newer roots are the likelier: they are looked at first.
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
        if (it->get() == top) return true;
    return false;
}

// True when nothing follows the object's subtree in a parent-first walk of the scene. With roots A
// and B, and C and D under B, D passes; C fails because D comes after it, and A because B does.
bool World::lastInScene(const GameObject& object) const {
    for (const GameObject* o = &object; o; o = o->parent_) {
        const auto& siblings = o->parent_ ? o->parent_->children_ : roots_;
        if (siblings.empty() || siblings.back().get() != o) return false;
    }
    return true;
}

// Patches the index only when the new subtree comes last, where appending to the tag lists keeps
// them in scene order. A stale index needs no care, as the next lookup rebuilds it.
void World::indexPlaced(GameObject& object) {
    if (tagIndexStale_ || !inScene(object)) return;
    if (!lastInScene(object)) {
        hierarchyChanged();
        return;
    }
    // The lambda is passed to itself because it cannot name itself to recurse.
    const auto add = [this](GameObject& o, const auto& self) -> void {
        indexObject(o);
        for (const auto& child : o.children_)
            self(*child, self);
    };
    add(object, add);
}

// Call while the object is still attached. If some object of the subtree is not in the list of its
// tag, the patch is given up and hierarchyChanged() is called instead.
void World::indexRemoved(GameObject& object) {
    if (tagIndexStale_ || !inScene(object)) return;
    const auto remove = [this](GameObject& o, const auto& self) -> bool {
        const auto it = objectsByTag_.find(o.tag());
        if (it == objectsByTag_.end()) return false;
        std::vector<GameObject*>& list = it->second;
        // What leaves was most often placed lately, near the end.
        const auto found = std::find(list.rbegin(), list.rend(), &o);
        if (found == list.rend()) return false;
        // The base of a reverse iterator points one past its element. In a, b, c with b found,
        // base() is at c, and stepping on once first gives b.
        list.erase(std::next(found).base());
        for (const auto& child : o.children_)
            if (!self(*child, self)) return false;
        return true;
    };
    if (!remove(object, remove)) hierarchyChanged();
}

// The object still sits in its old tag's list, and its place in the new one depends on the scene
// order, so no patch is tried. Objects outside the scene are not indexed.
void World::tagChanged(GameObject& object) {
    if (inScene(object)) hierarchyChanged();
}

void World::indexObject(GameObject& object) const {
    auto it = objectsByTag_.find(object.tag());
    if (it == objectsByTag_.end()) it = objectsByTag_.emplace(object.tag(), std::vector<GameObject*>{}).first;
    it->second.push_back(&object);
}

// Lists are emptied but kept, so their memory is reused and a tag no longer in use simply has an
// empty list.
void World::rebuildTagIndex() const {
    for (auto& [tag, objects] : objectsByTag_)
        objects.clear();
    forEachObject([&](GameObject& o) { indexObject(o); });
    tagIndexStale_ = false;
}

// Includes inactive objects; the find functions filter them. The result refers to the index
// itself, so code that changes the scene while walking it needs a copy, such as the one
// findAllWithTag() returns.
const std::vector<GameObject*>& World::objectsWithTag(std::string_view tag) const {
    static const std::vector<GameObject*> none;
    if (tagIndexStale_) rebuildTagIndex();
    const auto it = objectsByTag_.find(tag);
    return it == objectsByTag_.end() ? none : it->second;
}

GameObject* World::findWithTag(std::string_view tag) const {
    for (GameObject* o : objectsWithTag(tag))
        if (o->activeInHierarchy()) return o;
    return nullptr;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    for (GameObject* o : objectsWithTag(tag))
        if (o->activeInHierarchy()) found.push_back(o);
    return found;
}

// Without a slash, a name matches at any depth. With one, the path starts at a root: "/HUD" means
// the root HUD alone and "HUD/Bar" looks for Bar below it. Several roots may share a name, so an
// inactive or absent match moves on to the next.
GameObject* World::find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        const std::string_view path = nameOrPath.front() == '/' ? nameOrPath.substr(1) : nameOrPath;
        const auto slash = path.find('/');
        const std::string_view rootName = path.substr(0, slash);
        for (const auto& root : roots_) {
            if (root->name() != rootName) continue;
            GameObject* found =
                slash == std::string_view::npos ? root.get() : root->findChild(path.substr(slash + 1));
            if (found && found->activeInHierarchy()) return found;
        }
        return nullptr;
    }
    GameObject* found = nullptr;
    // The walk goes on after a hit; the test of found keeps the first one.
    forEachObject([&](GameObject& o) {
        if (!found && o.name() == nameOrPath && o.activeInHierarchy()) found = &o;
    });
    return found;
}

// --- lifecycle ---

void World::refreshSubtree(GameObject& root) {
    // Hooks may change the hierarchy: walk a snapshot of handles and skip what died. Hooks may also
    // switch objects themselves, so each depth of nested refreshes keeps snapshots of its own,
    // reached by index (a deeper one may move the vector); kept between calls, so switching an
    // object on or off allocates nothing once the level runs.
    const size_t depth = refreshDepth_;
    if (refreshScratch_.size() <= depth) refreshScratch_.emplace_back();
    const DepthScope scope(refreshDepth_);
    refreshScratch_[depth].objects.clear();
    // No hook runs while the snapshot is taken: one walking stack serves every depth.
    refreshStack_.clear();
    refreshStack_.push_back(&root);
    while (!refreshStack_.empty()) {
        GameObject* object = refreshStack_.back();
        refreshStack_.pop_back();
        refreshScratch_[depth].objects.emplace_back(object);
        for (auto it = object->children_.rbegin(); it != object->children_.rend(); ++it)
            refreshStack_.push_back(it->get());
    }
    for (size_t i = 0; i < refreshScratch_[depth].objects.size(); ++i) {
        GameObject* object = refreshScratch_[depth].objects[i].get();
        if (!object) continue;
        // Taken only when the object's turn comes, so components that hooks of earlier objects
        // added here are included, while those added by its own hooks are not.
        refreshScratch_[depth].behaviours.clear();
        for (const auto& component : object->components_)
            if (auto* behaviour = dynamic_cast<Behaviour*>(component.get()))
                refreshScratch_[depth].behaviours.emplace_back(behaviour);
        for (size_t j = 0; j < refreshScratch_[depth].behaviours.size(); ++j)
            if (Behaviour* b = refreshScratch_[depth].behaviours[j].get()) refreshBehaviour(*b);
    }
}

// Brings one behaviour in line with its object's active state and its own enabled_ switch. Hooks
// run only on a change, so a repeated call does not repeat them. The flags are set before each
// hook because the hook may lead back in here.
void World::refreshBehaviour(Behaviour& b) {
    if (unloading_) return;
    // Depends on the object being live, not on it being active or the behaviour enabled, unlike
    // the frame lists below.
    if ((b.classInfo().hooks & HookVisibility) && b.gameObject().live_) visibilityListeners_.add(b);
    const Ref<Behaviour> self(b);
    GameObject& object = b.gameObject();
    auto isActive = [&] { return object.live_ && object.activeInHierarchy(); };
    bool active = isActive();
    if (active && !b.created_) {
        b.created_ = true;
        guard(b, "onCreate", [&] { b.onCreate(); });
        // onCreate may have destroyed the behaviour, and then b must not be touched again.
        if (!self) return;
        // onCreate may also have switched the object off.
        active = isActive();
    }
    // enabled_ counts from here on only: a disabled behaviour on an active object still gets its
    // onCreate.
    const bool run = active && b.enabled_;
    if (run && !b.running_) {
        b.running_ = true;
        // The first time, the behaviour waits in starts_ so that onStart comes before its frame
        // hooks. Once started, it goes straight back to the frame lists.
        if (b.started_)
            addToFrameLists(b);
        else
            starts_.add(b);
        guard(b, "onEnable", [&] { b.onEnable(); });
    } else if (!run && b.running_) {
        b.running_ = false;
        removeFromLists(b);
        guard(b, "onDisable", [&] { b.onDisable(); });
    }
    // Routines end when the object goes inactive, but carry on when only the behaviour is
    // disabled. self is tested first because the hooks above may have destroyed b.
    if (self && !isActive()) routines_.stopAll(b);
}

void World::addToFrameLists(Behaviour& b) {
    const uint32_t hooks = b.classInfo().hooks;
    if (hooks & HookUpdate) updates_.add(b);
    if (hooks & HookLateUpdate) lateUpdates_.add(b);
    if (hooks & HookPhysicsStep) physicsSteps_.add(b);
}

// Leaving starts_ loses no onStart: started_ is still false, so the behaviour is queued again when
// it next runs. The visibility list is separate and stays untouched.
void World::removeFromLists(Behaviour& b) {
    starts_.remove(b);
    updates_.remove(b);
    lateUpdates_.remove(b);
    physicsSteps_.remove(b);
}

// Drops the world's references to the subtree's behaviours without calling hooks. It has to run
// before the objects are freed, or the lists would keep pointers to dead behaviours.
void World::forgetSubtree(GameObject& root) {
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* object = stack.back();
        stack.pop_back();
        for (const auto& component : object->components_)
            if (auto* b = dynamic_cast<Behaviour*>(component.get())) {
                removeFromLists(*b);
                visibilityListeners_.remove(*b);
                b->running_ = false;
                routines_.stopAll(*b);
            }
        for (const auto& child : object->children_)
            stack.push_back(child.get());
    }
}

// First marks the whole subtree as not live, then refreshes it, so that onDisable runs while the
// objects are still attached and complete. Only after that are the lists cleaned and the subtree
// detached and freed.
void World::destroyNow(GameObject& object) {
    if (Trace::on()) Trace::record("destroy", &object);
    // Behaviours that were running see onDisable, as when their object is switched off.
    object.live_ = false;
    object.destroyPending_ = true;
    {
        std::vector<GameObject*> stack{&object};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            o->live_ = false;
            for (const auto& child : o->children_)
                stack.push_back(child.get());
        }
    }
    const Ref<GameObject> handle(object);
    refreshSubtree(object);
    // An onDisable hook may already have brought about the object's destruction.
    if (!handle) return;
    forgetSubtree(object);
    std::unique_ptr<GameObject> owned = detach(object);
    owned.reset();
}

void World::destroyNow(Component& component) {
    GameObject& owner = component.gameObject();
    if (auto* b = dynamic_cast<Behaviour*>(&component)) {
        if (b->running_) {
            b->running_ = false;
            removeFromLists(*b);
            guard(*b, "onDisable", [&] { b->onDisable(); });
        }
        // Needed for behaviours that were not running too, and onDisable may have put this one
        // back on a list.
        removeFromLists(*b);
        visibilityListeners_.remove(*b);
        routines_.stopAll(*b);
    }
    std::erase_if(owner.components_, [&](const auto& c) { return c.get() == &component; });
    ++GameObject::receiverRevision_;
}

// Systems are told first, while the scene is still whole. From then on unloading_ keeps lifecycle
// hooks from running, so unloaded behaviours get no onDisable.
void World::unloadScene() {
    forEachSystem([](EngineSystem& system) { system.sceneUnloading(); });
    unloading_ = true;
    hierarchyChanged();
    std::vector<std::unique_ptr<GameObject>> kept;
    for (auto& root : roots_) {
        if (root->survivesLoads_) {
            // Moving a surviving root out leaves a null in roots_.
            kept.push_back(std::move(root));
        } else {
            forgetSubtree(*root);
        }
    }
    std::vector<std::unique_ptr<GameObject>> dropped = std::move(roots_);
    // roots_ holds only the survivors before the rest is freed, so a search made during the
    // destruction does not meet dying roots.
    roots_ = std::move(kept);
    dropped.clear(); // the non-null remainder are the unloaded roots
    unloading_ = false;
    // Requests whose target went with the scene are dropped; delayed ones for surviving objects
    // stay.
    pendingDestroys_.erase(std::remove_if(pendingDestroys_.begin(), pendingDestroys_.end(),
                                          [](const PendingDestroy& p) { return !p.object && !p.component; }),
                           pendingDestroys_.end());
    // Has to follow the destruction above, because a routine counts as orphaned only once its
    // owner is gone.
    routines_.dropOrphans();
    compactLists();
}

// --- the frame loop ---

void World::addSystem(EngineSystem& system) {
    // Adding a system twice lists it once, so it is called once per pass.
    if (std::find(systems_.begin(), systems_.end(), &system) == systems_.end()) systems_.push_back(&system);
}

void World::removeSystem(EngineSystem& system) {
    // A hole, not an erase: a frame may be walking the list.
    for (EngineSystem*& entry : systems_)
        if (entry == &system) {
            entry = nullptr;
            systemHoles_ = true;
        }
}

// tick() calls this after its last pass over the systems, when the entries can shift.
void World::compactSystems() {
    if (!systemHoles_) return;
    std::erase(systems_, nullptr);
    systemHoles_ = false;
}

// Takes ownership until the world ends and enters the system both under its slot and in the list
// the frame walks. Slots skipped by the growth hold null.
EngineSystem& World::keepSystem(size_t slot, std::unique_ptr<EngineSystem> system) {
    EngineSystem& kept = *system;
    ownedSystems_.push_back(std::move(system));
    if (systemsBySlot_.size() <= slot) systemsBySlot_.resize(slot + 1, nullptr);
    systemsBySlot_[slot] = &kept;
    addSystem(kept);
    return kept;
}

// An exception is reported and the walk goes on, so one failing hook does not cost the other
// behaviours their turn. Empty places are skipped; they go when compactLists() runs.
template <void (Behaviour::*hook)()> void World::runFrameHook(HookList& list, const char* name) {
    for (size_t i = 0; i < list.size(); ++i) {
        Behaviour* b = list.at(i);
        if (!b) continue;
        try {
            (b->*hook)();
        } catch (const std::exception& e) {
            reportError(*b, name, e.what());
        } catch (...) {
            reportError(*b, name, "unknown exception");
        }
    }
}

// Starts come first, so a behaviour has had onStart before its first physics step or update.
// Invokes and routines follow onUpdate, systems then advance, and onLateUpdate sees the result
// before present(). Objects destroyed during the frame stay in place through present() and are
// gone by endFrame().
void World::tick(float unscaledSeconds) {
    // Hooks reach their world through current(), so this one has to be current during its frame
    // even if another was made later.
    World* const outer = currentWorld;
    currentWorld = this;
    clock_.beginFrame(unscaledSeconds);
    runStarts();
    runPhysicsSteps();
    runFrameHook<&Behaviour::onUpdate>(updates_, "onUpdate");
    invokes_.runDue();
    routines_.runDue();
    forEachSystem([&](EngineSystem& system) { system.advance(clock_.deltaTime()); });
    runFrameHook<&Behaviour::onLateUpdate>(lateUpdates_, "onLateUpdate");
    forEachSystem([](EngineSystem& system) { system.present(); });
    flushDestructions();
    forEachSystem([](EngineSystem& system) { system.endFrame(); });
    // The lists are walked by index, so they are squeezed only after the frame's walks are done.
    compactLists();
    compactSystems();
#ifdef FORMSHIFT_VALIDATE
    validateFrame();
#endif
    clock_.endFrame();
    currentWorld = outer;
}

std::vector<std::string> World::validationProblems() const {
    return WorldValidator(*this).problems();
}

// Logs the full list of problems before aborting, not just the first.
void World::validateFrame() const {
    const std::vector<std::string> problems = validationProblems();
    if (problems.empty()) return;
    for (const std::string& problem : problems)
        Log::error("validation, frame " + std::to_string(clock_.currentFrame()) + ": " + problem);
    // As a debug build's assertion: carrying on would only bury the first broken rule under others.
    std::abort();
}

void World::runStarts() {
    // Behaviours that become due while these run start in the next frame.
    for (Behaviour* b : starts_.takeAll()) {
        // An earlier onStart in this batch may have switched this behaviour off. It is then
        // skipped with started_ still false, and queued anew when it runs again.
        if (!b->running_ || b->started_) continue;
        b->started_ = true;
        // Switched off and on again by an earlier onStart, it was queued for the next frame as well.
        starts_.remove(*b);
        // Comes before onStart, so that an onStart that disables its behaviour takes it off these
        // lists again. Added afterwards, it would be listed although switched off.
        addToFrameLists(*b);
        guard(*b, "onStart", [&] { b->onStart(); });
    }
}

// A frame may owe no step or several. Each step runs the hooks and then the systems, so the hooks
// of a second step see the outcome of the first. The clock's flag covers both halves.
void World::runPhysicsSteps() {
    const int steps = clock_.takeDuePhysicsSteps();
    for (int step = 0; step < steps; ++step) {
        clock_.setInPhysicsStep(true);
        runFrameHook<&Behaviour::onPhysicsStep>(physicsSteps_, "onPhysicsStep");
        forEachSystem([&](EngineSystem& system) { system.stepPhysics(clock_.physicsStep()); });
        clock_.setInPhysicsStep(false);
    }
}

void World::flushDestructions() {
    // Destroying may run onDisable hooks that destroy more; those are handled in the same pass.
    for (size_t i = 0; i < pendingDestroys_.size(); ++i) {
        // The tolerance lets a request fall on its intended frame despite rounding: one due at 2.0
        // is carried out at 1.9999995.
        if (clock_.time() + 1e-6 < pendingDestroys_[i].due) continue;
        // Copied and cleared before the work, since hooks run by destroyNow() may queue more and
        // make the vector reallocate, and a handled request must not be met twice.
        const PendingDestroy pending = pendingDestroys_[i];
        pendingDestroys_[i] = {};
        // A target that died earlier, such as a child destroyed along with its parent, gives null
        // and nothing happens.
        if (GameObject* object = pending.object.get())
            destroyNow(*object);
        else if (Component* component = pending.component.get())
            destroyNow(*component);
    }
    // Removes handled requests and those whose target is gone; the ones not yet due remain for
    // later frames.
    std::erase_if(pendingDestroys_, [](const PendingDestroy& p) { return !p.object && !p.component; });
}

void World::compactLists() {
    starts_.compact();
    updates_.compact();
    lateUpdates_.compact();
    physicsSteps_.compact();
    visibilityListeners_.compact();
}

} // namespace engine
