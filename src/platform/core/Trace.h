#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

class GameObject;

// One thing that happened in the running world, at the moment it happened.
struct TraceEvent {
    // The frame in progress (or, between frames, the one about to run) and the clock's times.
    uint64_t frame = 0;
    double time = 0.0;
    double unscaledTime = 0.0;
    bool hasWorld = false;
    std::string_view kind;
    const GameObject* object = nullptr;
    // What the event is about: a method, message, class, scene, tween, ad or link; a log line's text.
    std::string_view name;
    // The other side of a trigger or a collision.
    const GameObject* other = nullptr;
    // More about it: a log line's level, a hook error's reason, a component's class.
    std::string_view detail;
};

class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void record(const TraceEvent& event) = 0;
};

// Hands what happens to one sink (the headless runner's trace file), in the order it happens. Each
// place that reports tests on() first, so that without a sink an event costs one branch and builds
// nothing. Events reported while the sink records (its own log lines) are dropped.
class Trace {
public:
    static bool on() { return sink_ != nullptr; }
    // Null stops tracing. The sink must outlive its installation.
    static void setSink(TraceSink* sink) { sink_ = sink; }
    static TraceSink* sink() { return sink_; }
    static void record(std::string_view kind, const GameObject* object, std::string_view name = {},
                       const GameObject* other = nullptr, std::string_view detail = {});

private:
    static inline TraceSink* sink_ = nullptr;
};

// Installs a sink for its lifetime and puts the previous one back.
class TraceScope {
public:
    explicit TraceScope(TraceSink* sink);
    ~TraceScope();
    TraceScope(const TraceScope&) = delete;
    TraceScope& operator=(const TraceScope&) = delete;

private:
    TraceSink* previous_;
};

} // namespace engine
