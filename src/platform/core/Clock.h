#pragma once

#include <cstdint>

namespace engine {

// The world's time. Scaled values stop while the time scale is 0; inside a physics step the
// frame time reads the physics step time. Nothing here reads the wall clock: the caller of
// World::tick decides how much time a frame covers.
class Clock {
public:
    static constexpr float defaultPhysicsStep = 0.02f;
    static constexpr float maximumFrameTime = 1.f / 3.f;
    static constexpr int maximumStepsPerFrame = 8;

    float deltaTime() const { return inPhysicsStep_ ? physicsStep_ : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    // Frames completed so far.
    uint64_t frameCount() const { return frameCount_; }
    // The frame in progress, or between frames the last one completed (-1 before the first).
    int64_t currentFrame() const { return static_cast<int64_t>(frameCount_) - (inFrame_ ? 0 : 1); }

    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale < 0.f ? 0.f : scale; }
    float physicsStep() const { return physicsStep_; }
    void setPhysicsStep(float step);
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int rate) { targetFrameRate_ = rate; }
    bool inPhysicsStep() const { return inPhysicsStep_; }

    // Frame loop bookkeeping, called by World::tick.
    void beginFrame(float unscaledSeconds);
    // How many physics steps are due this frame; drops what is beyond the per-frame bound.
    int takeDuePhysicsSteps();
    void setInPhysicsStep(bool inside) { inPhysicsStep_ = inside; }
    void endFrame() {
        ++frameCount_;
        inFrame_ = false;
    }

private:
    float deltaTime_ = 0.f;
    float unscaledDeltaTime_ = 0.f;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    uint64_t frameCount_ = 0;
    float timeScale_ = 1.f;
    float physicsStep_ = defaultPhysicsStep;
    double physicsAccumulator_ = 0.0;
    int targetFrameRate_ = 30;
    bool inPhysicsStep_ = false;
    bool inFrame_ = false;
};

} // namespace engine
