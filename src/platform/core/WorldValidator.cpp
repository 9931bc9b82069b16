/*
 * Compares the world's bookkeeping with the state it is derived from and returns each mismatch as
 * a line of text. The frame lists are checked in both directions, from list entry to behaviour and
 * then from each behaviour in the scene to the lists, so both stray and missing entries show. The
 * tag index is then held against a fresh walk, and each system appends its own findings. The
 * checks share one vector and carry on after a mismatch. They expect a frame's end, when a hole in
 * a list counts as an error.
 */
#include "platform/core/WorldValidator.h"

#include "platform/core/World.h"

#include <map>

namespace engine {
namespace {

std::string nameOf(const Behaviour& b) {
    return b.classInfo().name + " on \"" + b.gameObject().path() + "\"";
}

} // namespace

std::vector<std::string> WorldValidator::problems() const {
    std::vector<std::string> found;
    checkLists(found);
    checkBehaviours(found);
    checkTagIndex(found);
    // A removed system leaves a null entry until the frame's end, hence the test.
    for (const EngineSystem* system : world_.systems_)
        if (system) system->validate(found);
    return found;
}

void WorldValidator::checkLists(std::vector<std::string>& problems) const {
    struct Listed {
        const HookList& list;
        const char* name;
        uint32_t hook; // the class hook that puts a started behaviour on it; 0 for the start queue
    };
    const Listed lists[] = {{world_.starts_, "start queue", 0},
                            {world_.updates_, "update list", HookUpdate},
                            {world_.lateUpdates_, "late-update list", HookLateUpdate},
                            {world_.physicsSteps_, "physics-step list", HookPhysicsStep}};
    for (const Listed& l : lists)
        for (size_t i = 0; i < l.list.size(); ++i) {
            const Behaviour* b = l.list.at(i);
            // Nothing more can be asked of a hole, and the checks below dereference the entry.
            if (!b) {
                problems.push_back(std::string("the ") + l.name + " keeps a hole past the frame's end");
                continue;
            }
            if (!l.list.holdsAt(*b, i))
                problems.push_back(nameOf(*b) + " sits at " + std::to_string(i) + " of the " + l.name +
                                   " but holds another place");
            if (!b->running_) problems.push_back(nameOf(*b) + " is on the " + l.name + " but not running");
            // The start queue (hook 0) may hold only behaviours that have not started, the other
            // lists only started ones.
            if (l.hook == 0 ? b->started_ : !b->started_)
                problems.push_back(nameOf(*b) + (b->started_ ? " has started" : " has not started") +
                                   " but is on the " + l.name);
            if (l.hook && !(b->classInfo().hooks & l.hook))
                problems.push_back(nameOf(*b) + " is on the " + l.name + " without that hook");
        }
}

void WorldValidator::checkBehaviours(std::vector<std::string>& problems) const {
    // The walk includes inactive objects, so a behaviour still running on a deactivated object is
    // caught.
    world_.forEachObject([&](const GameObject& object) {
        for (const auto& component : object.components()) {
            const auto* b = dynamic_cast<const Behaviour*>(component.get());
            if (!b) continue;
            const bool shouldRun = object.isLive() && object.activeInHierarchy() && b->enabled_;
            if (b->running_ != shouldRun)
                problems.push_back(nameOf(*b) + (b->running_ ? " runs" : " does not run") +
                                   " although its object and flag say otherwise");
            // A behaviour that does not run must be on none of the four lists; the membership test
            // below is for running ones.
            if (!b->running_) {
                if (world_.starts_.contains(*b) || world_.updates_.contains(*b) ||
                    world_.lateUpdates_.contains(*b) || world_.physicsSteps_.contains(*b))
                    problems.push_back(nameOf(*b) + " does not run but is on a frame list");
                continue;
            }
            const uint32_t hooks = b->classInfo().hooks;
            // Before its start a behaviour needs only the start queue. Afterwards each hook it has
            // requires the matching list, and a hook it lacks passes: with HookUpdate alone, only
            // updates_ must contain it.
            const bool listed = !b->started_
                                    ? world_.starts_.contains(*b)
                                    : (!(hooks & HookUpdate) || world_.updates_.contains(*b)) &&
                                          (!(hooks & HookLateUpdate) || world_.lateUpdates_.contains(*b)) &&
                                          (!(hooks & HookPhysicsStep) || world_.physicsSteps_.contains(*b));
            if (!listed) problems.push_back(nameOf(*b) + " runs but is missing from a frame list");
        }
    });
}

void WorldValidator::checkTagIndex(std::vector<std::string>& problems) const {
    // A stale index is remade at its next use; only one that claims to be current must match.
    if (world_.tagIndexStale_) return;
    std::map<std::string, std::vector<GameObject*>, std::less<>> walked;
    // The walk is pre-order, so each list comes out in scene order and the comparison below also
    // detects wrong order.
    world_.forEachObject([&](GameObject& object) { walked[object.tag()].push_back(&object); });
    for (const auto& [tag, objects] : world_.objectsByTag_) {
        const auto it = walked.find(tag);
        const size_t expected = it == walked.end() ? 0 : it->second.size();
        // A tag gone empty keeps its list, so an empty list with no walked match is valid. Testing
        // expected first keeps the end iterator from being dereferenced.
        if (objects.size() != expected || (expected && objects != it->second))
            problems.push_back("the tag index's \"" + tag + "\" list (" + std::to_string(objects.size()) +
                               " objects) is not the scene's (" + std::to_string(expected) + ")");
    }
    // The loop above sees only tags the index knows; this one finds those it lacks.
    for (const auto& [tag, objects] : walked)
        if (!world_.objectsByTag_.contains(tag))
            problems.push_back("the tag index has no list for \"" + tag + "\" (" +
                               std::to_string(objects.size()) + " objects in the scene)");
}

} // namespace engine
