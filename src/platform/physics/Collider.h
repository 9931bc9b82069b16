#pragma once

#include "platform/core/Reflect.h"

#include <cstdint>
#include <memory>
#include <vector>

class btCollisionObject;
class btCollisionShape;

namespace engine {

class PhysicsWorld;
class RigidBody;

// The base of every collider. A collider on an object with a RigidBody (on itself or a parent) is
// part of that body; without one it is static. `enabled` switches it; an object that is not active
// in the scene takes its colliders out of the physics world and brings them back when it returns.
//
// The shape fields (here and in the subclasses) may be written at any time. The physics world
// compares a moving collider's fields (one on a body, or a character's) with its shape at every
// step, and a static one's at every move of its object and otherwise a few static colliders a step
// in turn, so that a step costs the same however much still scenery a scene holds: after writing
// a static collider's fields, markShapeChanged() has the next step take them up. The same goes for
// a change of the object's layer; new parents are noticed at the next step. The shape follows the
// object's lossy scale. A collider that is part of a body filters by the body
// object's layer.
class Collider : public Behaviour {
public:
    bool isTrigger = false;
    Vec3 center{0.f}; // offset from the object's origin, in its own axes and units
    // A collider of a character that moves itself rather than through a RigidBody: it counts as a
    // body for trigger events and is treated as moving, not static.
    bool isCharacter = false;

    ~Collider() override;

    // The body this collider is part of (or follows, for a trigger), or nullptr.
    RigidBody* attachedRigidBody() const;
    // Whether it is in the physics world now.
    bool isInPhysicsWorld() const { return physics_ != nullptr; }
    // Forces the shape to be made again at the next step (after editing its fields, or shape data
    // in place).
    void markShapeChanged();

    void onEnable() override;
    void onDisable() override;

    static void reflect(ClassBuilder<Collider>& c);

protected:
    Collider();
    // The shape for an object of this lossy scale, centred on the collider's centre.
    virtual std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) = 0;
    // Whether the subclass's shape fields differ from those the current shape was made from.
    virtual bool shapeFieldsChanged() const = 0;
    virtual void rememberShapeFields() = 0;
    // Static triangle meshes never become part of a moving body.
    virtual bool canJoinBody() const { return true; }

private:
    friend class ContactTracker;
    friend class PhysicsWorld;

    PhysicsWorld* physics_ = nullptr; // the world it is registered with
    size_t registryIndex_ = 0;
    bool attached_ = false;   // built and placed: in the Bullet world on its own, or part of its body
    bool isPart_ = false;     // part of body_'s shape (else it has an object of its own)
    bool inWorld_ = false;    // its own Bullet object is in the Bullet world
    bool pending_ = false;    // waiting to be attached
    bool shapeStale_ = false; // markShapeChanged was called
    bool moved_ = false;      // its transform reported a move since the last push
    std::vector<Collider*>* listed_ = nullptr; // the physics world's per-step list it is on
    size_t listIndex_ = 0;
    RigidBody* body_ = nullptr;
    uint64_t lineage_ = 0; // which chain of parents it was placed under
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> object_;
    // What the shape and the placement were made from, to notice changes.
    Vec3 builtScale_{1.f};
    Vec3 builtCenter_{0.f};
    bool builtTrigger_ = false;
    bool builtCharacter_ = false;
    int builtLayer_ = 0;
    // The object's pose last given to Bullet (own object), or its pose relative to the body (part).
    Vec3 lastPosition_{0.f};
    Quat lastRotation_{identityRotation};
};

} // namespace engine
