#pragma once

#include "platform/core/Reflect.h"

#include <memory>
#include <optional>
#include <vector>

class btCollisionShape;
class btCompoundShape;
class btRigidBody;

namespace engine {

class Collider;
class PhysicsWorld;

// How addForce treats its vector: a force (N, over the next step), an impulse (N s, at once), a
// change of velocity (m/s, at once, whatever the mass) or an acceleration (m/s², over the next step).
enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

// Makes its object move under physics. The colliders on the object and on its children (that have
// no body of their own) make up its shape; its centre of mass is the object's origin. A kinematic
// body is moved only by scripts (its transform, or movePosition/moveRotation) and pushes dynamic
// bodies out of its way; physics never moves it.
//
// The fields may be written directly and take effect at the next step; the setters do the same.
// Velocities and forces act on the body at once.
class RigidBody : public Behaviour {
public:
    float mass = 1.f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;
    float drag = 0.f;
    float angularDrag = 0.05f;
    // Mass-normalised kinetic energy below which a body may fall asleep; 0 keeps it awake.
    float sleepThreshold = 0.005f;

    RigidBody();
    ~RigidBody() override;

    Vec3 velocity() const;
    void setVelocity(const Vec3& velocity);
    // In radians per second about the world axes.
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& velocity);

    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    // A force along the object's own axes.
    void addRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    void setMass(float value);
    void setUseGravity(bool value);
    void setKinematic(bool value);
    void setFreezeRotation(bool value);

    // Moves the body to the pose at the next step; a kinematic body sweeps there, pushing what is in
    // its way, a dynamic one is placed there.
    void movePosition(const Vec3& position);
    void moveRotation(const Quat& rotation);
    // The moves asked for the next step, if any.
    const std::optional<Vec3>& pendingPosition() const { return pendingPosition_; }
    const std::optional<Quat>& pendingRotation() const { return pendingRotation_; }

    bool isSleeping() const;
    void wakeUp();

    void onEnable() override;
    void onDisable() override;

    static void reflect(ClassBuilder<RigidBody>& c);

private:
    friend class ContactTracker;
    friend class PhysicsWorld;

    struct Applied {
        float mass = 0.f;
        bool useGravity = false;
        bool isKinematic = false;
        bool freezeRotation = false;
        float drag = -1.f;
        float angularDrag = -1.f;
        float sleepThreshold = -1.f;
        int layer = -1;
        float step = 0.f;
    };

    btRigidBody& bullet() const;
    // Mass and inertia from the current shape, when the mass field changed since they were set.
    void refreshMass() const;
    bool fieldsChanged() const;
    void markChanged();

    PhysicsWorld* physics_ = nullptr;
    size_t registryIndex_ = 0;
    int bodyId_ = 0;
    bool inWorld_ = false;
    bool dirty_ = false;
    bool activeBefore_ = false;
    mutable std::unique_ptr<btCollisionShape> empty_;
    mutable std::unique_ptr<btRigidBody> body_;
    std::unique_ptr<btCompoundShape> compound_;
    std::vector<Collider*> parts_;     // solid colliders that make up its shape
    std::vector<Collider*> followers_; // colliders of its own in Bullet (triggers, meshes) that move with it
    mutable Applied applied_;
    Vec3 lastPosition_{0.f};
    Quat lastRotation_{identityRotation};
    Vec3 velocityBefore_{0.f};
    std::optional<Vec3> pendingPosition_;
    std::optional<Quat> pendingRotation_;
};

} // namespace engine
