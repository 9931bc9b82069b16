#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"

namespace engine {

class Behaviour;
class Clock;
struct MethodInfo;

// Delayed and repeating calls of registered methods by name, in scaled time. They keep running
// while their object is inactive and end when it is destroyed.
class InvokeScheduler {
public:
    explicit InvokeScheduler(const Clock& clock) : clock_(clock) {}

    // Returns false (after logging an error) if the behaviour's class has no such method.
    bool schedule(Behaviour& target, const std::string& method, float delay, float interval, bool repeating);
    void cancel(const Behaviour& target);
    void cancel(const Behaviour& target, const std::string& method);
    bool isScheduled(const Behaviour& target, const std::string& method) const;
    void runDue();
    void clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }
    // Every call still to come, in the order they were scheduled.
    struct Pending {
        const Behaviour* target;
        std::string_view method;
        double due;
        float interval; // 0 unless it repeats
        bool repeating;
    };
    std::vector<Pending> pending() const;

private:
    struct Entry {
        Ref<Behaviour> target;
        const MethodInfo* method = nullptr;
        double due = 0.0;
        float interval = 0.f;
        bool repeating = false;
        bool ended = false;
    };

    const Clock& clock_;
    std::vector<Entry> entries_;
    bool walking_ = false;
};

} // namespace engine
