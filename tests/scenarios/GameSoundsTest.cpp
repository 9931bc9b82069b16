/*
 * Runs the level scene once for each row of a table, with a recorder in place of the audio output,
 * and compares what the recorder heard with the row. A row's scenario steps are fed in at 30 ticks
 * a second, and afterwards the starts and the still playing voices of its clip are counted. Every
 * case also expects one voice of level music at the end and no logged errors.
 */
#include "app/Scenario.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "support/AudioRecorder.h"
#include "support/CaseName.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>
#include <ostream>

// The shipped level scene heard through a recording output: the game's events start and stop the
// sounds they make.

using namespace engine;
using namespace testing_support;

namespace {

struct Heard {
    const char* name;
    int level;
    const char* steps;
    double seconds;
    const char* clip;
    // 0 is stricter than it sounds: the clip must not have started at all.
    int atLeast;         // times started
    int playingAtTheEnd; // voices of the clip still playing at the end, or -1: not checked
};

// Some rows work as pairs. The hum must still play 3.8 s after the slider goes to 0, and must be
// silent 2.5 s after it goes back to 1. An unhurt win needs at least three star sounds, a win
// after losing 40 health at least one.
const Heard cases[] = {
    {"level music", 1, "[]", 1.0, "level-music", 1, 1},
    {"the hero fires", 1, R"([{"time": 0.2, "pressButton": "Fire"}])", 1.2, "shot", 3, -1},
    {"a button click", 1, R"([{"time": 0.2, "click": "Canvas/PauseButton"}])", 0.5, "click", 1, -1},
    {"steps while walking", 1, R"([{"time": 0.2, "axis": "Vertical", "value": 1}])", 2.5, "step", 3, -1},
    {"no steps standing", 1, "[]", 2.5, "step", 0, 0},
    {"the fish's splash", 1, R"([{"time": 0.2, "slide": "Canvas/Controls/PlayerSlider", "value": 0}])", 1.0,
     "splash", 1, -1},
    {"the hum under water", 1, R"([{"time": 0.2, "slide": "Canvas/Controls/PlayerSlider", "value": 0}])", 4.0,
     "hum", 1, 1},
    {"the hum ends with the fish", 1,
     R"([{"time": 0.2, "slide": "Canvas/Controls/PlayerSlider", "value": 0},
         {"time": 4.0, "slide": "Canvas/Controls/PlayerSlider", "value": 1}])",
     6.5, "hum", 1, 0},
    {"the bee's wings", 1, R"([{"time": 0.2, "slide": "Canvas/Controls/PlayerSlider", "value": 0.5}])", 1.0,
     "buzz", 1, -1},
    {"an enemy blown up", 1, R"([{"time": 0.5, "message": "ChangeHealth", "object": "0", "arg": -100000}])",
     1.0, "explosion", 1, -1},
    {"the stars of a win", 1, R"([{"time": 0.2, "call": "UIManager.levelComplete"}])", 4.0, "star", 3, -1},
    {"the stars of a hurt win", 1,
     R"([{"time": 0.1, "message": "ChangeHealth", "object": "Hero", "arg": -40},
         {"time": 0.2, "call": "UIManager.levelComplete"}])",
     4.0, "star", 1, -1},
};

void PrintTo(const Heard& c, std::ostream* out) {
    *out << c.name;
}

class GameSoundsTest : public ::testing::TestWithParam<Heard> {};

TEST_P(GameSoundsTest, TheEventPlaysItsSound) {
    const Heard& c = GetParam();
    LogCapture log;
    TempDir dir;
    SettingsStore store(dir.path());
    AudioRecorder recorder; // outlives the world, whose sounds end with it
    World world(&store);
    // The recorder is connected before the scene loads, so sounds that start with the level are
    // heard too.
    world.system<AudioSystem>().setOutput(&recorder);
    store.setInt("CurrLevel", c.level);
    world.scenes().setDataRoot(sourceDir());
    world.scenes().loadNow(1);
    app::Scenario scenario = app::Scenario::parse(nlohmann::json::parse(c.steps), "sounds");
    constexpr float step = 1.f / 30.f;
    // The cast rounds down. As a float, 1/30 is slightly above the true value, so 1.0 s gives 29
    // ticks.
    const int frames = static_cast<int>(c.seconds / step);
    for (int frame = 0; frame < frames; ++frame) {
        // Due steps run before the tick, so the same frame already acts on them.
        scenario.runDue(world, static_cast<uint64_t>(frame), frame * double(step));
        world.tick(step);
    }
    if (c.atLeast == 0) {
        EXPECT_EQ(recorder.started(c.clip), 0);
    } else {
        EXPECT_GE(recorder.started(c.clip), c.atLeast);
    }
    if (c.playingAtTheEnd >= 0) {
        EXPECT_EQ(static_cast<int>(recorder.playingNow(c.clip).size()), c.playingAtTheEnd);
    }
    EXPECT_EQ(recorder.playingNow("level-music").size(), 1u) << "the music plays on throughout";
    for (const std::string& line : log.errors())
        ADD_FAILURE() << line;
}

INSTANTIATE_TEST_SUITE_P(Level, GameSoundsTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Heard>& info) {
                             // gtest accepts only letters, digits and underscores in a case name,
                             // and the table's names contain spaces and apostrophes.
                             return testing_support::caseName(info.param.name);
                         });

} // namespace
