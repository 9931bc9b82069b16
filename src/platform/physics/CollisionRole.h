#pragma once

namespace engine {

// Bits of a Bullet object's user index that say what it stands for, read by the pair filter and the
// contact tracker.
enum CollisionRole : int {
    roleBody = 1,    // a body, a collider that follows one, or a character
    roleDynamic = 2, // a dynamic body
    roleTrigger = 4,
};

} // namespace engine
