#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Behaviour;
class Clock;

// Runs the timed sequences of every behaviour. Each sequence belongs to its behaviour: resuming
// checks the owner first, and a sequence stopped while it runs is destroyed once it suspends.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine at once up to its first wait; returns 0 if it already finished. The routine's
    // frame is taken over; the name is copied into the entry's own buffer, which a later routine reuses.
    uint64_t start(Behaviour& owner, Routine&& routine, std::string_view name);
    void stop(uint64_t id);
    void stopAll(const Behaviour& owner);
    // Resumes every routine whose wait is over.
    void runDue();
    // Ends every routine whose owner is gone.
    void dropOrphans();
    void clear();

    size_t countOf(const Behaviour& owner) const;
    // Every routine not ended, in start order, with the name it was started under (may be empty).
    struct Summary {
        const Behaviour* owner;
        std::string_view name;
    };
    std::vector<Summary> running() const;
    size_t size() const;

private:
    struct Entry {
        uint64_t id = 0;
        Routine::Handle handle;
        Ref<Behaviour> owner;
        std::string name;
        double deadline = 0.0;
        int64_t suspendedInFrame = 0;
        bool running = false;
        bool ended = false;
        Entry* nextSpare = nullptr;
    };

    void resume(Entry& entry);
    void end(Entry& entry);
    void compact();
    // `reach` is the frame's time with the tolerance added.
    static bool isDue(const Entry& entry, int64_t frame, double reach);
    Entry& takeEntry();
    Entry& newEntry();
    void retire(Entry& entry);

    const Clock& clock_;
    // Every entry ever made, boxed so that an entry stays where it is while the routine it runs
    // starts others; the lists below point into it, so squeezing them moves plain pointers.
    std::vector<std::unique_ptr<Entry>> store_;
    // The routines in start order.
    std::vector<Entry*> entries_;
    // Ended entries kept for the next starts, linked through nextSpare: routines that start
    // themselves again every few steps then cost no allocation (their frames come from
    // RoutineFramePool).
    Entry* spare_ = nullptr;
    uint64_t nextId_ = 1;
    int walking_ = 0;
};

} // namespace engine
