#pragma once

#include "platform/core/FieldCodec.h"
#include "platform/render/Bounds.h"

#include <optional>
#include <string_view>

namespace engine {

// The built-in models. Sizes in the object's own space, centred on its origin: cube 1 a side;
// sphere 1 across; capsule and cylinder 1 across and 2 tall along y; plane 10 x 10 in x-z facing up;
// quad 1 x 1 in x-y facing -z; ellipsoid 1 wide, 0.7 tall and 1.5 long along z (a body).
enum class PrimitiveMesh { Cube, Sphere, Capsule, Cylinder, Plane, Quad, Ellipsoid };

std::string_view nameOf(PrimitiveMesh mesh);
std::optional<PrimitiveMesh> primitiveMeshNamed(std::string_view name);
// The box around the model in its object's space.
Bounds localBoundsOf(PrimitiveMesh mesh);

// Scene form: the name in lower case ("cube", "sphere", ...).
template <> struct FieldCodec<PrimitiveMesh> {
    static void read(const Json& j, PrimitiveMesh& out, ReadContext&);
    static Json write(const PrimitiveMesh& mesh) { return std::string(nameOf(mesh)); }
    static void remap(PrimitiveMesh&, const RemapContext&) {}
};

} // namespace engine
