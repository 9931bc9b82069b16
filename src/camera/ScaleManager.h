#pragma once

#include "platform/core/Reflect.h"
#include "platform/ui/Image.h"

// Turns its object towards the hero and scales the aiming image by the offset between the two.
class ScaleManager : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> Player;
    engine::Ref<engine::Image> shootingTarget;
    float maxScale = 1.f;  // read by nothing
    float minScale = 0.2f; // read by nothing

    void onUpdate() override;

    static void reflect(engine::ClassBuilder<ScaleManager>& c);

private:
    engine::Vec3 distance{0.f}; // the last offset from the image to the hero
};
