#include "app/InputRecording.h"
#include "app/WindowInput.h"
#include "app/window/WindowedGame.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Font.h"
#include "platform/ui/UiSystem.h"
#include "support/BinaryRun.h"
#include "support/SceneFixture.h"

#include <SDL.h>
#include <cstdlib>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// The windowed game played offscreen by synthetic device events, recorded, and replayed headless:
// the replay is the windowed run itself, hash for hash.

namespace app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::hashLines;
using testing_support::Outcome;
using testing_support::readText;
using testing_support::runBinary;
using testing_support::sourceDir;
using testing_support::TempDir;

// The GL driver keeps allocations of its own until the process ends: not ours to report.
struct DriverAllocationsIgnored {
    DriverAllocationsIgnored() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
    }
    ~DriverAllocationsIgnored() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
};

void push(SDL_Event event) {
    SDL_PushEvent(&event);
}

void key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    push(e);
}

void tapKey(SDL_Scancode code) {
    key(code, true);
    key(code, false);
}

void mouseButton(glm::vec2 at, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<int>(at.x);
    e.button.y = static_cast<int>(at.y);
    push(e);
}

void mouseDrag(int dx) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.state = SDL_BUTTON_RMASK;
    e.motion.x = 350;
    e.motion.y = 150;
    e.motion.xrel = dx;
    push(e);
}

void finger(Uint32 type, glm::vec2 at, glm::vec2 screen) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 7;
    e.tfinger.x = at.x / screen.x;
    e.tfinger.y = at.y / screen.y;
    push(e);
}

void resize(int width, int height) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = width;
    e.window.data2 = height;
    push(e);
}

// Where the harbour's interface puts its widgets on screens of those sizes, one path per size.
std::vector<glm::vec2> centresOf(const std::vector<std::pair<std::string, glm::vec2>>& widgets) {
    engine::SettingsStore store;
    store.setInt("CurrLevel", 1);
    engine::World world(&store);
    world.scenes().setDataRoot(sourceDir());
    world.scenes().loadNow(1);
    std::vector<glm::vec2> centres;
    for (const auto& [path, screen] : widgets) {
        world.system<engine::UiSystem>().setScreenSize(screen);
        engine::GameObject* object = world.find(path);
        centres.push_back(object ? world.system<engine::UiSystem>().rectOf(*object)->centre
                                 : glm::vec2(-1.f));
    }
    return centres;
}

constexpr int frames = 200;
constexpr int hashEvery = 40;

