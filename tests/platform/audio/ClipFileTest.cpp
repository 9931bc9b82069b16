#include "platform/audio/ClipFile.h"

#include "platform/scene/SceneError.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

using namespace engine;
using namespace testing_support;
using ::testing::HasSubstr;

namespace {

std::string le(uint32_t value, size_t width) {
    std::string out;
    for (size_t i = 0; i < width; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    return out;
}

// A PCM WAV of `dataBytes` bytes of silence; `declaredData` is what its data chunk says it holds.
std::string wav(uint32_t rate, uint32_t channels, uint32_t bits, uint32_t dataBytes, uint32_t declaredData) {
    const std::string format = le(1, 2) + le(channels, 2) + le(rate, 4) + le(rate * channels * bits / 8, 4) +
                               le(channels * bits / 8, 2) + le(bits, 2);
    const std::string body = "WAVE" + std::string("fmt ") + le(16, 4) + format + "data" +
                             le(declaredData, 4) + std::string(dataBytes, '\0');
    return "RIFF" + le(static_cast<uint32_t>(body.size()), 4) + body;
}

std::string wav(uint32_t rate, uint32_t dataBytes) {
    return wav(rate, 1, 16, dataBytes, dataBytes);
}

TEST(ClipFileTest, RefusesClipsThatAreNotWavOrWouldCostTooMuchToDecode) {
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"text", "hello, I am a sound", "is not a WAV file (no RIFF WAVE header)"},
        {"no data chunk", wav(22050, 0).substr(0, 36), "no format or data chunk"},
        {"format cut short", "RIFF" + le(12, 4) + "WAVEfmt " + le(16, 4) + "abcd", "format chunk cut short"},
        // 40 KB at 1 Hz once took 1.2 GB resampled to the device's rate.
        {"1 Hz", wav(1, 40'000), "has a sample rate of 1 Hz, outside 8000 to 192000"},
        {"7999 Hz", wav(7'999, 100), "sample rate of 7999 Hz"},
        {"1 MHz", wav(1'000'000, 100), "sample rate of 1000000 Hz"},
        {"no channels", wav(22050, 0, 16, 100, 100), "no channels"},
        {"no bits", wav(22050, 1, 0, 100, 100), "no bits per sample"},
        // 16 MiB of 8-bit mono at 8 kHz is 5.5 times as many frames at 44.1 kHz, 4 bytes each.
        {"long at a low rate", wav(8000, 1, 8, 15u << 20, 15u << 20), "once decoded, more than 67108864"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THAT(ClipFile::problemOf(c.bytes, 44100), HasSubstr(c.reason));
    }
    // Within the limits: the rate's ends, and a data chunk that says more than the file holds (the
    // mixer reads what is there, so that is what is counted).
    for (const std::string& fine : {wav(8000, 100), wav(192000, 100), wav(22050, 1, 16, 100, 4'000'000'000u)})
        EXPECT_EQ(ClipFile::problemOf(fine, 44100), "");
}

TEST(ClipFileTest, ReadsOnlyRegularFilesWithinTheSizeLimit) {
    TempDir dir;
    const auto good = dir.write("good.wav", wav(22050, 64));
    EXPECT_EQ(ClipFile::read(good, 44100).size(), wav(22050, 64).size());
    // A FIFO once blocked the first frame; a link to /dev/zero grew memory without end.
    const auto fifo = dir.path() / "fifo.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto zero = dir.path() / "zero.wav";
    std::filesystem::create_symlink("/dev/zero", zero);
    const auto big = dir.path() / "big.wav";
    dir.write("big.wav", "");
    std::filesystem::resize_file(big, ClipLimits::maxFileBytes + 1);
    const auto slow = dir.write("slow.wav", wav(1, 40'000));
    const struct {
        std::filesystem::path file;
        const char* reason;
    } cases[] = {
        {fifo, "is not a regular file"},        {zero, "is not a regular file"},
        {big, "is larger than 16777216 bytes"}, {dir.path() / "none.wav", "cannot be opened"},
        {slow, "sample rate of 1 Hz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        try {
            ClipFile::read(c.file, 44100);
            ADD_FAILURE() << "accepted";
        } catch (const SceneError& e) {
            EXPECT_EQ(e.file, c.file.string());
            EXPECT_THAT(e.reason, HasSubstr(c.reason));
        }
    }
}

TEST(ClipFileTest, TheShippedClipsPass) {
    int clips = 0;
    for (const auto& entry : std::filesystem::directory_iterator(sourceDir() / "assets" / "sounds")) {
        if (entry.path().extension() != ".wav") continue;
        SCOPED_TRACE(entry.path().string());
        EXPECT_NO_THROW(ClipFile::read(entry.path(), 44100));
        ++clips;
    }
    EXPECT_GT(clips, 10);
}

} // namespace
