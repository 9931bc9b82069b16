#include "level/EnemyStatsLabel.h"

#include "platform/core/World.h"
#include "platform/localization/Localization.h"

#include <charconv>

void EnemyStatsLabel::onStart() {
    const std::string& name = gameObject().name();
    if (!enemy)
        for (engine::GameObject* candidate : world().objectsWithTag("Enemy"))
            if (candidate->name() == name) {
                enemy = candidate;
                break;
            }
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
