#include "app/window/MixerOutput.h"

#include "platform/core/Log.h"
#include "support/SceneFixture.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/stat.h>

// The sound device through SDL2_mixer, on SDL's dummy driver (it mixes and throws the sound away),
// and with no usable driver at all: then the game is silent and says so once, without an error.

using namespace engine;
using namespace testing_support;

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_.empty())
            unsetenv(name_);
        else
            setenv(name_, old_.c_str(), 1);
    }

private:
    const char* name_;
    std::string old_;
};

std::filesystem::path sounds() {
    return sourceDir() / "assets" / "sounds";
}

TEST(MixerOutputTest, PlaysTheGamesClipsAndStopsThem) {
    const ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    LogCapture log;
    auto output = app::MixerOutput::open(sounds());
    ASSERT_TRUE(output) << "the dummy driver is a device";
    const int hum = output->start("hum", 0.5f, 0.f, true);
    const int shot = output->start("shot", 1.f, -0.7f, false);
    ASSERT_NE(hum, 0);
    ASSERT_NE(shot, 0);
    EXPECT_NE(hum, shot);
    EXPECT_TRUE(output->playing(hum));
    output->adjust(hum, 0.1f, 0.5f);
    output->stop(hum);
    EXPECT_FALSE(output->playing(hum));
    output->stop(hum); // twice is harmless
    EXPECT_FALSE(output->playing(0));
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    EXPECT_TRUE(log.warnings().empty()) << log.warnings().front();
}

TEST(MixerOutputTest, AClipThatIsMissingOrNotAPlainNameIsReportedOnceAndNotPlayed) {
    const ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    LogCapture log;
    auto output = app::MixerOutput::open(sounds());
    ASSERT_TRUE(output);
    for (const char* clip : {"no-such-sound", "../fonts/DejaVuSans", "/etc/passwd", ""}) {
        SCOPED_TRACE(clip);
        EXPECT_EQ(output->start(clip, 1.f, 0.f, false), 0);
        EXPECT_EQ(output->start(clip, 1.f, 0.f, false), 0);
    }
    EXPECT_EQ(log.warnings().size(), 4u) << "one line per clip, not per try";
    EXPECT_TRUE(log.errors().empty());
    EXPECT_NE(output->start("click", 1.f, 0.f, false), 0) << "the good clips still play";
}

// Clips an artist could drop in that once blocked the first frame (a FIFO), grew memory without end (a
// link to /dev/zero) or decoded to gigabytes (a 1 Hz rate): each is said once and not played.
TEST(MixerOutputTest, AClipThatCannotBeReadSafelyIsReportedOnceAndNotPlayed) {
    const ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    TempDir dir;
    std::filesystem::copy_file(sounds() / "click.wav", dir.path() / "click.wav");
    ASSERT_EQ(::mkfifo((dir.path() / "fifo.wav").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir.path() / "zero.wav");
    std::string slow;
    {
        std::ifstream in(sounds() / "click.wav", std::ios::binary);
        slow.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    slow.replace(24, 4, std::string("\x01\0\0\0", 4)); // the format chunk's sample rate: 1 Hz
    dir.write("slow.wav", slow);
    LogCapture log;
    auto output = app::MixerOutput::open(dir.path());
    ASSERT_TRUE(output);
    const struct {
        const char* clip;
        const char* reason;
    } cases[] = {{"fifo", "is not a regular file"},
                 {"zero", "is not a regular file"},
                 {"slow", "sample rate of 1 Hz"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        EXPECT_EQ(output->start(c.clip, 1.f, 0.f, false), 0);
        EXPECT_EQ(output->start(c.clip, 1.f, 0.f, false), 0);
        ASSERT_FALSE(log.warnings().empty());
        EXPECT_NE(log.warnings().back().find((dir.path() / (std::string(c.clip) + ".wav")).string() + ": "),
                  std::string::npos)
            << log.warnings().back();
        EXPECT_NE(log.warnings().back().find(c.reason), std::string::npos) << log.warnings().back();
    }
    EXPECT_EQ(log.warnings().size(), 3u);
    EXPECT_NE(output->start("click", 1.f, 0.f, false), 0) << "the good clips still play";
}

TEST(MixerOutputTest, WithoutADeviceTheGameIsSilentWithOneInformationLine) {
    const ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    LogCapture log;
    EXPECT_FALSE(app::MixerOutput::open(sounds()));
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    EXPECT_TRUE(log.warnings().empty()) << log.warnings().front();
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_NE(log.messages().front().find("plays silent"), std::string::npos);
}

// The seconds of a 16-bit PCM WAV file as the sound script writes them, or -1.
double wavSeconds(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
    };
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) return -1.0;
    const uint32_t bytesPerSecond = u32(28);
    for (size_t at = 12; at + 8 <= bytes.size(); at += 8 + u32(at + 4))
        if (bytes.compare(at, 4, "data") == 0)
            return bytesPerSecond ? double(u32(at + 4)) / bytesPerSecond : -1.0;
    return -1.0;
}

// Every sound a shipped scene or template names exists, and its source is timed as long as the
// clip is: is-playing (which the footsteps rely on) then matches what is heard.
TEST(MixerOutputTest, EverySoundTheScenesNameExistsWithTheLengthTheSourceIsTimedBy) {
    int checked = 0;
    for (const char* folder : {"scenes", "templates"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(sourceDir() / folder)) {
            if (entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path());
            const nlohmann::json scene = nlohmann::json::parse(in);
            std::vector<const nlohmann::json*> pending{&scene};
            while (!pending.empty()) {
                const nlohmann::json& node = *pending.back();
                pending.pop_back();
                if (node.is_object() && node.value("type", "") == "AudioSource") {
                    const std::string clip = node.value("clip", "");
                    SCOPED_TRACE(entry.path().string() + ": " + clip);
                    EXPECT_TRUE(app::MixerOutput::validClipName(clip));
                    const double seconds = wavSeconds(sounds() / (clip + ".wav"));
                    EXPECT_GT(seconds, 0.0) << "no such sound";
                    EXPECT_NEAR(node.value("clipLength", 1.0), seconds, 0.02);
                    ++checked;
                }
                if (node.is_structured())
                    for (const auto& child : node)
                        pending.push_back(&child);
            }
        }
    EXPECT_GE(checked, 10) << "the music, the hero's sounds and the stars";
}

} // namespace
