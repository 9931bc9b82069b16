/*
 * Runs an animator's state machine: parameter values, the current state, and the state being
 * blended to. Setters only store values; advance moves time on and decides which transition fires,
 * and pose samples the result without changing the playback times. Since the controller is a
 * public field that may be replaced at any time, the entry points that depend on playback state
 * first call ensureReady, which rebuilds that state when it no longer fits the controller.
 */
#include "platform/animation/Animator.h"

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/DataReading.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Animator::setController(AnimatorController replacement) {
    controller = std::move(replacement);
    // Reset by hand because ready() compares only counts and index ranges: a new controller with
    // as many parameters and states would pass and inherit the old playback.
    values_.clear();
    current_ = -1;
    ensureReady();
}

bool Animator::ready() const {
    const int count = static_cast<int>(controller.states.size());
    // With no states the only valid current index is -1; with states it must be a real one. A next
    // index of -1 passes in both cases, as it means no blend.
    return values_.size() == controller.parameters.size() && current_ < count && next_ < count &&
           (count == 0 ? current_ == -1 : current_ >= 0);
}

void Animator::ensureReady() {
    if (ready()) return;
    values_.clear();
    for (const AnimatorParameter& p : controller.parameters)
        values_.push_back(p.defaultValue ? 1 : 0);
    const int count = static_cast<int>(controller.states.size());
    // An out-of-range default is pulled to the nearest state: 5 with three states becomes 2.
    enter(count == 0 ? -1 : std::clamp(controller.defaultState, 0, count - 1));
}

// Starts a state from time 0 and drops a blend in progress. Parameter values are left alone, so a
// trigger that is set stays set.
void Animator::enter(int state) {
    current_ = state;
    time_ = 0.0;
    next_ = -1;
    nextTime_ = 0.0;
    blendElapsed_ = 0.0;
    blendDuration_ = 0.f;
}

void Animator::warnOnce(const std::string& key, const std::string& text) {
    // The insert reports whether the key is new, so a call repeated every frame warns once for the
    // component's lifetime.
    if (!warned_.insert(key).second) return;
    Log::warning("Animator on \"" + gameObject().name() + "\": " + text);
}

int Animator::parameterFor(const std::string& name, AnimatorParameterType type, const char* use) {
    ensureReady();
    const int index = controller.findParameter(name);
    if (index < 0) {
        warnOnce("parameter:" + name, "no parameter \"" + name + "\"");
        return -1;
    }
    if (controller.parameters[static_cast<size_t>(index)].type != type) {
        // Keyed by use as well as name, so a type mix-up gets its own warning, apart from that for
        // a missing name.
        warnOnce(std::string(use) + ":" + name, "\"" + name + "\" is not a " + use + " parameter");
        return -1;
    }
    return index;
}

void Animator::setBool(const std::string& name, bool value) {
    const int index = parameterFor(name, AnimatorParameterType::Bool, "bool");
    if (index >= 0) values_[static_cast<size_t>(index)] = value ? 1 : 0;
}

bool Animator::getBool(const std::string& name) {
    ensureReady();
    // Looks the name up directly instead of through parameterFor, which would refuse a trigger.
    const int index = controller.findParameter(name);
    if (index < 0) {
        warnOnce("parameter:" + name, "no parameter \"" + name + "\"");
        return false;
    }
    return values_[static_cast<size_t>(index)] != 0; // a trigger reads as whether it is set
}

std::vector<bool> Animator::parameterValues() {
    ensureReady();
    return std::vector<bool>(values_.begin(), values_.end());
}

void Animator::setTrigger(const std::string& name) {
    const int index = parameterFor(name, AnimatorParameterType::Trigger, "trigger");
    if (index >= 0) values_[static_cast<size_t>(index)] = 1;
}

void Animator::resetTrigger(const std::string& name) {
    const int index = parameterFor(name, AnimatorParameterType::Trigger, "trigger");
    if (index >= 0) values_[static_cast<size_t>(index)] = 0;
}

void Animator::play(const std::string& stateName) {
    ensureReady();
    const int state = controller.findState(stateName);
    if (state < 0) {
        warnOnce("state:" + stateName, "no state \"" + stateName + "\"");
        return;
    }
    enter(state);
}

void Animator::setAvatar(const std::string& name) {
    // An empty name is accepted and returns to the states' own poses; an unknown one keeps the set
    // in use.
    if (!name.empty() && !controller.hasAvatar(name)) {
        warnOnce("avatar:" + name, "no pose set \"" + name + "\"");
        return;
    }
    avatar = name;
}

std::string Animator::currentStateName() {
    ensureReady();
    return current_ < 0 ? std::string() : controller.states[static_cast<size_t>(current_)].name;
}

std::string Animator::nextStateName() {
    ensureReady();
    return next_ < 0 ? std::string() : controller.states[static_cast<size_t>(next_)].name;
}

float Animator::normalized(int state, double seconds) const {
    if (state < 0) return 0.f;
    const double length = controller.states[static_cast<size_t>(state)].length;
    // A state of length 0 counts as one pass done at once, so exit times up to 1 are met
    // immediately.
    return length > 0.0 ? static_cast<float>(seconds / length) : 1.f;
}

float Animator::normalizedTime() {
    ensureReady();
    return normalized(current_, time_);
}

bool Animator::isInTransition() {
    ensureReady();
    return next_ >= 0;
}

