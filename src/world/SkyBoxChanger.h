#pragma once

#include "platform/core/Color.h"
#include "platform/core/Reflect.h"
#include "platform/render/Camera.h"

#include <string>

// The diving switch: when the hero leaves its trigger volume it applies the underwater look, then
// hands over to the surfacing switch.
class SkyBoxChanger : public engine::Behaviour {
public:
    static engine::Ref<SkyBoxChanger> instance; // set before its first frame

    std::string SkyBox; // not read here
    engine::Ref<engine::GameObject> DirLight;
    engine::Ref<engine::Camera> cam;
    engine::Color Bgcolor;
    engine::Ref<engine::GameObject> DefaultSkyBox; // the object of the surfacing switch

    // Solid background colour, fog on, directional light off; the sky material stays.
    void ChangeUnderWaterSkyBox();
    // After 0.1 s arms the surfacing switch and switches this one off.
    engine::Routine TurnOnDefaultSkyBox();

    void onStart() override;
    void onTriggerLeft(engine::Collider& other) override;

    static void reflect(engine::ClassBuilder<SkyBoxChanger>& c);
};
