#pragma once

#include "platform/core/Math.h"

namespace engine {

class Collider;
class GameObject;
class RigidBody;

// What a ray or sphere cast struck first.
struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr; // the collider's object
    Vec3 point{0.f};
    Vec3 normal{0.f};
    float distance = 0.f;
    RigidBody* rigidBody = nullptr; // the body the collider belongs to, if any
};

} // namespace engine
