#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

// What one sound clip may cost. The shipped clips stay far below these; they bound what a broken or
// hostile file can cost before the mixer sees it.
struct ClipLimits {
    static constexpr size_t maxFileBytes = 16u << 20;
    static constexpr uint32_t minSampleRate = 8'000;
    static constexpr uint32_t maxSampleRate = 192'000;
    // The clip as the mixer keeps it (16-bit stereo at the device's rate): about six minutes at 44.1 kHz.
    static constexpr uint64_t maxDecodedBytes = 64u << 20;
};

// The bytes of a WAV clip, checked before they are decoded: a regular file within
// ClipLimits::maxFileBytes (a FIFO or a device is refused without blocking), a RIFF WAVE with its
// format and data chunks, a sample rate within the limits, and a decoded size within
// ClipLimits::maxDecodedBytes at `deviceRate`.
class ClipFile {
public:
    // Throws SceneError naming the file and the reason.
    static std::string read(const std::filesystem::path& file, uint32_t deviceRate);
    // The same checks for bytes already in memory; returns the reason, or an empty string.
    static std::string problemOf(const std::string& bytes, uint32_t deviceRate);
};

} // namespace engine
