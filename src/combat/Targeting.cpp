/*
 * Lets the player step through enemies with Tab and tints the selected one red. Two seconds after
 * the start the tagged enemies are added to targets, and AddTarget can append more at other times.
 * A press with no live selection sorts the list by distance and takes the nearest; later presses
 * follow the list's order through nextLiveTarget. Colour and selection change together:
 * DeSelectTarget, then the new choice, then SelectTarget.
 */
#include "combat/Targeting.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <limits>

engine::Ref<Targeting> Targeting::instance;

namespace {

constexpr float gatherDelay = 2.f;
constexpr engine::Color red{1.f, 0.f, 0.f, 1.f};
constexpr engine::Color white{1.f, 1.f, 1.f, 1.f};

// The renderer that shows an enemy's selection: the one on its child 2, if the model has one.
engine::MeshRenderer* selectionRenderer(engine::GameObject* enemy) {
    // Child 2 exists only from three children on.
    if (!enemy || enemy->childCount() < 3) return nullptr;
    return enemy->child(2).getComponent<engine::MeshRenderer>();
}

} // namespace

void Targeting::onStart() {
    instance = this;
    targets.clear();
    selectedTarget.reset();
    myTransform = &gameObject();
    startRoutine(Addenemies(), "Addenemies");
}

engine::Routine Targeting::Addenemies() {
    co_await engine::waitSeconds(gatherDelay);
    AddAllEnemies();
}

void Targeting::AddAllEnemies() {
    // Appends without clearing, so enemies handed to AddTarget during the delay stay in the list.
    for (engine::GameObject* enemy : world().findAllWithTag("Enemy"))
        targets.emplace_back(enemy);
}

void Targeting::AddTarget(engine::GameObject& enemy) {
    targets.emplace_back(enemy);
}

void Targeting::onUpdate() {
    if (engine::Input::getKeyDown(engine::Key::Tab)) TargetEnemy();
}

void Targeting::TargetEnemy() {
    // With nothing gathered there is nothing to select.
    if (targets.empty()) return;
    // A selected enemy that has since been destroyed also leads here, so the choice starts again
    // from the nearest.
    if (!selectedTarget) {
        SortTargetByDistance();
        // Destroyed enemies sort last: the front is gone only when all are.
        selectedTarget = targets.front();
    } else {
        // The place is looked up before DeSelectTarget clears selectedTarget. A selection that is
        // not in the list gives -1, from which the next step is entry 0.
        const auto found = std::find(targets.begin(), targets.end(), selectedTarget);
        const int i = found == targets.end() ? -1 : static_cast<int>(found - targets.begin());
        engine::Log::message(std::to_string(i));
        DeSelectTarget();
        selectedTarget = nextLiveTarget(i);
    }
    SelectTarget();
}

engine::Ref<engine::GameObject> Targeting::nextLiveTarget(int after) const {
    // The list is never cleaned: a press steps over destroyed entries instead of selecting nothing.
    const int n = static_cast<int>(targets.size());
    // With four entries and after = 2 the order is 3, 0, 1, 2. The last step returns to the start,
    // so a sole survivor is selected again.
    for (int step = 1; step <= n; ++step) {
        const engine::Ref<engine::GameObject>& candidate = targets[static_cast<size_t>((after + step) % n)];
        if (candidate) return candidate;
    }
    return {};
}

void Targeting::SortTargetByDistance() {
    const engine::Vec3 origin = myTransform->transform().position();
    // Destroyed enemies (the list is never cleaned) sort last.
    auto distance = [&](const engine::Ref<engine::GameObject>& target) {
        const engine::GameObject* object = target.get();
        return object ? glm::distance(object->transform().position(), origin)
                      : std::numeric_limits<float>::infinity();
    };
    std::sort(targets.begin(), targets.end(),
              [&](const auto& a, const auto& b) { return distance(a) < distance(b); });
}

void Targeting::SelectTarget() {
    if (auto* renderer = selectionRenderer(selectedTarget.get())) renderer->setMaterialColor(red);
}

void Targeting::DeSelectTarget() {
    // The renderer is found through selectedTarget, so the colour goes back before the reset.
    if (auto* renderer = selectionRenderer(selectedTarget.get())) renderer->setMaterialColor(white);
    selectedTarget.reset();
}

void Targeting::reflect(engine::ClassBuilder<Targeting>& c) {
    c.field("targets", &Targeting::targets);
    c.field("selectedTarget", &Targeting::selectedTarget);
    c.field("myTransform", &Targeting::myTransform);
    c.method("AddAllEnemies", &Targeting::AddAllEnemies);
    c.method("Addenemies", &Targeting::Addenemies);
}

ENGINE_REGISTER(Targeting)
