#include "level/EnemyStrip.h"

#include "combat/Health.h"
#include "level/EnemyStatsLabel.h"
#include "platform/core/World.h"
#include "player/PlayerController.h"

#include <algorithm>
#include <cmath>

namespace {

bool alive(const engine::GameObject* enemy) {
    if (!enemy || !enemy->activeInHierarchy()) return false;
    const auto* health = enemy->getComponent<Health>();
    return !health || (!health->dead && health->currentHealth > 0.f);
}

// Nearest first, ties in the entries' order. An insertion sort: a strip's handful of entries, and unlike
// std::stable_sort it takes no buffer from the heap every frame.
template <class Entries> void sortNearestFirst(Entries& entries) {
    for (size_t i = 1; i < entries.size(); ++i)
        for (size_t j = i; j > 0 && entries[j].distance < entries[j - 1].distance; --j)
            std::swap(entries[j], entries[j - 1]);
}

} // namespace

std::string EnemyStrip::distanceText(float metres) {
    return std::to_string(static_cast<int>(std::lround(std::max(metres, 0.f)))) + " m";
}

const char* EnemyStrip::kindOf(const engine::GameObject& enemy) const {
    const float y = enemy.transform().position().y;
    if (y < waterLine) return "kind-water";
    return y > waterLine + airAbove ? "kind-air" : "kind-ground";
}

void EnemyStrip::onUpdate() {
    const PlayerController* player = PlayerController::instance.get();
    const engine::GameObject* hero = player ? player->ActiveGameObject().get() : nullptr;
    const engine::Vec3 from = hero ? hero->transform().position() : transform().position();
    living_.clear();
    for (const auto& child : gameObject().children()) {
        auto* entry = child->getComponent<EnemyStatsLabel>();
        // An entry yet to start has not found its enemy.
        if (!entry || !alive(entry->enemy.get())) continue;
        living_.push_back({entry, glm::length(entry->enemy->transform().position() - from)});
    }
    sortNearestFirst(living_);
    if (living_.size() > static_cast<size_t>(std::max(shown, 0))) living_.resize(static_cast<size_t>(shown));
    for (const Near& near : living_) {
        if (engine::Text* label = near.entry->label.get()) label->text = distanceText(near.distance);
        if (engine::Image* icon = near.entry->icon.get()) icon->sprite = kindOf(*near.entry->enemy);
    }
    arrange();
}

// Only a change of who is in view moves the entries.
void EnemyStrip::arrange() {
    // Before the first arrangement every entry stands where it was made, all on top of each other.
    bool same = settled_ && inView_.size() == living_.size();
    for (size_t i = 0; same && i < living_.size(); ++i)
        same = inView_[i] == living_[i].entry;
    if (same) return;
    inView_.clear();
    for (const Near& near : living_)
        inView_.push_back(near.entry);
    // An entry yet to start stays on: switched off it would never look for its enemy.
    settled_ = true;
    for (const auto& child : gameObject().children()) {
        auto* entry = child->getComponent<EnemyStatsLabel>();
        if (!entry) continue;
        if (!entry->lookedForEnemy()) {
            settled_ = false;
            continue;
        }
        child->setActive(std::find(inView_.begin(), inView_.end(), entry) != inView_.end());
    }
    // Nearest first, one row each down from this object's position, whatever the entries' order.
    for (size_t i = 0; i < inView_.size(); ++i) {
        engine::Transform& at = inView_[i]->transform();
        const float row = static_cast<float>(i);
        at.setLocalPosition(
            {rowSize.x * 0.5f, -(row * (rowSize.y + spacing) + rowSize.y * 0.5f), at.localPosition().z});
    }
}

void EnemyStrip::reflect(engine::ClassBuilder<EnemyStrip>& c) {
    c.field("shown", &EnemyStrip::shown);
    c.field("rowSize", &EnemyStrip::rowSize);
    c.field("spacing", &EnemyStrip::spacing);
    c.field("waterLine", &EnemyStrip::waterLine);
    c.field("airAbove", &EnemyStrip::airAbove);
}

ENGINE_REGISTER(EnemyStrip)
