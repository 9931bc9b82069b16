#pragma once

#include "platform/core/FieldCodec.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace engine {

// A set of layers (0-31), one bit per layer, for rays, sphere tests and game fields.
struct LayerMask {
    uint32_t bits = 0;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t layerBits) : bits(layerBits) {}

    static constexpr LayerMask everything() { return LayerMask(~0u); }
    static constexpr LayerMask nothing() { return LayerMask(0u); }
    static constexpr LayerMask only(int layer) {
        return layer >= 0 && layer < 32 ? LayerMask(1u << layer) : LayerMask();
    }
    // The layers with these names; unknown names add nothing.
    static LayerMask named(std::initializer_list<std::string_view> names);

    constexpr bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    constexpr LayerMask operator|(LayerMask other) const { return LayerMask(bits | other.bits); }
    constexpr LayerMask operator&(LayerMask other) const { return LayerMask(bits & other.bits); }
    constexpr LayerMask operator~() const { return LayerMask(~bits); }
    friend constexpr bool operator==(LayerMask, LayerMask) = default;
};

// Scene data gives a mask as its bits (an integer) or as a list of layer names or numbers.
template <> struct FieldCodec<LayerMask> {
    static void read(const Json& j, LayerMask& out, ReadContext&);
    static Json write(const LayerMask& v) { return v.bits; }
    static void remap(LayerMask&, const RemapContext&) {}
};

} // namespace engine
