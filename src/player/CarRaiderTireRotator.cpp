#include "player/CarRaiderTireRotator.h"

namespace {
constexpr int tyreCount = 4;
constexpr float degreesPerFrame = -10.f; // per frame, not per second: faster at higher frame rates
} // namespace

void CarRaiderTireRotator::onUpdate() {
    if (!tyresRotation) return;
    // at(): a scene with fewer than four tyres gets an error line, not a stray write.
    for (int i = 0; i < tyreCount; ++i)
        CarTyres.at(i)->transform().rotate(engine::axes::forward, degreesPerFrame);
}

void CarRaiderTireRotator::reflect(engine::ClassBuilder<CarRaiderTireRotator>& c) {
    c.field("CarTyres", &CarRaiderTireRotator::CarTyres);
    c.field("tyresRotation", &CarRaiderTireRotator::tyresRotation);
    c.method("TyreRotationTrue", &CarRaiderTireRotator::TyreRotationTrue);
    c.method("TyreRotationFalse", &CarRaiderTireRotator::TyreRotationFalse);
}

ENGINE_REGISTER(CarRaiderTireRotator)
