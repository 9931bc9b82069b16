#include "player/RaiderTireRotator.h"

namespace {
constexpr float degreesPerFrame = 10.f; // per frame, not per second
} // namespace

void RaiderTireRotator::onStart() {
    BeamGun->fireOn();
}

void RaiderTireRotator::onUpdate() {
    // at(): a scene with fewer than four tyres gets an error line, not a stray write.
    CarTyres.at(0)->transform().rotate(engine::axes::right, degreesPerFrame);
    CarTyres.at(1)->transform().rotate(engine::axes::right, degreesPerFrame);
    CarTyres.at(2)->transform().rotate(engine::axes::right, -degreesPerFrame);
    CarTyres.at(3)->transform().rotate(engine::axes::right, -degreesPerFrame);
}

void RaiderTireRotator::reflect(engine::ClassBuilder<RaiderTireRotator>& c) {
    c.field("CarTyres", &RaiderTireRotator::CarTyres);
    c.field("BeamGun", &RaiderTireRotator::BeamGun);
}

ENGINE_REGISTER(RaiderTireRotator)