PoseSample Animator::sampleState(int state, double seconds) const {
    const AnimatorState& s = controller.states[static_cast<size_t>(state)];
    double phase = 0.0;
    if (s.length > 0.f) {
        if (s.loop) {
            // Only the phase wraps; the seconds run on so that a spin continues across passes.
            // With length 2, 5 seconds give phase 0.5 but a spin of 5 seconds.
            phase = std::fmod(seconds, static_cast<double>(s.length)) / s.length;
        } else {
            // Capping the seconds also stops the spin at the end, not just the bob.
            seconds = std::min(seconds, static_cast<double>(s.length)); // holds its end
            phase = seconds / s.length;
        }
    }
    return controller.poseOf(state, avatar).sample(static_cast<float>(seconds), static_cast<float>(phase));
}

PoseSample Animator::pose() {
    ensureReady();
    if (current_ < 0) return {};
    const PoseSample now = sampleState(current_, time_);
    if (next_ < 0) return now;
    // The weight is the share of the blend done: 0.1 s into a 0.4 s blend gives 0.25, a quarter of
    // the next state's pose.
    const float t = blendDuration_ > 0.f ? static_cast<float>(blendElapsed_ / blendDuration_) : 1.f;
    return AnimationPose::blend(now, sampleState(next_, nextTime_), t);
}

bool Animator::allowed(const AnimatorTransition& t) const {
    // The indices are checked here because a controller set from code has not passed the reader;
    // such a transition is simply passed over.
    if (t.to < 0 || t.to >= static_cast<int>(controller.states.size())) return false;
    // Measured in passes, not seconds: exit time 1.5 on a state of length 2 waits for 3 seconds.
    if (t.exitTime && normalized(current_, time_) < *t.exitTime) return false;
    for (const AnimatorCondition& c : t.conditions) {
        if (c.parameter < 0 || c.parameter >= static_cast<int>(values_.size())) return false;
        if ((values_[static_cast<size_t>(c.parameter)] != 0) != c.value) return false;
    }
    return true;
}

void Animator::fire(const AnimatorTransition& t) {
    // Consumes triggers only; bools keep their value. The indices need no check because allowed()
    // has passed this transition.
    for (const AnimatorCondition& c : t.conditions)
        if (controller.parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
            values_[static_cast<size_t>(c.parameter)] = 0;
    if (t.duration <= 0.f) {
        enter(t.to);
        return;
    }
    // The current state stays current and keeps its time, so it goes on moving underneath the
    // blend.
    next_ = t.to;
    nextTime_ = 0.0;
    blendElapsed_ = 0.0;
    blendDuration_ = t.duration;
}

void Animator::advance(float deltaTime) {
    ensureReady();
    if (current_ < 0) return;
    time_ += deltaTime;
    if (next_ >= 0) {
        nextTime_ += deltaTime;
        blendElapsed_ += deltaTime;
        // The target has been playing since the blend began, so it carries its time over. With
        // duration 0.3 and steps of 0.2, the second step ends the blend with the new state 0.4 s
        // in.
        if (blendElapsed_ >= blendDuration_) {
            current_ = next_;
            time_ = nextTime_;
            next_ = -1;
        }
        // Nothing can fire during a blend or on the step that ends it; a trigger set meanwhile
        // stays set for a later step.
        return;
    }
    // Returning on the first match limits a step to one transition, so two triggers set together
    // are not both consumed unless that transition names both.
    for (const AnimatorTransition& t : controller.transitions)
        if (t.from == AnimatorTransition::anyState && t.to != current_ && allowed(t)) return fire(t);
    for (const AnimatorTransition& t : controller.transitions)
        if (t.from == current_ && allowed(t)) return fire(t);
}

void Animator::onCreate() {
    ensureReady();
    // Only a warning: poseOf falls back to the states' own poses for an unknown set.
    if (!avatar.empty() && !controller.hasAvatar(avatar))
        warnOnce("avatar:" + avatar, "no pose set \"" + avatar + "\"");
    world().system<AnimationSystem>().add(*this);
}

void Animator::reflect(ClassBuilder<Animator>& c) {
    c.field("controller", &Animator::controller);
    c.field("avatar", &Animator::avatar);
    c.method("play", &Animator::play);
    c.method("setTrigger", &Animator::setTrigger);
    c.method("resetTrigger", &Animator::resetTrigger);
    c.method("setAvatar", &Animator::setAvatar);

    // The starting pose set must be one of the controller's, whichever of the two is read first.
    auto check = [](Component& component) {
        auto& self = static_cast<Animator&>(component);
        // Does nothing until both fields have been read, since the avatar can only be judged
        // against the final controller. Either hook may be the one that completes the pair.
        if (self.controllerRead_ && self.avatarRead_ && !self.avatar.empty() &&
            !self.controller.hasAvatar(self.avatar))
            throw FieldError("avatar \"" + self.avatar + "\" is not a pose set of the animator's controller");
    };
    ClassInfo& info = classInfoOf<Animator>();
    reading::checkAfterRead(info, "controller", [check](Component& component) {
        static_cast<Animator&>(component).controllerRead_ = true;
        check(component);
    });
    reading::checkAfterRead(info, "avatar", [check](Component& component) {
        static_cast<Animator&>(component).avatarRead_ = true;
        check(component);
    });
}

} // namespace engine

ENGINE_REGISTER_AS(engine::Animator, "Animator")
