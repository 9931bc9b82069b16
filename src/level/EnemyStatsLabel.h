#pragma once

#include "platform/core/Reflect.h"
#include "platform/ui/Text.h"

// Names an enemy stats entry on its bar: "Enemy 3" for the entry named "2" (the entries are
// numbered from 0 in the order the level's enemies stand), in the player's language.
class EnemyStatsLabel : public engine::Behaviour {
public:
    engine::Ref<engine::Text> label;
    std::string phrase = "ui.enemy";

    void onStart() override;

    static void reflect(engine::ClassBuilder<EnemyStatsLabel>& c);
};
