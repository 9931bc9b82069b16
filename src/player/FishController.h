#pragma once

#include "platform/animation/Animator.h"
#include "platform/core/Reflect.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Button.h"
#include "story/DialogueTrigger.h"

#include <vector>

// Steers a form of the hero through the water by setting its body's velocity, keeps it below the
// water line, arms the checker while it is under water, and holds the helicopter warning routines.
class FishController : public engine::Behaviour {
public:
    // The last controller that passed its first frame.
    static engine::Ref<FishController> instance;

    std::vector<engine::Ref<engine::GameObject>> bubbles;
    engine::Ref<engine::RigidBody> body;
    float UpForce = 5.f; // rewritten every frame by the height rule
    float ForwardForce = 5.f;
    float DownForce = 5.f;
    bool speedUp = false;
    bool speedDown = false;
    engine::Ref<engine::GameObject> camera;
    engine::Ref<engine::Animator> FishAnimator;
    bool isForward = false;   // unused
    bool tiltback = false;    // unused
    bool defaultState = true; // unused
    engine::Ref<engine::GameObject> UpButton;
    engine::Ref<engine::Button> helicopterButton;     // unused
    engine::Ref<engine::Button> helicopterWarningBtn; // unused
    bool warning = true;                              // unused
    engine::Ref<DialogueTrigger> heliWarning;
    engine::Ref<engine::GameObject> explo1;
    engine::Ref<engine::GameObject> explo2;
    engine::Ref<engine::GameObject> fish; // unused
    int temp = 0;                         // HelicopterWarning calls so far
    bool EndUp = false;                   // above the water line

    void SpeedUpTrue() { speedUp = true; }
    void SpeedUpFalse() { speedUp = false; }
    void SpeedDownTrue() { speedDown = true; }
    void SpeedDownFalse() { speedDown = false; }
    void TransformHeli();
    void HelicopterWarning();
    engine::Routine DestroyHeli();

    void onStart() override;
    void onUpdate() override;
    void onPhysicsStep() override;
    void onCollision(engine::Collision& collision) override;

    static void reflect(engine::ClassBuilder<FishController>& c);

private:
    // A climb by the up button ends at the surface: the form goes back just under the line.
    void stopClimbAtTheSurface();
    // Out of the water nothing lifts the form further: a beach's slope carries it up, but once the
    // slope ends it does not sail on into the air.
    void stopRising();
};
