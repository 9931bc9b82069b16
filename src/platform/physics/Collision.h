#pragma once

#include "platform/core/Math.h"

namespace engine {

class Collider;
class GameObject;
class RigidBody;

// What a behaviour's onCollision receives: the other side of a contact that has just begun.
struct Collision {
    Collider* collider = nullptr;     // the other collider
    GameObject* gameObject = nullptr; // the other collider's object
    Vec3 point{0.f};                  // where the two touch, in world space
    Vec3 normal{0.f};                 // the contact normal, pointing from the other towards this object
    Vec3 relativeVelocity{0.f};       // the other's velocity minus this one's, just before they touched
    RigidBody* rigidBody = nullptr;   // the other's body, if it has one
};

} // namespace engine
