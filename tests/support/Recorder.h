#pragma once

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

#include <string>
#include <vector>

namespace testing_support {

// Every hook call of every Recorder, as "hook:label", in order.
std::vector<std::string>& hookLog();

// A behaviour that writes each hook it receives to hookLog(), and can run a scripted action on a hook.
class Recorder : public engine::Behaviour {
public:
    std::string label;
    engine::Ref<engine::GameObject> other;
    engine::Ref<Recorder> partner;
    int received = 0;
    float lastAmount = 0.f;

    std::function<void(Recorder&)> onStartAction;
    std::function<void(Recorder&)> onUpdateAction;

    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onStart() override {
        note("start");
        if (onStartAction) onStartAction(*this);
    }
    void onUpdate() override {
        note("update");
        if (onUpdateAction) onUpdateAction(*this);
    }
    void onLateUpdate() override { note("late"); }
    void onPhysicsStep() override { note("physics"); }
    void onDisable() override { note("disable"); }

    void Ping() {
        ++received;
        note("ping");
    }
    void Hit(float amount) {
        ++received;
        lastAmount = amount;
        note("hit");
    }
    engine::Routine Wait(float seconds);

    static void reflect(engine::ClassBuilder<Recorder>& c);

private:
    void note(const char* hook) { hookLog().push_back(std::string(hook) + ":" + label); }
};

// Only the hooks that matter for ordering tests across frames (no late/physics noise).
std::vector<std::string> without(const std::vector<std::string>& log, const std::vector<std::string>& hooks);

} // namespace testing_support
