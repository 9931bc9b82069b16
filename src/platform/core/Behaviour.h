#pragma once

#include "platform/core/Arg.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

#include <string>
#include <string_view>

namespace engine {

class Collider;
struct Collision;

using RoutineId = uint64_t;

// A component with hooks. The engine calls them in a fixed order (see docs/engine.md); the frame
// hooks run only while the behaviour is enabled and its object is active in the scene.
class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return running_; }

    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    virtual void onUpdate() {}
    virtual void onPhysicsStep() {}
    virtual void onLateUpdate() {}
    virtual void onDisable() {}
    virtual void onTriggerEntered(Collider&) {}
    virtual void onTriggerLeft(Collider&) {}
    virtual void onCollision(Collision&) {}
    virtual void onVisible() {}
    virtual void onInvisible() {}

    // Tells the trace (when one runs) that game code called `method` of this behaviour directly, not
    // through a binding or a message, with what the call was about.
    void traceCall(std::string_view method, std::string_view detail = {}) const;

    // Timed sequences owned by this behaviour; they end when its object is deactivated or destroyed.
    RoutineId startRoutine(Routine routine, std::string_view name = {});
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    // Calls a registered method by name after `delay` seconds of scaled time (and then every
    // `interval` seconds). These keep running while the object is inactive and end with it.
    void invoke(const std::string& method, float delay);
    void invokeRepeating(const std::string& method, float delay, float interval);
    void cancelInvoke();
    void cancelInvoke(const std::string& method);
    bool isInvoking(const std::string& method) const;

protected:
    Behaviour() = default;

private:
    friend class World;
    friend class WorldValidator;
    friend class HookList;
    friend class GameObject;
    bool enabled_ = true;
    bool created_ = false; // onCreate has run
    bool running_ = false; // onEnable has run and onDisable has not
    bool started_ = false; // onStart has run
    int hookIndex_[5] = {-1, -1, -1, -1, -1};
};

} // namespace engine
