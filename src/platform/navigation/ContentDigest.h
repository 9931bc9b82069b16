#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

// A 64-bit digest of bytes fed in order, eight at a time: the same bytes give the same value on every
// machine and build. It tells changed inputs and damaged files apart from good ones; it is no
// defence against a file made to match.
class ContentDigest {
public:
    ContentDigest& add(std::span<const unsigned char> bytes);
    template <class T> ContentDigest& addValues(std::span<const T> values) {
        return add(std::as_bytes(values));
    }
    template <class T> ContentDigest& addValue(const T& value) {
        return addValues(std::span<const T>(&value, 1));
    }
    uint64_t value() const;

private:
    ContentDigest& add(std::span<const std::byte> bytes);
    void mix(uint64_t word);

    uint64_t state_ = 0x9e3779b97f4a7c15ull;
    uint64_t length_ = 0;
};

} // namespace engine
