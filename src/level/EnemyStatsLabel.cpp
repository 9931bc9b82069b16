#include "level/EnemyStatsLabel.h"

#include "platform/core/World.h"
#include "platform/localization/Localization.h"

#include <charconv>

// Every level numbers its enemies from 0 and the levels not played wait switched off in the same scene,
// so the one in play is the one that counts; a switched-off one only when no other has the name.
engine::GameObject* EnemyStatsLabel::enemyNamed(const std::string& name) const {
    engine::GameObject* waiting = nullptr;
    for (engine::GameObject* candidate : world().objectsWithTag("Enemy")) {
        if (candidate->name() != name) continue;
        if (candidate->activeInHierarchy()) return candidate;
        if (!waiting) waiting = candidate;
    }
    return waiting;
}

void EnemyStatsLabel::onStart() {
    const std::string& name = gameObject().name();
    if (!enemy) enemy = enemyNamed(name);
    lookedForEnemy_ = true;
    engine::Text* text = label.get();
    if (!text) return;
    int index = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), index);
    const bool numbered = error == std::errc() && end == name.data() + name.size() && index >= 0;
    const std::string word = world().system<engine::Localization>().text(phrase);
    // An entry that is not numbered (made by hand in a scene) shows its own name.
    text->text = numbered ? word + " " + std::to_string(index + 1) : name;
}

void EnemyStatsLabel::reflect(engine::ClassBuilder<EnemyStatsLabel>& c) {
    c.field("label", &EnemyStatsLabel::label);
    c.field("icon", &EnemyStatsLabel::icon);
    c.field("enemy", &EnemyStatsLabel::enemy);
    c.field("phrase", &EnemyStatsLabel::phrase);
}

ENGINE_REGISTER(EnemyStatsLabel)
