#include "platform/physics/PrimitiveRayCast.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <limits>

namespace engine {
namespace {

// The arithmetic runs in double: a ray may be kilometres long while the shapes it meets are
// centimetres thick.
using Vec = glm::dvec3;

Vec widen(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

// The segment in the shape's own frame: the points start + t * along for t in [0, 1].
struct LocalRay {
    Vec start, along;
};

struct LocalHit {
    double t;
    Vec normal; // in the shape's frame, not yet of unit length
};

LocalRay localRay(const btVector3& from, const btVector3& to, const btTransform& placement) {
    const btMatrix3x3& basis = placement.getBasis();
    // The placement's basis is a rotation: its transpose takes world directions into the shape's frame.
    auto intoShape = [&](const Vec& v) {
        return Vec(basis[0][0] * v.x + basis[1][0] * v.y + basis[2][0] * v.z,
                   basis[0][1] * v.x + basis[1][1] * v.y + basis[2][1] * v.z,
                   basis[0][2] * v.x + basis[1][2] * v.y + basis[2][2] * v.z);
    };
    return {intoShape(widen(from) - widen(placement.getOrigin())), intoShape(widen(to) - widen(from))};
}

// The entry into the ball of `radius` around `center`. None from inside or on it, moving away, or
// along a tangent (Bullet's cast reports no hit there either).
std::optional<LocalHit> enterBall(const LocalRay& ray, const Vec& center, double radius) {
    const Vec offset = ray.start - center;
    const double b = glm::dot(offset, ray.along);
    const double c = glm::dot(offset, offset) - radius * radius;
    if (c <= 0. || b >= 0.) return std::nullopt;
    const double discriminant = b * b - glm::dot(ray.along, ray.along) * c;
    if (discriminant <= 0.) return std::nullopt;
    // The nearer root written without the cancellation of -b - sqrt(discriminant).
    const double t = c / (std::sqrt(discriminant) - b);
    if (t > 1.) return std::nullopt;
    return LocalHit{t, offset + t * ray.along};
}

// The slabs of a box centred on the origin: the segment enters the box where it has entered all three.
std::optional<LocalHit> enterBox(const LocalRay& ray, const Vec& half) {
    double enter = -std::numeric_limits<double>::infinity();
    double leave = std::numeric_limits<double>::infinity();
    int face = -1;
    for (int axis = 0; axis < 3; ++axis) {
        const double start = ray.start[axis], along = ray.along[axis];
        if (along == 0.) {
            // Parallel to these faces: between them or past the box for good.
            if (start <= -half[axis] || start >= half[axis]) return std::nullopt;
            continue;
        }
        double near = (-half[axis] - start) / along, far = (half[axis] - start) / along;
        if (near > far) std::swap(near, far);
        if (near > enter) {
            enter = near;
            face = axis;
        }
        leave = std::min(leave, far);
    }
    // Touching an edge or a corner only, starting inside or behind, or ending short: no hit.
    if (face < 0 || enter >= leave || enter <= 0. || enter > 1.) return std::nullopt;
    Vec normal(0.);
    normal[face] = ray.along[face] > 0. ? -1. : 1.;
    return LocalHit{enter, normal};
}

// A capsule is the balls of `radius` around a segment along `axis`: its side and its two end balls.
std::optional<LocalHit> enterCapsule(const LocalRay& ray, int axis, double halfHeight, double radius) {
    Vec core(0.);
    core[axis] = std::clamp(ray.start[axis], -halfHeight, halfHeight);
    const Vec fromCore = ray.start - core;
    if (glm::dot(fromCore, fromCore) <= radius * radius) return std::nullopt;

    std::optional<LocalHit> first;
    Vec startAcross = ray.start, alongAcross = ray.along;
    startAcross[axis] = 0.;
    alongAcross[axis] = 0.;
    const double a = glm::dot(alongAcross, alongAcross);
    const double b = glm::dot(startAcross, alongAcross);
    const double c = glm::dot(startAcross, startAcross) - radius * radius;
    const double discriminant = b * b - a * c;
    if (c > 0. && b < 0. && discriminant > 0.) {
        const double t = c / (std::sqrt(discriminant) - b);
        if (t <= 1. && std::abs(ray.start[axis] + t * ray.along[axis]) <= halfHeight)
            first = LocalHit{t, startAcross + t * alongAcross};
    }
    for (double end : {-halfHeight, halfHeight}) {
        Vec center(0.);
        center[axis] = end;
        const std::optional<LocalHit> cap = enterBall(ray, center, radius);
        if (cap && (!first || cap->t < first->t)) first = cap;
    }
    return first;
}

std::optional<LocalHit> enterShape(const LocalRay& ray, const btCollisionShape& shape) {
    switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
        return enterBall(ray, Vec(0.), static_cast<const btSphereShape&>(shape).getRadius());
    case BOX_SHAPE_PROXYTYPE:
        return enterBox(ray, widen(static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin()));
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        return enterCapsule(ray, capsule.getUpAxis(), capsule.getHalfHeight(), capsule.getRadius());
    }
    default:
        return std::nullopt;
    }
}

} // namespace

bool PrimitiveRayCast::handles(const btCollisionShape& shape) {
    const int type = shape.getShapeType();
    return type == SPHERE_SHAPE_PROXYTYPE || type == BOX_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

std::optional<PrimitiveRayCast::Hit> PrimitiveRayCast::test(const btVector3& from, const btVector3& to,
                                                            const btCollisionShape& shape,
                                                            const btTransform& placement) {
    const std::optional<LocalHit> hit = enterShape(localRay(from, to, placement), shape);
    if (!hit) return std::nullopt;
    const Vec n = glm::normalize(hit->normal);
    btVector3 normal = placement.getBasis() * btVector3(btScalar(n.x), btScalar(n.y), btScalar(n.z));
    normal.normalize();
    return Hit{btScalar(hit->t), normal};
}

} // namespace engine
