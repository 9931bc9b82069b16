/*
 * Folds bytes into a running 64-bit state, one word at a time, and value scrambles a copy of it,
 * so more can be added afterwards. Each add closes with a tail word of its own, so splitting the
 * same bytes over several calls gives another digest.
 */
#include "platform/navigation/ContentDigest.h"

#include <cstring>

namespace engine {

void ContentDigest::mix(uint64_t word) {
    // One multiply-and-fold round per word, as in the common 64-bit hash finalisers.
    state_ ^= word + 0x9e3779b97f4a7c15ull + (state_ << 6) + (state_ >> 2);
    state_ *= 0xff51afd7ed558ccdull;
    state_ ^= state_ >> 33;
}

ContentDigest& ContentDigest::add(std::span<const unsigned char> bytes) {
    return add(std::as_bytes(bytes));
}

ContentDigest& ContentDigest::add(std::span<const std::byte> bytes) {
    size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        unsigned char word[8];
        std::memcpy(word, bytes.data() + at, 8);
        uint64_t value = 0;
        for (int i = 7; i >= 0; --i)
            value = (value << 8) | word[i];
        mix(value);
    }
    uint64_t tail = 0;
    for (size_t i = bytes.size(); i-- > at;)
        tail = (tail << 8) | std::to_integer<uint64_t>(bytes[i]);
    // The top byte holds the count of leftover bytes, 0 to 7, which the tail never reaches; a
    // trailing zero byte therefore still counts.
    mix(tail ^ (uint64_t{bytes.size() - at} << 56));
    length_ += bytes.size();
    return *this;
}

uint64_t ContentDigest::value() const {
    uint64_t h = state_ ^ length_;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

} // namespace engine
