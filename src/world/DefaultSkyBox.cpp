/*
 * Gives the scene its above-water look when the hero rises into the volume: the callback filters
 * the entry, applies the look at once, then starts the delayed hand-over.
 */
#include "world/DefaultSkyBox.h"

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/render/RenderSettings.h"

engine::Ref<DefaultSkyBox> DefaultSkyBox::instance;

void DefaultSkyBox::onStart() {
    instance = this;
}

void DefaultSkyBox::onTriggerEntered(engine::Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    // Only coming up from below is surfacing; a bee coming down onto the water is still above it.
    if (other.transform().position().y > transform().position().y) return;
    // Equal heights get here too: a form at y 2 in a volume at y 2 surfaces, while SkyBoxChanger
    // takes the same tie as no dive.
    engine::Log::message("Default");
    ChangeSkyBox();
    startRoutine(TurnOnUnderWaterSkyBox(), "TurnOnUnderWaterSkyBox");
}

void DefaultSkyBox::ChangeSkyBox() {
    engine::RenderSettings::current().skybox = SkyBox;
    cam->clearFlags = engine::CameraClearFlags::Skybox;
    engine::RenderSettings::current().fog = false;
    DirLight->setActive(true);
}

engine::Routine DefaultSkyBox::TurnOnUnderWaterSkyBox() {
    co_await engine::waitSeconds(1.f);
    UnderWaterSkyBox->setActive(true);
    // Last, so that the two switches are not both off in between.
    gameObject().setActive(false);
}

void DefaultSkyBox::reflect(engine::ClassBuilder<DefaultSkyBox>& c) {
    // The same tag as in onTriggerEntered; change both together.
    c.triggersOnlyFromTag("Player");
    c.field("SkyBox", &DefaultSkyBox::SkyBox);
    c.field("DirLight", &DefaultSkyBox::DirLight);
    c.field("cam", &DefaultSkyBox::cam);
    c.field("Bgcolor", &DefaultSkyBox::Bgcolor);
    c.field("UnderWaterSkyBox", &DefaultSkyBox::UnderWaterSkyBox);
    c.method("ChangeSkyBox", &DefaultSkyBox::ChangeSkyBox);
    c.method("TurnOnUnderWaterSkyBox", &DefaultSkyBox::TurnOnUnderWaterSkyBox);
}

ENGINE_REGISTER(DefaultSkyBox)
