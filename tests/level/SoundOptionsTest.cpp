/*
 * Checks the path of the sound settings from the settings store through the widgets to the mixer
 * and back to the file. The fixture fills a store in a temporary directory, loads a scene on top
 * of it and records the voices played, so that a volume can be checked both as a mixer value and
 * as the gain heard. A gain is the source's own volume times the music volume, or 0 when muted.
 * Saving is checked by opening a second store on the same directory, which sees only what has
 * reached the file.
 */
#include "level/SoundOptions.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiSystem.h"
#include "support/AudioRecorder.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>

// The sound settings of the shipped main menu's options: what is saved shows on the widgets and
// sets the mixer at start; moving them changes the mixer at once and is saved; a level applies
// the saved settings without any widgets.

using namespace engine;
using namespace testing_support;

namespace {

constexpr const char* musicSlider = "Canvas/OptionsPanel/SoundGroup/MusicSlider";
constexpr const char* effectsSlider = "Canvas/OptionsPanel/SoundGroup/EffectsSlider";
constexpr const char* muteToggle = "Canvas/OptionsPanel/SoundGroup/Mute";

// An empty field means the key is absent from the store, which is not the same as a saved 0:
// absence brings in the default.
struct Saved {
    std::optional<int> music, effects, mute;
};

class SoundOptionsTest : public ::testing::Test {
protected:
    // The recorder is attached and the saved values are written before the scene loads, because
    // music starts and settings are read while it starts up. The three frames let both settle
    // before a test looks.
    void start(int scene, const Saved& saved = {}) {
        store = std::make_unique<SettingsStore>(dir.path());
        world = std::make_unique<World>(store.get());
        world->system<AudioSystem>().setOutput(&recorder);
        if (saved.music) store->setInt("MusicVolume", *saved.music);
        if (saved.effects) store->setInt("EffectsVolume", *saved.effects);
        if (saved.mute) store->setInt("Mute", *saved.mute);
        world->scenes().setDataRoot(sourceDir());
        world->scenes().loadNow(scene);
        runFrames(*world, 3, 1.f / 30.f);
    }
    AudioVolumes volumes() { return world->system<AudioSystem>().volumes(); }
    // The saved values as a new run would read them.
    int reopened(const std::string& key) {
        // The default of -1 marks a key that is not in the file.
        SettingsStore again(dir.path());
        return again.getInt(key, -1);
    }
    void TearDown() override { EXPECT_TRUE(log.errors().empty()) << log.errors().front(); }

    // The order of these members matters: they are destroyed in reverse, so the world goes first,
    // while the store and recorder it points to still exist, and the directory outlasts the store.
    LogCapture log;
    TempDir dir;
    AudioRecorder recorder;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<World> world;
};

struct StartCase {
    const char* name;
    Saved saved;
    int music, effects; // per cent, as shown and applied
    bool muted;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in messages;
// without it the parameter would appear as raw bytes.
void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.name;
}

class SoundOptionsStartTest : public SoundOptionsTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(SoundOptionsStartTest, TheSavedSettingsShowOnTheWidgetsAndSetTheMixer) {
    const StartCase& c = GetParam();
    start(0, c.saved);
    EXPECT_NEAR(objectAt(*world, musicSlider).getComponent<Slider>()->value, c.music / 100.f, 1e-4f);
    EXPECT_NEAR(objectAt(*world, effectsSlider).getComponent<Slider>()->value, c.effects / 100.f, 1e-4f);
    EXPECT_EQ(objectAt(*world, muteToggle).getComponent<Toggle>()->isOn, c.muted);
    EXPECT_NEAR(volumes().music, c.music / 100.f, 1e-4f);
    EXPECT_NEAR(volumes().effects, c.effects / 100.f, 1e-4f);
    EXPECT_EQ(volumes().muted, c.muted);
    // The menu's music plays at the music volume (its source's own volume is 0.8).
    const AudioRecorder::Voice* music = recorder.last("menu-music");
    ASSERT_TRUE(music);
    EXPECT_TRUE(music->loop);
    // With 30 saved the gain is 0.8 * 0.30 = 0.24, and with nothing saved 0.8 * 0.70 = 0.56.
    EXPECT_NEAR(music->gain, c.muted ? 0.f : 0.8f * c.music / 100.f, 1e-4f);
}

// The last case fixes how bad values are read: 250 is limited to 100, -4 to 0, and a mute of 7
// counts as on because it is not zero. The names become part of the test names, so they must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Options, SoundOptionsStartTest,
                         ::testing::Values(StartCase{"NothingSaved", {}, 70, 100, false},
                                           StartCase{"Saved", {30, 55, 0}, 30, 55, false},
                                           StartCase{"SavedMuted", {30, 55, 1}, 30, 55, true},
                                           StartCase{
                                               "OutOfRangeReadWithinRange", {250, -4, 7}, 100, 0, true}),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return info.param.name; });

