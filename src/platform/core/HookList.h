#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Behaviour;

// The behaviours that receive one per-frame hook. Removal during a walk leaves a hole that the
// walk skips; holes are squeezed out by compact(), which runs between walks. Additions go to the end
// and are visited by a walk that is still running.
class HookList {
public:
    explicit HookList(int slot) : slot_(slot) {}

    void add(Behaviour& behaviour);
    void remove(Behaviour& behaviour);
    bool contains(const Behaviour& behaviour) const;
    // Whether the behaviour records `index` as its place here.
    bool holdsAt(const Behaviour& behaviour, size_t index) const;
    void compact();

    size_t size() const { return items_.size(); }
    Behaviour* at(size_t index) const { return items_[index]; }
    // Takes every entry out (the start queue is drained this way).
    std::vector<Behaviour*> takeAll();

private:
    int slot_; // which of the behaviour's list slots stores its index here
    std::vector<Behaviour*> items_;
    size_t holes_ = 0;
};

} // namespace engine
