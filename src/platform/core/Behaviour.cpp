/*
 * Passes a behaviour's requests on to its world: enabling, routines and delayed calls by name.
 * Little state is kept here beyond the enabled flag, since the world's routine and invoke
 * schedulers do the timing. The behaviour passes itself along as owner, so stopAllRoutines and
 * cancelInvoke can name it without an id.
 */
#include "platform/core/Behaviour.h"

#include "platform/core/Trace.h"
#include "platform/core/World.h"

namespace engine {

void Behaviour::traceCall(std::string_view method, std::string_view detail) const {
    if (Trace::on()) Trace::record("gameCall", &gameObject(), method, nullptr, detail);
}

void Behaviour::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // While a scene or template is still being built only the flag is stored; a live object has
    // its hooks brought in line with the new flag at once.
    if (!gameObject().isLive()) return;
    if (Trace::on()) Trace::record(enabled ? "enable" : "disable", &gameObject(), classInfo().name);
    world().refreshBehaviour(*this);
}

RoutineId Behaviour::startRoutine(Routine routine, std::string_view name) {
    // A routine of an inactive object would end at once; it is not started at all.
    if (!gameObject().isLive() || !gameObject().activeInHierarchy()) {
        Log::warning(classInfo().name + ": routine " + (name.empty() ? std::string("?") : std::string(name)) +
                     " not started because \"" + gameObject().name() + "\" is inactive");
        // 0 tells the caller that nothing was started.
        return 0;
    }
    return world().routines().start(*this, std::move(routine), name);
}

void Behaviour::stopRoutine(RoutineId id) {
    world().routines().stop(id);
}

void Behaviour::stopAllRoutines() {
    world().routines().stopAll(*this);
}

void Behaviour::invoke(const std::string& method, float delay) {
    // Interval 0 with false asks for a single call; invokeRepeating passes its interval and true.
    world().invokes().schedule(*this, method, delay, 0.f, false);
}

void Behaviour::invokeRepeating(const std::string& method, float delay, float interval) {
    world().invokes().schedule(*this, method, delay, interval, true);
}

void Behaviour::cancelInvoke() {
    world().invokes().cancel(*this);
}

void Behaviour::cancelInvoke(const std::string& method) {
    world().invokes().cancel(*this, method);
}

bool Behaviour::isInvoking(const std::string& method) const {
    return world().invokes().isScheduled(*this, method);
}

} // namespace engine