TEST_F(SoundOptionsTest, DraggingASliderChangesTheVolumeAtOnceAndSavesItWhenLetGo) {
    start(0);
    objectAt(*world, "Canvas/OptionsPanel").setActive(true);
    Slider& slider = *objectAt(*world, musicSlider).getComponent<Slider>();
    ASSERT_TRUE(slider.beginDrag());
    slider.drag(0.25f);
    runFrames(*world, 2, 1.f / 30.f);
    EXPECT_NEAR(volumes().music, 0.25f, 1e-4f) << "heard while the finger is still down";
    EXPECT_NEAR(recorder.last("menu-music")->gain, 0.8f * 0.25f, 1e-4f);
    // The mixer already follows the finger here, but the file has no value yet. Release is what
    // triggers the save, and it writes all three settings, so the untouched ones appear below with
    // their defaults.
    EXPECT_EQ(reopened("MusicVolume"), -1) << "not written on every frame of the drag";
    slider.release();
    runFrames(*world, 1, 1.f / 30.f);
    EXPECT_EQ(reopened("MusicVolume"), 25) << "saved through to the file once let go";
    EXPECT_EQ(reopened("EffectsVolume"), 100);
    EXPECT_EQ(reopened("Mute"), 0);
}

TEST_F(SoundOptionsTest, TheMuteToggleSilencesEverythingAndIsSaved) {
    start(0);
    UiSystem& ui = world->system<UiSystem>();
    ASSERT_TRUE(ui.click(objectAt(*world, "Canvas/HelpPanel/NextButton")));
    objectAt(*world, "Canvas/OptionsPanel").setActive(true);
    runFrames(*world, 1, 1.f / 30.f);
    ASSERT_TRUE(ui.click(objectAt(*world, muteToggle)));
    runFrames(*world, 1, 1.f / 30.f);
    EXPECT_TRUE(volumes().muted);
    EXPECT_FLOAT_EQ(recorder.last("menu-music")->gain, 0.f);
    EXPECT_EQ(reopened("Mute"), 1);
    ASSERT_TRUE(ui.click(objectAt(*world, muteToggle)));
    runFrames(*world, 1, 1.f / 30.f);
    EXPECT_FALSE(volumes().muted);
    // Back to 0.8 * 0.7 = 0.56: muting leaves the music volume itself unchanged, so there is
    // nothing to restore by hand.
    EXPECT_NEAR(recorder.last("menu-music")->gain, 0.8f * 0.7f, 1e-4f);
    EXPECT_EQ(reopened("Mute"), 0);
}

TEST_F(SoundOptionsTest, TheChosenSoundIsWrittenBackAfterAProgressResetOrAnotherWriter) {
    start(1, {40, 20, 0});
    runFrames(*world, 2, 1.f / 30.f);
    // Empties the store under a running level. One frame must be enough to put all three values
    // back from those in use.
    store->deleteAll();
    runFrames(*world, 1, 1.f / 30.f);
    EXPECT_EQ(store->getInt("MusicVolume", -1), 40);
    EXPECT_EQ(store->getInt("EffectsVolume", -1), 20);
    EXPECT_EQ(store->getInt("Mute", -1), 0);
    // While a scene runs, the values in use win over the store, so a direct write like this one
    // lasts only until the next frame.
    store->setInt("Mute", 1);
    runFrames(*world, 1, 1.f / 30.f);
    EXPECT_EQ(store->getInt("Mute", -1), 0);
    EXPECT_EQ(reopened("MusicVolume"), 40) << "and saved through to the file";
}

TEST_F(SoundOptionsTest, ALevelPlaysAtTheSavedVolumesWithoutTheOptions) {
    start(1, {40, 20, 0});
    EXPECT_NEAR(volumes().music, 0.4f, 1e-4f);
    EXPECT_NEAR(volumes().effects, 0.2f, 1e-4f);
    const AudioRecorder::Voice* music = recorder.last("level-music");
    ASSERT_TRUE(music);
    // The level music's own volume is 0.6, so the expected gain is 0.6 * 0.4 = 0.24.
    EXPECT_NEAR(music->gain, 0.6f * 0.4f, 1e-4f);
}

} // namespace
