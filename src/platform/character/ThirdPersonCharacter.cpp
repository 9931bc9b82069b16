/*
 * Moves a character from the stick axes, relative to the camera. Each physics step turns it
 * towards the walk direction, sets the body's velocity, or shifts the transform when there is no
 * body, and counts the distance that triggers onStep. Each update passes the walking state to the
 * animator. Both take it from walkDirection(), which reads the input afresh, so no walking state
 * is stored between them.
 */
#include "platform/character/ThirdPersonCharacter.h"

#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Below this much stick the character stands: a resting thumb is never exactly at the centre.
constexpr float deadZone = 0.05f;

// The signed difference `to - from` in degrees, in (-180, 180].
float angleBetween(float from, float to) {
    // fmod leaves a value between -360 and 360, so one correction is enough: from 350 to 10 gives
    // -340, then 20.
    float delta = std::fmod(to - from, 360.f);
    if (delta > 180.f) delta -= 360.f;
    if (delta <= -180.f) delta += 360.f;
    return delta;
}
} // namespace

float ThirdPersonCharacter::headingYaw() const {
    const GameObject* view = camera.get();
    if (!view) {
        if (const Camera* main = Camera::main(world())) view = &main->gameObject();
    }
    return view ? view->transform().eulerAngles().y : 0.f;
}

Vec3 ThirdPersonCharacter::walkDirection() const {
    Vec3 stick{Input::getAxis("Horizontal"), 0.f, Input::getAxis("Vertical")};
    const float length = glm::length(stick);
    if (!(length >= deadZone)) return Vec3(0.f); // also catches a NaN axis
    // Only longer sticks are scaled: (1, 1) becomes about (0.71, 0.71), so diagonals are no
    // faster, while a half-pushed stick still walks at half speed.
    if (length > 1.f) stick /= length;
    // Only the yaw is used, so a camera looking down does not tilt the walk into the ground.
    return quatFromEuler({0.f, headingYaw(), 0.f}) * stick;
}

bool ThirdPersonCharacter::isWalking() const {
    return glm::length(walkDirection()) > 0.f;
}

void ThirdPersonCharacter::onStart() {
    if (auto* body = getComponent<RigidBody>()) body->setFreezeRotation(true);
}

void ThirdPersonCharacter::turnTowards(const Vec3& direction, float seconds) {
    const Vec3 own = transform().eulerAngles();
    // x comes first because yaw 0 faces +Z: the direction (1, 0, 0) gives 90.
    const float wanted = glm::degrees(std::atan2(direction.x, direction.z));
    const float maxTurn = turnSpeed * seconds;
    const float turn = std::clamp(angleBetween(own.y, wanted), -maxTurn, maxTurn);
    const Quat rotation = quatFromEuler({own.x, own.y + turn, own.z});
    if (RigidBody* body = ownBody())
        body->moveRotation(rotation);
    else
        transform().setRotation(rotation);
}

void ThirdPersonCharacter::onPhysicsStep() {
    const float seconds = Time::deltaTime();
    const Vec3 walk = walkDirection();
    // A zero direction would make atan2 return 0 and swing a standing character round to yaw 0.
    if (glm::length(walk) > 0.f) turnTowards(walk, seconds);
    const Vec3 horizontal = walk * moveSpeed;
    countSteps(glm::length(horizontal) * seconds);
    if (RigidBody* body = ownBody()) {
        const Vec3 now = body->velocity();
        // The vertical speed is kept, or falling would be cancelled on each step.
        body->setVelocity({horizontal.x, now.y, horizontal.z});
    } else {
        transform().translate(horizontal * seconds, Space::World);
    }
}

void ThirdPersonCharacter::countSteps(float walked) {
    // Standing still sets the next step half a stride away: the first comes soon after setting off.
    if (walked <= 0.f || stepLength <= 0.f) {
        toNextStep_ = stepLength * 0.5f;
        return;
    }
    toNextStep_ -= walked;
    if (toNextStep_ > 0.f) return;
    // The overshoot counts towards the next stride: with a stepLength of 2 and 0.1 left, walking
    // 0.3 gives -0.2 and then 1.8. After a move longer than a stride the rest is held at 0, so one
    // call invokes onStep at most once.
    toNextStep_ = std::max(toNextStep_ + stepLength, 0.f);
    invokeAll(onStep);
}

void ThirdPersonCharacter::onUpdate() {
    if (walkParameter.empty()) return;
    if (Animator* animator = ownAnimator()) animator->setBool(walkParameter, isWalking());
}

// The object's body and animator are found once: a search of the components each step is not free.
RigidBody* ThirdPersonCharacter::ownBody() {
    RigidBody* body = body_.get();
    // While there is no body the search runs again on each call, so one added later is picked up.
    if (!body) body_ = body = getComponent<RigidBody>();
    return body;
}

Animator* ThirdPersonCharacter::ownAnimator() {
    Animator* animator = animator_.get();
    if (!animator) animator_ = animator = getComponent<Animator>();
    return animator;
}

void ThirdPersonCharacter::reflect(ClassBuilder<ThirdPersonCharacter>& c) {
    c.field("camera", &ThirdPersonCharacter::camera);
    c.field("moveSpeed", &ThirdPersonCharacter::moveSpeed);
    c.field("turnSpeed", &ThirdPersonCharacter::turnSpeed);
    c.field("walkParameter", &ThirdPersonCharacter::walkParameter);
    c.field("stepLength", &ThirdPersonCharacter::stepLength);
    c.field("onStep", &ThirdPersonCharacter::onStep);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::ThirdPersonCharacter, "ThirdPersonCharacter")
