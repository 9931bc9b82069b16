#pragma once

#include "platform/core/Reflect.h"

#include <vector>

// The bookkeeping that the level's hero and the menu's demonstration hero share: the three form
// slots, the hand-over of the place of the form in play to the idle ones every 0.15 s, and the
// aiming object carried above the form in play and swept left and right.
class FormSlots : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> player; // slots: 0 person, 1 fish, 2 bee
    engine::Ref<engine::GameObject> raycaster;
    std::vector<engine::Ref<engine::GameObject>> enemies; // every "Enemy" at the first frame; unread
    int Person = 0;
    int car = 1;
    int Helicopter = 2;
    engine::Vec3 PlayerPos{0.f};
    engine::Quat playerRot{engine::identityRotation};
    float UpDownValue = 0.f;
    bool Up = true;

    // The form in play: the last slot whose own flag is on, or slot 0 when none is.
    engine::Ref<engine::GameObject> ActiveGameObject() const { return formInPlay(player); }
    static engine::Ref<engine::GameObject>
    formInPlay(const std::vector<engine::Ref<engine::GameObject>>& slots);

    // Starts the change to a form: 2 the bee, 1 the fish, 0 back to the person (from the bee when it is
    // out, else from the fish); other codes do nothing.
    void ChangePlayer(int i);

    void onStart() override;

    static void reflect(engine::ClassBuilder<FormSlots>& c);

protected:
    // The change sequences, each class's own.
    virtual engine::Routine PersonToFish() = 0;
    virtual engine::Routine PersonToBee() = 0;
    virtual engine::Routine CarToPerson() = 0;
    virtual engine::Routine BeeToPerson() = 0;

    void UpdateModified();
    // Polls every 0.1 s until the bee's slot is above 55, then arms the checker.
    engine::Routine turnOnPlayerChecker();
    float UpDownValues();
    // The object in slot `index`, or nullptr when the scene gives no such slot.
    engine::GameObject* slot(int index) const;
};
