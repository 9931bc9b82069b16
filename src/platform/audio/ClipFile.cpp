#include "platform/audio/ClipFile.h"

#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneError.h"

namespace engine {
namespace {

uint32_t littleEndian(const std::string& bytes, size_t at, size_t width) {
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

// The parts of the format chunk the cost depends on.
struct Format {
    uint32_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t bitsPerSample = 0;
};

} // namespace

std::string ClipFile::problemOf(const std::string& bytes, uint32_t deviceRate) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return "is not a WAV file (no RIFF WAVE header)";
    Format format;
    bool haveFormat = false;
    uint64_t dataBytes = 0;
    bool haveData = false;
    // Chunks: a four-letter name, a 32-bit size, the content padded to an even size.
    for (size_t at = 12; at + 8 <= bytes.size() && !haveData;) {
        const uint64_t size = littleEndian(bytes, at + 4, 4);
        const size_t content = at + 8;
        const uint64_t present = std::min<uint64_t>(size, bytes.size() - content);
        if (bytes.compare(at, 4, "fmt ") == 0) {
            if (present < 16) return "has a format chunk cut short";
            format = {littleEndian(bytes, content + 2, 2), littleEndian(bytes, content + 4, 4),
                      littleEndian(bytes, content + 14, 2)};
            haveFormat = true;
        } else if (bytes.compare(at, 4, "data") == 0) {
            // A size past the end of the file is what the mixer reads: the bytes that are there.
            dataBytes = present;
            haveData = true;
        }
        at = static_cast<size_t>(std::min<uint64_t>(bytes.size(), content + size + (size & 1)));
    }
    if (!haveFormat || !haveData) return "is not a WAV file (no format or data chunk)";
    if (format.sampleRate < ClipLimits::minSampleRate || format.sampleRate > ClipLimits::maxSampleRate)
        return "has a sample rate of " + std::to_string(format.sampleRate) + " Hz, outside " +
               std::to_string(ClipLimits::minSampleRate) + " to " + std::to_string(ClipLimits::maxSampleRate);
    if (format.channels == 0 || format.bitsPerSample == 0) return "has no channels or no bits per sample";
    // Frames in the file, then at the device's rate, two channels of two bytes each.
    const uint64_t frames = dataBytes * 8 / (uint64_t{format.channels} * format.bitsPerSample);
    const uint64_t decoded = frames * deviceRate / format.sampleRate * 4;
    if (decoded > ClipLimits::maxDecodedBytes)
        return "would take " + std::to_string(decoded) + " bytes once decoded, more than " +
               std::to_string(ClipLimits::maxDecodedBytes);
    return {};
}

std::string ClipFile::read(const std::filesystem::path& file, uint32_t deviceRate) {
    std::string bytes = readDataFile(file, ClipLimits::maxFileBytes);
    if (const std::string problem = problemOf(bytes, deviceRate); !problem.empty())
        throw SceneError(file.string(), "", problem);
    return bytes;
}

} // namespace engine
