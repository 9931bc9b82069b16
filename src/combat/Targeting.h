#pragma once

#include "platform/core/Reflect.h"

#include <vector>

// Steps a selection through the level's enemies, nearest first, on each press of Tab; the selected
// enemy's child 2 is tinted red. The enemies are gathered once, 2 s after the first frame.
class Targeting : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> targets;
    engine::Ref<engine::GameObject> selectedTarget;
    engine::Ref<engine::GameObject> myTransform;
    static engine::Ref<Targeting> instance;

    void AddAllEnemies();
    void AddTarget(engine::GameObject& enemy);
    engine::Routine Addenemies();

    void onStart() override;
    void onUpdate() override;

    static void reflect(engine::ClassBuilder<Targeting>& c);

private:
    void TargetEnemy();
    void SelectTarget();
    void DeSelectTarget();
    void SortTargetByDistance();
    // The first entry after index `after`, wrapping round, whose enemy still exists; none if none.
    engine::Ref<engine::GameObject> nextLiveTarget(int after) const;
};
