#pragma once

#include "platform/core/Reflect.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

// An entry of the enemy list: finds its enemy (the enemy object of the entry's own name in the level
// in play, as the enemy's health finds the entry's bar) and names it on its label until the list writes the
// enemy's distance there: "Enemy 3" for the entry named "2", in the player's language.
class EnemyStatsLabel : public engine::Behaviour {
public:
    engine::Ref<engine::Text> label;
    // The picture of the enemy's kind ("kind-ground", "kind-air" or "kind-water"), set by the list.
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::GameObject> enemy;
    std::string phrase = "ui.enemy";

    void onStart() override;
    // False until the entry has started and looked for its enemy.
    bool lookedForEnemy() const { return lookedForEnemy_; }

    static void reflect(engine::ClassBuilder<EnemyStatsLabel>& c);

private:
    engine::GameObject* enemyNamed(const std::string& name) const;

    bool lookedForEnemy_ = false;
};
