#pragma once

#include "platform/animation/Animator.h"
#include "platform/core/Reflect.h"

#include <string>

// Shows the dialogue box's panel while its animator is in, or blending into, the open state, so the
// box appears and goes as the dialogue manager's "IsOpen" parameter drives the animation.
class DialogueBox : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> Anim;
    engine::Ref<engine::GameObject> panel;
    std::string openState = "Open";

    void onLateUpdate() override;
    static void reflect(engine::ClassBuilder<DialogueBox>& c);
};
