#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "support/AudioRecorder.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace engine;
using namespace testing_support;

namespace {

// A camera at the origin looking along z (its right is +x), a music source and an effects source
// that start with the scene, and a spatial one placed by each test.
constexpr const char* scene = R"({"objects": [
  {"id": 1, "name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
  {"id": 2, "name": "Music", "components": [{"type": "AudioSource", "clip": "tune", "clipLength": 8, "loop": true,
                                             "playOnAwake": true, "music": true, "volume": 0.5}]},
  {"id": 3, "name": "Hum", "components": [{"type": "AudioSource", "clip": "hum", "clipLength": 2, "loop": true,
                                           "playOnAwake": true}]},
  {"id": 4, "name": "Blast", "active": false,
   "components": [{"type": "AudioSource", "clip": "boom", "clipLength": 1, "playOnAwake": true, "spatial": true,
                   "nearDistance": 10, "farDistance": 110}]}
]})";

class AudioSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.system<AudioSystem>().setOutput(&recorder);
        loadSceneText(world, scene, dir);
        runFrames(world, 2);
    }
    void TearDown() override { EXPECT_TRUE(log.errors().empty()) << log.errors().front(); }

    LogCapture log;
    TempDir dir;
    AudioRecorder recorder;
    World world;
};

struct VolumeCase {
    const char* name;
    AudioVolumes volumes;
    float musicGain; // the music source plays at volume 0.5
    float humGain;
};

void PrintTo(const VolumeCase& c, std::ostream* out) {
    *out << c.name;
}

class AudioVolumesTest : public AudioSystemTest, public ::testing::WithParamInterface<VolumeCase> {};

// The player's volumes reach sounds that already play, at once, each on its own bus.
TEST_P(AudioVolumesTest, TheBusVolumesAndMuteSetWhatEverySoundIsHeardAt) {
    const VolumeCase& c = GetParam();
    ASSERT_EQ(recorder.playingNow("tune").size(), 1u);
    ASSERT_EQ(recorder.playingNow("hum").size(), 1u);
    EXPECT_FLOAT_EQ(recorder.last("tune")->gain, 0.5f) << "full volumes by default";
    world.system<AudioSystem>().setVolumes(c.volumes);
    EXPECT_NEAR(recorder.last("tune")->gain, c.musicGain, 1e-5f);
    EXPECT_NEAR(recorder.last("hum")->gain, c.humGain, 1e-5f);
    // A sound started afterwards starts at the same volumes.
    objectAt(world, "Hum").setActive(false);
    objectAt(world, "Hum").setActive(true);
    EXPECT_NEAR(recorder.last("hum")->gain, c.humGain, 1e-5f);
    EXPECT_EQ(recorder.started("hum"), 2);
}

INSTANTIATE_TEST_SUITE_P(Audio, AudioVolumesTest,
                         ::testing::Values(VolumeCase{"Full", {1.f, 1.f, false}, 0.5f, 1.f},
                                           VolumeCase{"Halves", {0.5f, 0.25f, false}, 0.25f, 0.25f},
                                           VolumeCase{"MusicOff", {0.f, 1.f, false}, 0.f, 1.f},
                                           VolumeCase{"Muted", {0.8f, 0.9f, true}, 0.f, 0.f},
                                           VolumeCase{"OutOfRangeClamped", {3.f, -1.f, false}, 0.5f, 0.f}),
                         [](const ::testing::TestParamInfo<VolumeCase>& info) { return info.param.name; });

TEST_F(AudioSystemTest, UnmutingBringsBackTheVolumesThePlayerSet) {
    AudioSystem& audio = world.system<AudioSystem>();
    audio.setVolumes({0.4f, 0.6f, true});
    audio.setVolumes({0.4f, 0.6f, false});
    EXPECT_NEAR(recorder.last("tune")->gain, 0.2f, 1e-5f);
    EXPECT_NEAR(recorder.last("hum")->gain, 0.6f, 1e-5f);
}

struct PlaceCase {
    const char* name;
    Vec3 at;
    float gain;
    float pan; // 0 centre, + right
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.name;
}

class AudioPlaceTest : public AudioSystemTest, public ::testing::WithParamInterface<PlaceCase> {};

