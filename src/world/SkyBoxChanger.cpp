#include "world/SkyBoxChanger.h"

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/render/RenderSettings.h"

engine::Ref<SkyBoxChanger> SkyBoxChanger::instance;

void SkyBoxChanger::onStart() {
    instance = this;
}

void SkyBoxChanger::onTriggerLeft(engine::Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    // Only a crossing is a dive: a form switched off inside the volume (a change of form on the deck)
    // also ends the overlap, but the hero is still above water.
    if (!other.isInPhysicsWorld()) return;
    // The slab lies just above the surface: leaving it upwards (jumping clear of the water) is no dive.
    if (other.transform().position().y >= transform().position().y) return;
    engine::Log::message("underwater");
    ChangeUnderWaterSkyBox();
    startRoutine(TurnOnDefaultSkyBox(), "TurnOnDefaultSkyBox");
}

void SkyBoxChanger::ChangeUnderWaterSkyBox() {
    cam->clearFlags = engine::CameraClearFlags::SolidColor;
    cam->backgroundColor = Bgcolor;
    engine::RenderSettings::current().fog = true;
    DirLight->setActive(false);
}

engine::Routine SkyBoxChanger::TurnOnDefaultSkyBox() {
    co_await engine::waitSeconds(0.1f);
    DefaultSkyBox->setActive(true);
    gameObject().setActive(false);
}

void SkyBoxChanger::reflect(engine::ClassBuilder<SkyBoxChanger>& c) {
    c.triggersOnlyFromTag("Player");
    c.field("SkyBox", &SkyBoxChanger::SkyBox);
    c.field("DirLight", &SkyBoxChanger::DirLight);
    c.field("cam", &SkyBoxChanger::cam);
    c.field("Bgcolor", &SkyBoxChanger::Bgcolor);
    c.field("DefaultSkyBox", &SkyBoxChanger::DefaultSkyBox);
    c.method("ChangeUnderWaterSkyBox", &SkyBoxChanger::ChangeUnderWaterSkyBox);
    c.method("TurnOnDefaultSkyBox", &SkyBoxChanger::TurnOnDefaultSkyBox);
}

ENGINE_REGISTER(SkyBoxChanger)
