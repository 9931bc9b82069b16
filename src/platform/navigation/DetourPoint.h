#pragma once

#include "platform/core/Math.h"

namespace engine {

// A point as Detour keeps it (three floats, x y z) as the engine's vector.
inline Vec3 fromDetour(const float* v) {
    return {v[0], v[1], v[2]};
}

} // namespace engine
