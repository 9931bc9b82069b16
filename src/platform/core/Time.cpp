/*
 * Forwards each call to the clock of World::current(), so the values are those of whichever world
 * is current, and a call made while there is none throws.
 */
#include "platform/core/Time.h"

#include "platform/core/Trace.h"
#include "platform/core/World.h"

#include <cstdio>

namespace engine {

float Time::deltaTime() {
    return World::current().clock().deltaTime();
}
float Time::unscaledDeltaTime() {
    return World::current().clock().unscaledDeltaTime();
}
float Time::time() {
    // The clock counts in double; narrowing to float loses fine steps as the time grows.
    return static_cast<float>(World::current().clock().time());
}
double Time::unscaledTime() {
    return World::current().clock().unscaledTime();
}
uint64_t Time::frameCount() {
    return World::current().clock().frameCount();
}
float Time::timeScale() {
    return World::current().clock().timeScale();
}
void Time::setTimeScale(float scale) {
    Clock& clock = World::current().clock();
    // Both values are read from the clock, before and after, so the trace shows what the clock
    // holds and not merely what was asked for.
    const float before = clock.timeScale();
    clock.setTimeScale(scale);
    // Only a change: the slow-motion writer sets the same value every frame.
    if (!Trace::on() || clock.timeScale() == before) return;
    char value[32];
    std::snprintf(value, sizeof value, "%g", static_cast<double>(clock.timeScale()));
    Trace::record("timeScale", nullptr, {}, nullptr, value);
}
float Time::fixedDeltaTime() {
    return World::current().clock().physicsStep();
}
void Time::setFixedDeltaTime(float step) {
    World::current().clock().setPhysicsStep(step);
}
int Time::targetFrameRate() {
    return World::current().clock().targetFrameRate();
}
void Time::setTargetFrameRate(int rate) {
    World::current().clock().setTargetFrameRate(rate);
}

} // namespace engine
