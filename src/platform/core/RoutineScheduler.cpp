/*
 * Drives coroutines belonging to behaviours. start() takes over a frame and runs it to its first
 * wait, and runDue() later resumes those whose frame and deadline have come. Both go through
 * resume(), which handles errors, completion and the next deadline. Ending only marks an entry and
 * frees its coroutine frame; compact() later unlists it and puts it on the spare list. walking_
 * counts the calls that are running routines, and compaction waits until it is zero.
 */
#include "platform/core/RoutineScheduler.h"

#include "platform/core/Behaviour.h"
#include "platform/core/Clock.h"
#include "platform/core/World.h"

#include <algorithm>

namespace engine {

RoutineScheduler::~RoutineScheduler() {
    clear();
}

RoutineScheduler::Entry& RoutineScheduler::newEntry() {
    return *store_.emplace_back(std::make_unique<Entry>());
}

inline RoutineScheduler::Entry& RoutineScheduler::takeEntry() {
    Entry* entry = spare_;
    if (!entry) return newEntry();
    spare_ = entry->nextSpare;
    return *entry;
}

// Only for entries leaving entries_. The name and id stay until start() overwrites them, so the
// string's buffer gets reused.
inline void RoutineScheduler::retire(Entry& entry) {
    if (entry.handle) entry.handle.destroy();
    entry.handle = nullptr;
    entry.owner = {};
    entry.running = false;
    entry.ended = true;
    entry.nextSpare = spare_;
    spare_ = &entry;
}

uint64_t RoutineScheduler::start(Behaviour& owner, Routine&& routine, std::string_view name) {
    Entry& started = takeEntry();
    // Ids count up from 1, which leaves 0 free to mean that the routine already finished.
    started.id = nextId_++;
    started.handle = routine.release();
    started.owner = Ref<Behaviour>(owner);
    started.name.assign(name);
    started.deadline = 0.0;
    started.suspendedInFrame = 0;
    started.running = false;
    started.ended = false;
    entries_.push_back(&started);
    ++walking_; // the vector may grow while the routine runs; keep `started` where it is
    resume(started);
    // Until here a dropOrphans() called by the routine itself could not compact, so the entry
    // still holds its own id and ended flag for the return below.
    --walking_;
    // Ended entries are dropped by the frame's walk (runDue): compacting here would walk every
    // routine of the world at each start.
    return started.ended ? 0 : started.id;
}

// Runs one step. A routine whose owner died is ended without running again.
void RoutineScheduler::resume(Entry& entry) {
    if (!entry.handle || entry.ended) return;
    if (!entry.owner) {
        end(entry);
        return;
    }
    // While this is set, end() only marks the entry: a coroutine that stops itself must not have
    // its frame destroyed under it.
    entry.running = true;
    entry.handle.resume();
    entry.running = false;
    auto& promise = entry.handle.promise();
    if (promise.error) {
        // The error is rethrown here only to get at its message. The owner may have died during
        // the step, in which case nothing is reported.
        const std::exception_ptr error = std::exchange(promise.error, nullptr);
        Behaviour* owner = entry.owner.get();
        const std::string what = entry.name.empty() ? std::string("routine") : entry.name;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            if (owner) World::reportError(*owner, what.c_str(), e.what());
        } catch (...) {
            if (owner) World::reportError(*owner, what.c_str(), "unknown exception");
        }
        end(entry);
        return;
    }
    // A stop() during the step left ended set with the frame still alive; running is false now, so
    // this call destroys it.
    if (entry.ended || entry.handle.done()) {
        end(entry);
        return;
    }
    // A wait of 0.5 seconds begun at time 2.0 in frame 120 gets the deadline 2.5. Other kinds of
    // wait get the current time, so they are due in the next frame.
    entry.suspendedInFrame = clock_.currentFrame();
    entry.deadline = promise.wait.kind == WaitRequest::Kind::Seconds ? clock_.time() + promise.wait.seconds
                                                                     : clock_.time();
}

// May be called again on an ended entry. The entry stays listed, so walks over entries_ are not
// disturbed.
void RoutineScheduler::end(Entry& entry) {
    entry.ended = true;
    if (entry.running) return; // destroyed by resume() once the frame has suspended
    if (entry.handle) entry.handle.destroy();
    entry.handle = nullptr;
}

// The frame test keeps a zero-second wait from resuming twice in one frame.
bool RoutineScheduler::isDue(const Entry& entry, int64_t frame, double reach) {
    return frame > entry.suspendedInFrame && reach >= entry.deadline;
}

void RoutineScheduler::runDue() {
    // The clock stands still while the frame's routines run: read it once.
    const int64_t frame = clock_.currentFrame();
    // Scaled time may add up a hair short of a deadline that should fall on this frame.
    constexpr double tolerance = 1e-6;
    const double reach = clock_.time() + tolerance;
    ++walking_;
    const size_t count = entries_.size(); // routines started during the walk wait for the next frame
    // By index, since a resumed routine may start others and make the vector reallocate.
    for (size_t i = 0; i < count; ++i) {
        Entry& entry = *entries_[i];
        if (!entry.ended && isDue(entry, frame, reach)) resume(entry);
    }
    --walking_;
    if (walking_ == 0) compact();
}

void RoutineScheduler::stop(uint64_t id) {
    for (auto& entry : entries_)
        if (entry->id == id && !entry->ended) end(*entry);
}

void RoutineScheduler::stopAll(const Behaviour& owner) {
    for (auto& entry : entries_)
        if (!entry->ended && entry->owner.get() == &owner) end(*entry);
}

void RoutineScheduler::dropOrphans() {
    for (auto& entry : entries_)
        if (!entry->ended && !entry->owner) end(*entry);
    if (walking_ == 0) compact();
}

void RoutineScheduler::clear() {
    for (Entry* entry : entries_)
        retire(*entry);
    entries_.clear();
}

size_t RoutineScheduler::countOf(const Behaviour& owner) const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const auto& e) {
        return !e->ended && e->owner.get() == &owner;
    }));
}

// The names are views into the entries' own strings, so use them before those entries are reused.
std::vector<RoutineScheduler::Summary> RoutineScheduler::running() const {
    std::vector<Summary> found;
    for (const auto& e : entries_)
        if (!e->ended && e->owner) found.push_back({e->owner.get(), e->name});
    return found;
}

size_t RoutineScheduler::size() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->ended; }));
}

// With A, B (ended), C, D (ended), C moves into B's place, B and D are retired and the tail is
// cut, so start order survives.
void RoutineScheduler::compact() {
    const auto removable = [](const Entry* entry) { return entry->ended && !entry->running; };
    // The long-lived routines at the front stay where they are.
    const auto first = std::find_if(entries_.begin(), entries_.end(), removable);
    auto kept = first;
    for (auto it = first; it != entries_.end(); ++it) {
        if (removable(*it))
            retire(**it);
        else
            *kept++ = *it;
    }
    entries_.erase(kept, entries_.end());
}

} // namespace engine