TEST(WindowedRecordTest, AWindowedRunReplaysHeadlessToTheHashesItHadItselfTwice) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Font::useFile(sourceDir() / "assets" / "fonts" / "DejaVuSans.ttf");
    // Small, so that drawing in software is quick; the shape of the phone's reference screen.
    const glm::vec2 wide(640.f, 360.f), narrow(500.f, 360.f);
    const std::vector<glm::vec2> centres =
        centresOf({{"Canvas/Controls/Joystick", wide}, {"Canvas/PauseButton", narrow}});
    const glm::vec2 stick = centres[0], pause = centres[1];
    ASSERT_GT(stick.x, 0.f);
    ASSERT_NE(pause, glm::vec2(-1.f));

    // The player's frames: a thumb on the stick, keys that walk, rise, choose a weapon and fire, the
    // mouse looking round, the window made narrower, a change into the bee, and a click on the pause
    // button where it then is.
    const std::map<int, std::function<void()>> play{
        {5, [&] { finger(SDL_FINGERDOWN, stick, wide); }},
        {6, [&] { finger(SDL_FINGERMOTION, stick - glm::vec2(0.f, 60.f), wide); }},
        {15, [&] { finger(SDL_FINGERUP, stick - glm::vec2(0.f, 60.f), wide); }},
        {16, [] { key(SDL_SCANCODE_W, true); }},
        {18, [] { mouseDrag(12); }},
        {19, [] { mouseDrag(-4); }},
        {20, [] { key(SDL_SCANCODE_SPACE, true); }},
        {24, [] { key(SDL_SCANCODE_SPACE, false); }},
        {25, [] { key(SDL_SCANCODE_W, false); }},
        {26, [] { tapKey(SDL_SCANCODE_1); }},
        {27, [] { key(SDL_SCANCODE_F, true); }},
        {31, [] { key(SDL_SCANCODE_F, false); }},
        {33, [] { resize(500, 360); }},
        {36, [] { tapKey(SDL_SCANCODE_C); }},
        {44, [&] { mouseButton(pause, true); }},
        {45, [&] { mouseButton(pause, false); }},
    };
    TempDir dir;
    WindowedGameOptions options;
    options.dataRoot = sourceDir();
    options.dataDir = dir.path() / "data";
    options.scene = "1";
    options.level = 1;
    options.fps = 30;
    options.frames = frames;
    options.record = dir.path() / "run.json";
    options.seed = 77;
    options.hashEvery = hashEvery;
    options.paced = false;
    options.size = {640, 360};
    options.beforeFrame = [&](int frame) {
        if (const auto due = play.find(frame); due != play.end()) due->second();
    };
    std::optional<int> code;
    std::ostringstream err;
    {
        const DriverAllocationsIgnored driver;
        code = WindowedGame(options).run(err);
    }
    if (!code) GTEST_SKIP() << "no window here: " << err.str();
    ASSERT_EQ(*code, 0) << err.str();

    const std::vector<std::string> windowed = hashLines(readText(options.dataDir / "formshift.log"));
    ASSERT_EQ(windowed.size(), static_cast<size_t>(frames / hashEvery));
    const InputRecording recording = InputRecording::read(options.record);
    EXPECT_EQ(recording.seed, 77u);
    EXPECT_EQ(recording.frameCount(), static_cast<uint64_t>(frames));
    ASSERT_EQ(recording.frameTimes.size(), 1u) << "one fixed step";
    EXPECT_FLOAT_EQ(recording.frameTimes[0].second, 1.f / 30.f);
    EXPECT_EQ(recording.startInputs.size(), 2u) << "the window's size and safe area";
    // Every kind of input the window gave is in the recording, at the frame it came in.
    std::set<std::string> kinds;
    for (const json& input : recording.inputs)
        for (const auto& [field, value] : input.items())
            if (field != "frame" && field != "value" && field != "down" && field != "finger" && field != "at")
                kinds.insert(field + "@" + std::to_string(input["frame"].get<int>()));
    for (const char* expected :
         {"touch@5", "pointerHeld@5", "touch@6", "touch@15", "pointerHeld@15", "axis@16", "axis@18",
          "holdButton@20", "holdButton@24", "pressButton@26", "pressButton@27", "releaseButton@31",
          "screenSize@33", "moveSlider@36", "pointerDown@44", "pointerUp@45"})
        EXPECT_TRUE(kinds.contains(expected)) << expected;

    const std::vector<std::string> replay = {
        "--replay", "run.json", "--hash-every", std::to_string(hashEvery), "--dump", "end.json"};
    const Outcome first = runBinary(dir, replay);
    const Outcome second = runBinary(dir, replay);
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(hashLines(first.out), hashLines(second.out));
    EXPECT_EQ(hashLines(first.out), windowed) << "the replay is the windowed run's own simulation";
    EXPECT_THAT(first.out, testing::Not(testing::HasSubstr("error")));

    // The click landed on the pause button of the narrowed screen, in the window and in the replay.
    const json end = json::parse(readText(dir.path() / "end.json"));
    const auto panel = std::ranges::find(end["objects"], json("Canvas/PausePanel"),
                                         [](const json& object) { return object["path"]; });
    ASSERT_NE(panel, end["objects"].end());
    EXPECT_TRUE((*panel)["activeSelf"].get<bool>());
}

// A recording that cannot be written is said in one line with exit 1, and the settings are saved all
// the same: before the window opens when the place cannot be written at all, at the end when it went
// away during the run.
TEST(WindowedRecordTest, ARecordingThatCannotBeWrittenIsOneLineAndTheSettingsAreKept) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    TempDir dir;
    const Outcome refused = runBinary(dir, {"--record", "missing/run.json", "--data-dir", "data"},
                                      {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err,
              "formshift: cannot write the recording missing/run.json (No such file or directory)\n");
    EXPECT_FALSE(fs::exists(dir.path() / "data" / "formshift.log")) << "refused before the game starts";

    fs::create_directories(dir.path() / "gone");
    WindowedGameOptions options;
    options.dataRoot = sourceDir();
    options.dataDir = dir.path() / "data";
    options.scene = "1";
    options.level = 1;
    options.frames = 5;
    options.size = {320, 180};
    options.paced = false;
    options.record = dir.path() / "gone" / "run.json";
    options.beforeFrame = [&](int frame) {
        if (frame == 2) fs::remove_all(dir.path() / "gone");
    };
    std::optional<int> code;
    std::ostringstream err;
    {
        const DriverAllocationsIgnored driver;
        code = WindowedGame(options).run(err);
    }
    if (!code) GTEST_SKIP() << "no window here: " << err.str();
    EXPECT_EQ(*code, 1);
    EXPECT_EQ(err.str(), "formshift: cannot write the recording " + options.record.string() +
                             " (No such file or directory)\n");
    EXPECT_EQ(runBinary(dir, {"settings", "get", "CurrLevel", "--data-dir", "data"}).out, "1\n");
}

} // namespace
} // namespace app
