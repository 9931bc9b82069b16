#pragma once

#include <string>
#include <vector>

namespace engine {

// A subsystem that the frame loop drives at its fixed points (physics, tweens, navigation,
// rendering). The world does not own its systems.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // After the behaviours' onPhysicsStep, once per physics step.
    virtual void stepPhysics(float /*step*/) {}
    // After the delayed calls and routines: tweens and navigation agents move here.
    virtual void advance(float /*deltaTime*/) {}
    // After the onLateUpdates: visibility events and drawing.
    virtual void present() {}
    // Before the objects of a scene are removed without hooks.
    virtual void sceneUnloading() {}
    // Last in the frame, after the destructions: a scene load asked for during the frame happens here.
    virtual void endFrame() {}
    // Adds a line to `problems` for each of its own rules that does not hold (the validation build
    // asks after every frame).
    virtual void validate(std::vector<std::string>& /*problems*/) const {}
};

} // namespace engine
