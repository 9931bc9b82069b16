/*
 * Stamps an event with the current world's clock and passes it to the installed sink, while
 * TraceScope swaps sinks. Nested scopes must end in reverse order, since each restores the sink it
 * found.
 */
#include "platform/core/Trace.h"

#include "platform/core/World.h"

namespace engine {

void Trace::record(std::string_view kind, const GameObject* object, std::string_view name,
                   const GameObject* other, std::string_view detail) {
    static bool recording = false;
    TraceSink* sink = sink_;
    if (!sink || recording) return;
    // Without a current world the event still goes out, with zero times and hasWorld false.
    TraceEvent event;
    if (const World* world = World::currentOrNull()) {
        const Clock& clock = world->clock();
        event.hasWorld = true;
        event.frame = clock.frameCount();
        event.time = clock.time();
        event.unscaledTime = clock.unscaledTime();
    }
    // Only views are stored, so a sink must copy any text it keeps.
    event.kind = kind;
    event.object = object;
    event.name = name;
    event.other = other;
    event.detail = detail;
    recording = true;
    try {
        sink->record(event);
    } catch (...) {
        // A sink that fails loses its event, not the game's frame.
    }
    recording = false;
}

TraceScope::TraceScope(TraceSink* sink) : previous_(Trace::sink()) {
    Trace::setSink(sink);
}

TraceScope::~TraceScope() {
    Trace::setSink(previous_);
}

} // namespace engine
