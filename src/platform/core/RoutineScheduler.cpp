/*
 * Keeps every started routine in an entry and resumes it when its wait is over and its owner still
 * exists. start() takes over the coroutine frame and runs it to its first wait; runDue() then
 * walks the entries once per call. Ending is split in two: end() marks the entry and destroys a
 * suspended frame, and compact() later moves ended entries to the spare list. compact() runs only
 * when walking_ is 0, because a routine may start or stop others while a walk is under way.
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

std::unique_ptr<RoutineScheduler::Entry> RoutineScheduler::takeEntry() {
    if (spare_.empty()) return std::make_unique<Entry>();
    std::unique_ptr<Entry> entry = std::move(spare_.back());
    spare_.pop_back();
    return entry;
}

uint64_t RoutineScheduler::start(Behaviour& owner, Routine routine, std::string_view name) {
    // A spare entry still holds its former values, so every field is set again below.
    std::unique_ptr<Entry> entry = takeEntry();
    entry->id = nextId_++;
    entry->handle = routine.release();
    entry->owner = Ref<Behaviour>(owner);
    entry->name.assign(name);
    entry->deadline = 0.0;
    entry->suspendedInFrame = 0;
    entry->running = false;
    entry->ended = false;
    Entry& started = *entry;
    entries_.push_back(std::move(entry));
    ++walking_; // the vector may grow while the routine runs; keep `started` where it is
    resume(started);
    --walking_;
    // Ended entries are dropped by the frame's walk (runDue): compacting here would walk every
    // routine of the world at each start.
    return started.ended ? 0 : started.id;
}

void RoutineScheduler::resume(Entry& entry) {
    if (!entry.handle || entry.ended) return;
    if (!entry.owner) {
        end(entry);
        return;
    }
    // While this is set, end() only marks the entry, so a routine can stop itself or destroy its
    // owner without freeing the frame it is running on.
    entry.running = true;
    entry.handle.resume();
    entry.running = false;
    // The promise can still be read after the last statement because final_suspend keeps the frame
    // until it is destroyed explicitly.
    auto& promise = entry.handle.promise();
    // An exception ends this routine alone and does not reach the caller. It is reported only if
    // the owner survived the run.
    if (promise.error) {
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
    // Covers a routine that was stopped during its own run as well as one that returned.
    if (entry.ended || entry.handle.done()) {
        end(entry);
        return;
    }
    // A wait of 0.5 s begun at time 2.0 is due at 2.5. A next-frame wait gets deadline 2.0,
    // already reached, so only the frame number holds it back.
    entry.suspendedInFrame = clock_.currentFrame();
    entry.deadline = promise.wait.kind == WaitRequest::Kind::Seconds ? clock_.time() + promise.wait.seconds
                                                                     : clock_.time();
}

void RoutineScheduler::end(Entry& entry) {
    entry.ended = true;
    if (entry.running) return; // destroyed by resume() once the frame has suspended
    if (entry.handle) entry.handle.destroy();
    // Cleared so that a second end() or compact() does not destroy the frame twice.
    entry.handle = nullptr;
}

bool RoutineScheduler::isDue(const Entry& entry) const {
    // Scaled time may add up a hair short of a deadline that should fall on this frame.
    constexpr double tolerance = 1e-6;
    return clock_.currentFrame() > entry.suspendedInFrame && clock_.time() + tolerance >= entry.deadline;
}

void RoutineScheduler::runDue() {
    ++walking_;
    const size_t count = entries_.size(); // routines started during the walk wait for the next frame
    for (size_t i = 0; i < count; ++i) {
        // Looked up by index because a resumed routine may start another and make the vector
        // reallocate; the boxed entry itself does not move.
        Entry& entry = *entries_[i];
        if (!entry.ended && isDue(entry)) resume(entry);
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
    for (auto& entry : entries_) {
        // Makes end() destroy the frame now instead of leaving it to resume(). This must not be
        // called from inside a routine, as only a suspended coroutine may be destroyed.
        entry->running = false;
        end(*entry);
    }
    entries_.clear();
}

size_t RoutineScheduler::countOf(const Behaviour& owner) const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const auto& e) {
        return !e->ended && e->owner.get() == &owner;
    }));
}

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

// Closes the gaps in place and keeps start order: with B ended, A B C becomes A C.
void RoutineScheduler::compact() {
    size_t kept = 0;
    for (auto& entry : entries_) {
        if (!entry->ended || entry->running) {
            entries_[kept++] = std::move(entry);
            continue;
        }
        if (entry->handle) entry->handle.destroy();
        entry->handle = nullptr;
        entry->owner = {};
        spare_.push_back(std::move(entry));
    }
    entries_.resize(kept);
}

} // namespace engine
