/*
 * Holds timed method calls and makes those that have come due. schedule() resolves the method name
 * once and appends an entry, and runDue() then walks the entries in that order, comparing each due
 * time with the clock. Cancelling only sets a flag that the queries and the walk skip; flagged
 * entries stay in the vector, and count in size(), until the end of the next runDue().
 */
#include "platform/core/InvokeScheduler.h"

#include <algorithm>

#include "platform/core/Behaviour.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"

namespace engine {

bool InvokeScheduler::schedule(Behaviour& target, const std::string& method, float delay, float interval,
                               bool repeating) {
    const MethodInfo* info = target.classInfo().findMethod(method);
    if (!info) {
        Log::error(target.classInfo().name + ": no method \"" + method + "\" to call later");
        return false;
    }
    // A negative delay counts as 0, so the call is due at the current time.
    entries_.push_back(Entry{Ref<Behaviour>(target), info, clock_.time() + std::max(delay, 0.f),
                             std::max(interval, 0.f), repeating, false});
    return true;
}

void InvokeScheduler::cancel(const Behaviour& target) {
    // Entries are flagged, not erased, because a called method may cancel while runDue() is
    // walking by index, and erasing would shift the entries under it.
    for (Entry& e : entries_)
        if (e.target.get() == &target) e.ended = true;
}

void InvokeScheduler::cancel(const Behaviour& target, const std::string& method) {
    for (Entry& e : entries_)
        if (e.target.get() == &target && e.method->name == method) e.ended = true;
}

bool InvokeScheduler::isScheduled(const Behaviour& target, const std::string& method) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return !e.ended && e.target.get() == &target && e.method->name == method;
    });
}

std::vector<InvokeScheduler::Pending> InvokeScheduler::pending() const {
    std::vector<Pending> found;
    for (const Entry& e : entries_)
        if (!e.ended && e.target)
            found.push_back({e.target.get(), e.method->name, e.due, e.interval, e.repeating});
    return found;
}

void InvokeScheduler::runDue() {
    constexpr double tolerance = 1e-6;
    walking_ = true;
    const size_t count = entries_.size(); // calls scheduled during the walk run from the next frame
    for (size_t i = 0; i < count; ++i) {
        // Entries are reached by index each time, since a called method may schedule another call
        // and make the vector reallocate, which would leave a reference dangling.
        if (entries_[i].ended) continue;
        Behaviour* target = entries_[i].target.get();
        if (!target) {
            entries_[i].ended = true;
            continue;
        }
        if (clock_.time() + tolerance < entries_[i].due) continue;
        const MethodInfo* method = entries_[i].method;
        // The entry is brought up to date before the call, so a method that cancels itself has the
        // last word. Adding to the old due time keeps the rhythm: due at 1.0 with interval 0.5, a
        // walk at time 2.2 calls once and sets 1.5, and later walks catch up one call at a time.
        if (entries_[i].repeating && entries_[i].interval > 0.f)
            entries_[i].due += entries_[i].interval;
        else if (entries_[i].repeating)
            entries_[i].due = clock_.time() + 1e-9; // an interval of 0 repeats every frame
        else
            entries_[i].ended = true;
        if (Trace::on())
            Trace::record("invoke", &target->gameObject(), method->name, nullptr, target->classInfo().name);
        World::guard(*target, method->name.c_str(), [&] { method->call(*target, Arg{}); });
    }
    walking_ = false;
    std::erase_if(entries_, [](const Entry& e) { return e.ended; });
}

} // namespace engine
