#pragma once

#include "platform/animation/AnimatorController.h"
#include "platform/core/Reflect.h"

#include <set>
#include <string>
#include <vector>

namespace engine {

// Plays a state machine (an AnimatorController from scene data) on its object. The world's
// AnimationSystem advances it once a frame on scaled time, after the routines and before the late
// updates, while the animator is enabled and its object is active; otherwise it holds its state.
//
// Each step: the current state's time moves on, then, unless a transition is blending, the first
// transition that may fire does: those from "Any" first, then those from the current state, each
// group in file order. A transition fires when all its conditions hold and, if it has an exit time,
// the from-state has played at least that much; the triggers it waited for are consumed. A
// transition from "Any" never fires into the state that is already current.
class Animator : public Behaviour {
public:
    AnimatorController controller;
    // The pose set in use; empty (or unknown) means the states' own poses.
    std::string avatar;

    // Replaces the controller and starts over in its default state.
    void setController(AnimatorController replacement);

    // Unknown names (or a bool/trigger mix-up) write one warning per name and change nothing.
    void setBool(const std::string& name, bool value);
    bool getBool(const std::string& name);
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    // Jumps to the state at once, from its start, ending any transition.
    void play(const std::string& stateName);
    void setAvatar(const std::string& name);

    // The state playing, or while a transition blends, the one it leaves; empty with no states.
    std::string currentStateName();
    // The state a transition blends to, or empty.
    std::string nextStateName();
    // Passes of the current state played: 0.5 is halfway through the first; a looping state
    // counts on past 1, a state that does not loop also goes past 1 while it holds its end.
    float normalizedTime();
    bool isInTransition();
    // Each parameter's value in the controller's order; a trigger's is whether it is set.
    std::vector<bool> parameterValues();
    // The model's pose now, blended across a transition.
    PoseSample pose();

    // One step of `deltaTime` seconds (the AnimationSystem calls it).
    void advance(float deltaTime);

    void onCreate() override;
    static void reflect(ClassBuilder<Animator>& c);

private:
    bool ready() const;
    void ensureReady();
    void enter(int state);
    bool allowed(const AnimatorTransition& t) const;
    void fire(const AnimatorTransition& t);
    int parameterFor(const std::string& name, AnimatorParameterType type, const char* use);
    void warnOnce(const std::string& key, const std::string& text);
    float normalized(int state, double seconds) const;
    PoseSample sampleState(int state, double seconds) const;

    // Playback state, rebuilt whenever it no longer matches the controller.
    std::vector<char> values_;
    int current_ = -1;
    double time_ = 0.0; // seconds in the current state
    int next_ = -1;
    double nextTime_ = 0.0;
    double blendElapsed_ = 0.0;
    float blendDuration_ = 0.f;
    std::set<std::string> warned_;
    bool controllerRead_ = false;
    bool avatarRead_ = false;
};

} // namespace engine
