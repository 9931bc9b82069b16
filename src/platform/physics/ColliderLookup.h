#pragma once

class btCollisionObject;
struct btCollisionObjectWrapper;

namespace engine {

class Collider;

// The collider behind what Bullet reports: a Bullet object and the index of a compound's child (a
// body's part), or nullptr when it is none of ours.
Collider* colliderOf(const btCollisionObject* object, int childIndex);
// The same for a shape Bullet hands to a contact callback, which for a compound's child or a mesh's
// triangle may be a shape of its own.
Collider* colliderIn(const btCollisionObjectWrapper* wrap, int childIndex);

} // namespace engine
