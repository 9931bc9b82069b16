#pragma once

#include <vector>

#include "platform/core/Reflect.h"

// The hero of a level: owns the three form objects, of which the active one is in play.
class PlayerController : public engine::Behaviour {
public:
    static engine::Ref<PlayerController> instance;

    std::vector<engine::Ref<engine::GameObject>> player; // slots: 0 person, 1 fish, 2 bee
    engine::Ref<engine::GameObject> raycaster;
    int Person = 0;
    int car = 1;
    int Helicopter = 2;

    // The form in play: the last slot whose own flag is on, or slot 0 when none is.
    engine::Ref<engine::GameObject> ActiveGameObject() const;

    void onCreate() override;

    static void reflect(engine::ClassBuilder<PlayerController>& c);
};
