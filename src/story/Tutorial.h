#pragma once

#include "platform/core/Reflect.h"

#include <vector>

// The tutorial level's script: three steps, each a dialogue that says what to do and then waits
// for one tutorial enemy to be gone; when the third is gone the level is complete.
class Tutorial : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> TutorialEnemies;  // in step order
    std::vector<engine::Ref<engine::GameObject>> TutorialTriggers; // each carries a step's DialogueTrigger
    engine::Ref<engine::GameObject> StartLevelTrigger;
    bool ShowDialogue = true;
    bool first = false;
    bool second = false;
    bool third = false;

    engine::Routine Second();
    engine::Routine Third();

    void onStart() override;
    void onUpdate() override;
    static void reflect(engine::ClassBuilder<Tutorial>& c);

private:
    engine::Routine First();
    engine::Routine StartLevel();
    void openStep(size_t step);
    bool enemyGone(size_t step) const;
};
