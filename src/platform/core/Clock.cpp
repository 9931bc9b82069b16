#include "platform/core/Clock.h"

#include <algorithm>

namespace engine {

void Clock::setPhysicsStep(float step) {
    // A step of 0 would never end the physics loop; keep a small positive floor.
    physicsStep_ = std::max(step, 1e-4f);
}

void Clock::beginFrame(float unscaledSeconds) {
    inFrame_ = true;
    unscaledDeltaTime_ = std::clamp(unscaledSeconds, 0.f, maximumFrameTime);
    deltaTime_ = unscaledDeltaTime_ * timeScale_;
    unscaledTime_ += unscaledDeltaTime_;
    time_ += deltaTime_;
    physicsAccumulator_ += deltaTime_;
}

int Clock::takeDuePhysicsSteps() {
    // The tolerance keeps steps of exactly one frame (0.02 s at 50 fps) from slipping a frame.
    constexpr double tolerance = 1e-7;
    int steps = 0;
    while (physicsAccumulator_ + tolerance >= physicsStep_ && steps < maximumStepsPerFrame) {
        physicsAccumulator_ -= physicsStep_;
        ++steps;
    }
    if (steps == maximumStepsPerFrame) physicsAccumulator_ = std::min(physicsAccumulator_, double(physicsStep_));
    if (physicsAccumulator_ < 0.0) physicsAccumulator_ = 0.0;
    return steps;
}

} // namespace engine
