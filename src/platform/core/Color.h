#pragma once

namespace engine {

// A colour with components in 0..1.
struct Color {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    friend bool operator==(const Color&, const Color&) = default;
};

} // namespace engine