// A spatial sound is full within its near distance, fades to nothing at its far one and is
// panned to the listener's side; it follows its object.
TEST_P(AudioPlaceTest, ASpatialSoundFadesWithDistanceAndPansToItsSide) {
    const PlaceCase& c = GetParam();
    GameObject& blast = objectAt(world, "Blast");
    blast.transform().setPosition(c.at);
    blast.setActive(true);
    const AudioRecorder::Voice* boom = recorder.last("boom");
    ASSERT_TRUE(boom);
    EXPECT_NEAR(boom->gain, c.gain, 1e-3f);
    EXPECT_NEAR(boom->pan, c.pan, 1e-3f);
    // Moved next to the listener, it is heard at full volume from the next frame.
    blast.transform().setPosition({0.f, 0.f, 5.f});
    runFrames(world, 1);
    EXPECT_NEAR(recorder.last("boom")->gain, 1.f, 1e-3f);
    EXPECT_NEAR(recorder.last("boom")->pan, 0.f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Audio, AudioPlaceTest,
                         ::testing::Values(PlaceCase{"Near", {0.f, 0.f, 8.f}, 1.f, 0.f},
                                           PlaceCase{"Halfway", {0.f, 0.f, 60.f}, 0.25f, 0.f},
                                           PlaceCase{"Beyond", {0.f, 0.f, 200.f}, 0.f, 0.f},
                                           PlaceCase{"Right", {30.f, 0.f, 0.f}, 0.64f, 0.8f},
                                           PlaceCase{"Left", {-30.f, 0.f, 0.f}, 0.64f, -0.8f}),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) { return info.param.name; });

TEST_F(AudioSystemTest, ASourceSwitchedOffOrPlayedAgainEndsWhatItPlayed) {
    AudioSource& hum = *objectAt(world, "Hum").getComponent<AudioSource>();
    const int first = recorder.last("hum")->id;
    hum.play();
    EXPECT_TRUE(recorder.voices()[first - 1].stopped) << "play starts the clip again";
    ASSERT_EQ(recorder.playingNow("hum").size(), 1u);
    hum.playOneShot("ping");
    hum.playOneShot("ping");
    EXPECT_EQ(recorder.playingNow("ping").size(), 2u) << "one-shots play over each other";
    EXPECT_FALSE(recorder.last("ping")->loop);
    objectAt(world, "Hum").setActive(false);
    EXPECT_TRUE(recorder.playingNow("hum").empty());
    EXPECT_TRUE(recorder.playingNow("ping").empty());
    EXPECT_FALSE(hum.isPlaying());
}

TEST_F(AudioSystemTest, AnotherSceneEndsTheLoopsOfTheOldOne) {
    ASSERT_EQ(recorder.playingNow("tune").size(), 1u);
    TempDir other;
    loadSceneText(world, R"({"objects": [{"name": "Quiet"}]})", other);
    runFrames(world, 1);
    EXPECT_TRUE(recorder.playingNow("tune").empty());
    EXPECT_TRUE(recorder.playingNow("hum").empty());
}

TEST_F(AudioSystemTest, EndedOneShotsAreForgotten) {
    AudioSource& hum = *objectAt(world, "Hum").getComponent<AudioSource>();
    for (int i = 0; i < 50; ++i) {
        hum.playOneShot("ping");
        recorder.finishOneShots();
        runFrames(world, 1);
    }
    objectAt(world, "Hum").setActive(false);
    // Only the loop and the last one-shot were still known to the source, so only they are stopped.
    int stopped = 0;
    for (const AudioRecorder::Voice& v : recorder.voices())
        stopped += v.stopped ? 1 : 0;
    EXPECT_LE(stopped, 2);
}

// Headless: no output, nothing is played, and the game still sees its sources play for their length.
TEST(AudioWithoutOutputTest, SourcesKeepTheirTimingAndNothingComplains) {
    LogCapture log;
    TempDir dir;
    World world;
    loadSceneText(world, scene, dir);
    runFrames(world, 2);
    AudioSource& hum = *objectAt(world, "Hum").getComponent<AudioSource>();
    AudioSource& blast = *objectAt(world, "Blast").getComponent<AudioSource>();
    objectAt(world, "Blast").setActive(true);
    EXPECT_TRUE(hum.isPlaying());
    EXPECT_TRUE(blast.isPlaying());
    runFrames(world, 70, 1.f / 60.f);
    EXPECT_FALSE(blast.isPlaying()) << "a one-second clip has ended";
    EXPECT_TRUE(hum.isPlaying()) << "a loop plays on";
    EXPECT_EQ(world.system<AudioSystem>().play({.clip = "boom"}), 0);
    EXPECT_TRUE(log.errors().empty());
    EXPECT_TRUE(log.warnings().empty());
}

} // namespace
