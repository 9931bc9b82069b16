#pragma once

#include "platform/core/Color.h"
#include "platform/core/Reflect.h"
#include "platform/render/Camera.h"

#include <string>

// The surfacing switch: when the hero enters its trigger volume it brings the sky back, then hands
// over to the diving switch.
class DefaultSkyBox : public engine::Behaviour {
public:
    static engine::Ref<DefaultSkyBox> instance; // set before its first frame; nothing reads it

    std::string SkyBox; // the sky material shown above water
    engine::Ref<engine::GameObject> DirLight;
    engine::Ref<engine::Camera> cam;
    engine::Color Bgcolor;                            // not read here
    engine::Ref<engine::GameObject> UnderWaterSkyBox; // the object of the diving switch

    // The sky material, the camera clearing to it, fog off, directional light on.
    void ChangeSkyBox();

    void onStart() override;
    void onTriggerEntered(engine::Collider& other) override;

    static void reflect(engine::ClassBuilder<DefaultSkyBox>& c);

private:
    // After 1 s arms the diving switch and switches this one off.
    engine::Routine TurnOnUnderWaterSkyBox();
};
