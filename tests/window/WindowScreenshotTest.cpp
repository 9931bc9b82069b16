/*
 * Runs the game's binary to save a picture, then plays the same steps in a World inside the test
 * and probes the picture's pixels where that world's layout says things are. Both sides share the
 * steps, the frame count, the screen size, the safe area and the advertisement settings; a
 * difference in one of them moves the widgets and shows up as a wrong colour. The tests cover
 * ordinary screens, the lock-on marker, modal cards and the loading screen. Each first asks
 * whether the run had a window, then checks the exit code, and only then reads the picture.
 */
#include "app/Scenario.h"
#include "app/window/AdOverlay.h"
#include "platform/adnet/AdNetworks.h"
#include "platform/adnet/AdSettings.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/BinaryRun.h"
#include "support/CaseName.h"
#include "support/SceneFixture.h"
#include "support/ScreenLayout.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <stb_image.h>

// The windowed game drawn offscreen at every phone shape: each picture is compared with the layout
// the same moment has headless (the same steps at the same fixed step), so a widget that is
// missing from the picture, or drawn somewhere else, or cut off, shows as a wrong pixel.

using namespace engine;
using namespace testing_support;

namespace {

// Without advertisements covering them, the pause panel and the results stay in view.
constexpr const char* noAds =
    R"({"networkA": {"interstitial": {"fills": false}, "rewardedVideo": {"fills": false}},
        "networkB": {"initializes": false}})";

// One moment to photograph. `steps` is either a scenario in JSON or a keyword that stepsOf()
// expands, and `frames` counts the frames of both the run and the replay. `level` is stored as
// CurrLevel before the scene loads, and `ads` chooses between default advertisement settings and
// noAds.
struct Shot {
    const char* name;
    int scene;
    int level;
    const char* steps;
    int frames;
    bool ads;
};

// Test names and failure messages show the case by its name.
void PrintTo(const Shot& c, std::ostream* out) {
    *out << c.name;
}

// Three steps without the enclosing brackets, so that callers can append a step of their own
// before closing the array. A step added after these needs a time later than 0.3.
constexpr const char* pastHelp =
    R"({"time": 0.1, "click": "Canvas/HelpPanel/NextButton"}, {"time": 0.2, "click": "Canvas/HelpPanel/NextButton"},
       {"time": 0.3, "click": "Canvas/HelpPanel/NextButton"})";

// The frame count has to leave room for the last step: replay() hands the scenario times up to
// (frames - 1) * step, so with 18 frames a click at 0.4 s needs a step of at least 0.4 / 17, about
// 0.024 s.
const Shot shots[] = {
    {"menu", 0, 0, "menu", 15, false},
    {"level selection", 0, 0, "selection", 18, false},
    {"options", 0, 0, "options", 18, false},
    {"person", 1, 1, "[]", 30, false},
    {"fish", 1, 1, R"([{"time": 0.1, "slide": "Canvas/Controls/PlayerSlider", "value": 0}])", 75, false},
    {"bee", 1, 1, R"([{"time": 0.1, "slide": "Canvas/Controls/PlayerSlider", "value": 0.5}])", 75, false},
    {"pause", 1, 1, R"([{"time": 0.1, "call": "GameManager.SetPauseState", "arg": true}])", 12, false},
    {"results", 1, 1, R"([{"time": 0.1, "call": "UIManager.levelComplete"}])", 90, false},
    {"interstitial", 1, 1, R"([{"time": 0.1, "call": "GameManager.levelComplete"}])", 12, true},
};

// Turns the keywords "menu", "options" and "selection" into full scenarios and returns other text
// unchanged. "options", for example, becomes an array of four clicks: three through the help and
// one on the options button. Both the run's steps file and the replay take their text from here,
// so they cannot drift apart.
std::string stepsOf(const Shot& shot) {
    const std::string steps = shot.steps;
    if (steps == "menu") return std::string("[") + pastHelp + "]";
    if (steps == "options")
        return std::string("[") + pastHelp + R"(, {"time": 0.4, "click": "Canvas/MainPanel/OptionsButton"}])";
    if (steps == "selection")
        return std::string("[") + pastHelp + R"(, {"time": 0.4, "click": "Canvas/MainPanel/StartButton"}])";
    return steps;
}

// Owns the decoded pixels and frees them with stb's own function. A file that cannot be read
// leaves `pixels` null, so callers must test it before calling at().
struct Picture {
    int width = 0, height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};
    explicit Picture(const std::filesystem::path& png) {
        int channels = 0;
        // Asking for 3 channels makes stb convert whatever the PNG holds to RGB, which is what the
        // fixed stride of 3 in at() counts on.
        pixels.reset(stbi_load(png.string().c_str(), &width, &height, &channels, 3));
    }
    // The colour at a point counted from the top left, each channel from 0 to 1. A point outside
    // the picture reads the nearest edge pixel instead of failing, so (-5, 10) gives column 0 of
    // row 10; a probe that must be on the screen has to be checked by the caller.
    glm::vec3 at(glm::vec2 p) const {
        const int x = std::clamp(static_cast<int>(p.x), 0, width - 1);
        const int y = std::clamp(static_cast<int>(p.y), 0, height - 1);
        // In a picture 1920 wide, the point (2, 1) starts at byte (1 * 1920 + 2) * 3 = 5766.
        const unsigned char* c = pixels.get() + (static_cast<size_t>(y) * width + x) * 3;
        return glm::vec3(c[0], c[1], c[2]) / 255.f;
    }
};

// The windowed game run offscreen to take one picture after `frames` frames; `options` are the run's own.
Outcome takeScreenshot(TempDir& dir, const std::filesystem::path& png, int frames,
                       const std::filesystem::path& adFile, const std::vector<std::string>& options) {
    std::vector<std::string> args{"--screenshot", png.string(), "--frames", std::to_string(frames)};
    args.insert(args.end(), options.begin(), options.end());
    // The game draws without a display and plays no sound. Leak checking is off because, in a
    // build with AddressSanitizer, a leak reported at exit would change the exit code the tests
    // compare with 0. The advertisement file travels by environment variable, not as an argument.
    return runBinary(dir, args,
                     {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0",
                      "FORMSHIFT_AD_SETTINGS=" + adFile.string()});
}

// A shape as the command line gives it: "1920x1080", and its safe area "left,top,right,bottom".
std::string sizeArg(const ScreenShape& shape) {
    // Fractions are cut off by int(), as they are where the tests compare the picture's width and
    // height with the shape.
    return std::to_string(int(shape.pixels.x)) + "x" + std::to_string(int(shape.pixels.y));
}

std::string safeArg(const ScreenShape& shape) {
    return std::to_string(int(shape.safe.left)) + "," + std::to_string(int(shape.safe.top)) + "," +
           std::to_string(int(shape.safe.right)) + "," + std::to_string(int(shape.safe.bottom));
}

// Recognises the run's messages, not its exit code, so rewording either message in the game turns
// a skipped test into a failed one. It must be asked before the exit code is checked.
bool noWindowHere(const Outcome& run) {
    return run.err.find("no screenshot without a window") != std::string::npos ||
           run.err.find("this build has no window") != std::string::npos;
}

// The same moment without a window, with the advertisements' strip taken into account as the
// window does.
void replay(World& world, const Shot& shot, const ScreenShape& shape, const AdSettings& ads,
            int language = 0) {
    // The font, language, advertisements, screen size, insets and level are all set before
    // loadNow(), so that the scene starts with the values the windowed run has and is laid out for
    // the right shape from its first frame.
    Font::useFile(sourceDir() / "assets" / "fonts" / "DejaVuSans.ttf");
    world.settings().setInt("Language", language);
    world.system<AdNetworks>().configure(ads);
    UiSystem& ui = world.system<UiSystem>();
    ui.setScreenSize(shape.pixels);
    ui.setSafeInsets(shape.safe);
    world.settings().setInt("CurrLevel", shot.level);
    world.scenes().setDataRoot(sourceDir());
    world.scenes().loadNow(shot.scene);
    app::Scenario scenario = app::Scenario::parse(nlohmann::json::parse(stepsOf(shot)), "shot");
    app::AdOverlay overlay(world);
    // The fixed step comes from the world's own target frame rate: at 30 frames a second it would
    // be 1/30 s.
    const float step = 1.f / static_cast<float>(world.clock().targetFrameRate());
    for (int frame = 0; frame < shot.frames; ++frame) {
        // Steps that are due run before the tick, so their effect belongs to the same frame. The
        // time is multiplied out from the frame number, not summed, so rounding errors do not pile
        // up over the 90 frames of the longer shots.
        scenario.runDue(world, static_cast<uint64_t>(frame), frame * double(step));
        world.tick(step);
        overlay.update(step);
        // Always worked out from the shape's own insets. Starting from the insets already set in
        // `ui` would add the banner's strip again on every frame.
        ui.setSafeInsets(overlay.insetsWithBanner(shape.safe, ui.screenSize()));
    }
}

// Every channel must differ by less than 0.08, about 20 steps of 255. That leaves room for
// rounding and blending, but colours closer than this cannot be told apart.
bool near(glm::vec3 a, glm::vec3 b) {
    return glm::all(glm::lessThan(glm::abs(a - b), glm::vec3(0.08f)));
}

class WindowScreenshotTest : public ::testing::TestWithParam<Shot> {};

// For each shape: take the picture, replay the moment, then compare. With advertisements on, only
// the interstitial is checked; otherwise the layout itself is checked first and then the face of
// each plain button.
TEST_P(WindowScreenshotTest, EveryShapeShowsTheWidgetsWhereTheLayoutPutsThem) {
    const Shot& shot = GetParam();
    TempDir dir;
    const auto steps = dir.write("steps.json", stepsOf(shot));
    const auto adFile = dir.write("ads.json", shot.ads ? "{}" : noAds);
    for (const ScreenShape& shape : phoneShapes()) {
        SCOPED_TRACE(shape.name);
        // The distance from the first element is the shape's index, so the pictures are numbered
        // 0, 1, 2 and on. This needs phoneShapes() to give the same container at each call.
        const auto png =
            dir.path() / (std::string("shot-") + std::to_string(&shape - phoneShapes().data()) + ".png");
        const std::string size = sizeArg(shape), safe = safeArg(shape);
        // The data directory carries the size in its name, so settings saved by the run at one
        // size do not leak into the run at another.
        const Outcome run =
            takeScreenshot(dir, png, shot.frames, adFile,
                           {"--scene", std::to_string(shot.scene), "--level", std::to_string(shot.level),
                            "--scenario", steps.string(), "--size", size, "--safe-area", safe, "--data-dir",
                            (dir.path() / ("data" + size)).string()});
        // Leaves the whole test, not just this shape, since the remaining shapes would meet the
        // same lack of a window.
        if (noWindowHere(run)) GTEST_SKIP() << "no window here: " << run.err;
        ASSERT_EQ(run.code, 0) << run.err;

        const Picture picture(png);
        ASSERT_TRUE(picture.pixels) << png;
        ASSERT_EQ(picture.width, int(shape.pixels.x));
        ASSERT_EQ(picture.height, int(shape.pixels.y));

        World world;
        replay(world, shot, shape, AdSettings::read(adFile));
        if (shot.ads) {
            // The interstitial covers the screen, with its close control in the safe corner.
            const ScreenRect close =
                app::AdOverlay::closeRect(shape.pixels, world.system<UiSystem>().safeInsets());
            // Probed below the control's centre by 0.6 of its half height: with a half height of
            // 20 pixels that is 12 down, still inside the control.
            EXPECT_TRUE(
                near(picture.at(close.centre + glm::vec2(0.f, close.halfSize.y * 0.6f)), {0.9f, 0.9f, 0.92f}))
                << "the close control";
            EXPECT_TRUE(near(picture.at({4.f, 4.f}), {0.07f, 0.08f, 0.12f}))
                << "the advertisement's backdrop";
            // The widgets are under the advertisement here, so looking for their colours in the
            // picture would fail.
            continue;
        }
        for (const std::string& problem : layoutProblems(world, shape))
            ADD_FAILURE() << problem;
        // Each button's face shows just above its label, where the layout put it.
        int probed = 0;
        for (const SeenItem& item : seenItems(world)) {
            if (item.kind != SeenItem::Kind::Control) continue;
            GameObject* object = world.find(item.path);
            const Image* face = object ? object->getComponent<Image>() : nullptr;
            // Only an opaque face without a sprite has a colour that can be foretold from its
            // Image; a see-through one would mix with whatever lies behind it.
            if (!face || !object->getComponent<Button>() || face->color.a < 1.f || !face->sprite.empty())
                continue;
            // y grows downwards, so this is near the top edge, clear of the label in the middle.
            // With the centre at 100 and a half height of 20, the face spans 80 to 120 and the
            // probe is at 84.
            const glm::vec2 probe(item.rect.centre.x, item.rect.centre.y - item.rect.halfSize.y * 0.8f);
            // A picture laid over the face (a locked level's padlock) changes it: not probed.
            if (std::ranges::any_of(object->children(), [](const auto& child) {
                    return child->activeSelf() && child->template getComponent<Image>();
                }))
                continue;
            // Each veil is blended over the result of the one before, so their order matters. A
            // white face (1.0) under a black veil of alpha 0.6 is expected at 0.4.
            glm::vec3 expected(face->color.r, face->color.g, face->color.b);
            for (const Color& veil : item.veils)
                expected = glm::mix(expected, glm::vec3(veil.r, veil.g, veil.b), veil.a);
            EXPECT_TRUE(near(picture.at(probe), expected))
                << item.path << " at " << probe.x << ", " << probe.y << " reads " << picture.at(probe).x
                << " " << picture.at(probe).y << " " << picture.at(probe).z;
            ++probed;
        }
        // The loop skips many items, and if it skipped all of them the test would otherwise pass
        // without having read a pixel.
        EXPECT_GT(probed, 0) << "some button is on the screen";
        // The stars are not among the buttons probed above, so the results screen checks them by
        // path, each at the centre of its rectangle.
        if (std::string(shot.name) == "results")
            for (const char* star : {"Canvas/LevelCompletePanel/Star0", "Canvas/LevelCompletePanel/Star1",
                                     "Canvas/LevelCompletePanel/Star2"}) {
                GameObject* object = world.find(star);
                ASSERT_TRUE(object) << star << " is earned";
                const auto rect = world.system<UiSystem>().rectOf(*object);
                ASSERT_TRUE(rect);
                EXPECT_TRUE(near(picture.at(rect->centre), {1.f, 0.85f, 0.1f})) << star << " is drawn";
            }
    }
}

// The lock-on marker is text standing in the world: the window draws it where the camera sees it.
TEST(WindowWorldLabelTest, TheLockOnMarkerShowsWhereTheCameraSeesIt) {
    // The steps switch the marker on and move it to a fixed place. The replay runs the same steps,
    // so its camera and marker stand where the picture's did.
    const Shot shot{"marker",
                    1,
                    0,
                    R"([{"time": 0.1, "setActive": "Levels/Level0_Tutorial/1/LockOn", "value": true},
                        {"time": 0.1, "setPosition": "Levels/Level0_Tutorial/1/LockOn", "value": [1001, 64, 1016]}])",
                    20,
                    false};
    const ScreenShape& shape = phoneShapes().front();
    TempDir dir;
    const auto steps = dir.write("steps.json", shot.steps);
    const auto adFile = dir.write("ads.json", noAds);
    const auto png = dir.path() / "marker.png";
    const std::string size = sizeArg(shape);
    const Outcome run = takeScreenshot(dir, png, shot.frames, adFile,
                                       {"--scene", "1", "--level", "0", "--scenario", steps.string(),
                                        "--size", size, "--data-dir", (dir.path() / "data").string()});
    if (noWindowHere(run)) GTEST_SKIP() << "no window here: " << run.err;
    ASSERT_EQ(run.code, 0) << run.err;
    const Picture picture(png);
    ASSERT_TRUE(picture.pixels) << png;

    World world;
    // The run above is given no --safe-area, so the replay must have empty insets too; passing the
    // shape's own would lay out a different screen.
    replay(world, shot, ScreenShape{shape.name, shape.pixels, {}}, AdSettings::read(adFile));
    const Camera* camera = Camera::main(world);
    GameObject* marker = world.find("Levels/Level0_Tutorial/1/LockOn");
    ASSERT_TRUE(camera && marker && marker->activeInHierarchy());
    const Vec3 at = camera->worldToScreenPoint(marker->transform().position());
    // A point behind the camera can still project to coordinates on the screen, so the depth has
    // to be checked before x and y mean anything.
    ASSERT_GT(at.z, 0.f) << "the marker is in front of the camera";
    // The camera counts y from the bottom and the picture from the top: in a picture 1080 high, a
    // y of 200 becomes row 880.
    const glm::vec2 centre(at.x, static_cast<float>(picture.height) - at.y);
    // Letters are thin and their exact strokes are not known here, so a grid is searched: 31 rows
    // by 61 columns, 1891 points two pixels apart. More than five reddish ones are wanted, so a
    // stray pixel is not enough.
    int red = 0;
    for (int dy = -30; dy <= 30; dy += 2)
        for (int dx = -60; dx <= 60; dx += 2) {
            const glm::vec3 c = picture.at(centre + glm::vec2(dx, dy));
            if (c.x > 0.75f && c.y < 0.4f && c.z < 0.35f) ++red;
        }
    EXPECT_GT(red, 5) << "the marker's colour around " << centre.x << ", " << centre.y;
}

INSTANTIATE_TEST_SUITE_P(Moments, WindowScreenshotTest, ::testing::ValuesIn(shots),
                         [](const ::testing::TestParamInfo<Shot>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and wants them unique, while a name such as "level selection"
                             // has a space.
                             return testing_support::caseName(info.param.name);
                         });

} // namespace

namespace {

// A moment with a modal card open: the pause, the results, the options, the help; in English and
// in Urdu, whose phrases are longer.
struct CardShot {
    const char* name;
    int scene;
    // JSON, or one of the keywords "options" and "howtoplay", which cardStepsOf() expands.
    const char* steps;
    int frames;
    // The value stored as the Language setting: 0 for the English cases, 1 for the Urdu ones.
    int language;
};

void PrintTo(const CardShot& c, std::ostream* out) {
    *out << c.name;
}

constexpr const char* pauseSteps = R"([{"time": 0.1, "call": "GameManager.SetPauseState", "arg": true}])";
constexpr const char* wonSteps = R"([{"time": 0.1, "call": "UIManager.levelComplete"}])";
constexpr const char* lostSteps = R"([{"time": 0.1, "call": "GameManager.GameOver"}])";

const CardShot cardShots[] = {
    {"pause", 1, pauseSteps, 12, 0},
    {"pause_in_Urdu", 1, pauseSteps, 12, 1},
    {"results", 1, wonSteps, 90, 0},
    {"results_in_Urdu", 1, wonSteps, 90, 1},
    {"game_over", 1, lostSteps, 90, 0},
    {"options", 0, "options", 18, 0},
    {"how_to_play", 0, "howtoplay", 18, 0},
    {"options_in_Urdu", 0, "options", 18, 1},
    {"how_to_play_in_Urdu", 0, "howtoplay", 18, 1},
};

// Does for cards what stepsOf() does for shots. "howtoplay" first clicks through the help shown at
// the start and then opens it again from the main panel, so the card is tested as the menu shows
// it.
std::string cardStepsOf(const CardShot& shot) {
    const std::string steps = shot.steps;
    if (steps == "options")
        return std::string("[") + pastHelp + R"(, {"time": 0.4, "click": "Canvas/MainPanel/OptionsButton"}])";
    if (steps == "howtoplay")
        return std::string("[") + pastHelp + R"(, {"time": 0.4, "click": "Canvas/MainPanel/HelpButton"}])";
    return steps;
}

// Moves each side out by `by`, so the whole grows by twice that: 100 x 40 grown by 10 is 120 x 60.
// The centre stays.
ScreenRect grown(const ScreenRect& r, float by) {
    return {r.centre, r.halfSize + glm::vec2(by)};
}

// Whatever the card holds that is drawn on it: its widgets and pictures, a little larger.
std::vector<ScreenRect> drawnOnCard(World& world, GameObject& card) {
    std::vector<ScreenRect> rects;
    UiSystem& ui = world.system<UiSystem>();
    // The card itself is left out, or its own rectangle would cover every probe. Inactive objects
    // and those not shown over the modal are left out too, as they should leave no mark on the
    // card.
    world.forEachObject([&](GameObject& object) {
        if (&object == &card || !object.activeInHierarchy() || !ui.shownOverModal(object, ui.modalPanel()))
            return;
        if (!object.getComponent<Widget>() && !object.getComponent<Image>()) return;
        // A label adds its ink as well as its rectangle, because the letters may reach past the
        // widget's bounds. The margin of 10 pixels keeps probes off softened edges.
        if (const auto r = ui.rectOf(object)) rects.push_back(grown(*r, 10.f));
        if (const auto* label = object.getComponent<Text>())
            if (const auto layout = ui.layoutText(*label)) rects.push_back(grown(layout->ink, 10.f));
    });
    return rects;
}

class CardScreenshotTest : public ::testing::TestWithParam<CardShot> {};

// Planted faults this fails on: a see-through card (the pause panel's alpha at 0.6), a caption off
// its card (the heading moved above it), and the controls under the card still drawn.
TEST_P(CardScreenshotTest, AnOpenCardIsOpaqueHoldsItsCaptionsAndHidesTheControlsUnderIt) {
    // Works in three stages on each shape: the layout's own problems, then a grid of probes for
    // the card's plain colour, then the buttons that lie beside the card. The planted faults named
    // above map onto these, so a stage cannot be dropped without losing one of them.
    const CardShot& shot = GetParam();
    TempDir dir;
    const auto steps = dir.write("steps.json", cardStepsOf(shot));
    const auto adFile = dir.write("ads.json", noAds);
    for (const ScreenShape& shape : phoneShapes()) {
        SCOPED_TRACE(shape.name);
        const std::string size = sizeArg(shape), safe = safeArg(shape);
        const auto data = dir.path() / ("data" + size);
        {
            // The run gets its language from saved settings, as no option here carries it. The
            // store is saved and goes out of scope before the game starts on the same directory.
            SettingsStore saved(data);
            saved.setInt("Language", shot.language);
            ASSERT_TRUE(saved.save());
        }
        const auto png = dir.path() / ("card" + size + ".png");
        const Outcome run = takeScreenshot(dir, png, shot.frames, adFile,
                                           {"--scene", std::to_string(shot.scene), "--level", "1",
                                            "--scenario", steps.string(), "--size", size, "--safe-area", safe,
                                            "--data-dir", data.string()});
        if (noWindowHere(run)) GTEST_SKIP() << "no window here: " << run.err;
        ASSERT_EQ(run.code, 0) << run.err;
        const Picture picture(png);
        ASSERT_TRUE(picture.pixels) << png;

        // The same moment without a window, as the run saw it.
        World world;
        // Shot holds a bare pointer to its steps, so the string needs a name that outlives the
        // call; the replay reads it through c_str().
        const std::string cardSteps = cardStepsOf(shot);
        replay(world, Shot{shot.name, shot.scene, 1, cardSteps.c_str(), shot.frames, false}, shape,
               AdSettings::read(adFile), shot.language);
        UiSystem& ui = world.system<UiSystem>();
        Panel* modal = ui.modalPanel();
        ASSERT_TRUE(modal) << "a card is open";
        const ScreenRect card = *ui.screenRect(*modal);
        for (const std::string& problem : layoutProblems(world, shape))
            ADD_FAILURE() << problem;

        // Opaque: the card's own colour wherever nothing is drawn on it.
        const glm::vec3 cardColour(modal->color.r, modal->color.g, modal->color.b);
        const std::vector<ScreenRect> onCard = drawnOnCard(world, modal->gameObject());
        int probed = 0;
        // Up to 15 x 11 = 165 points. Across, i = 1 gives -0.9 + 1.8 / 16 = -0.7875 of the half
        // width and i = 15 gives +0.7875; down, the range is -0.75 to +0.75. The card's edges and
        // corners are thus left alone.
        for (int j = 1; j < 12; ++j)
            for (int i = 1; i < 16; ++i) {
                const glm::vec2 p =
                    card.centre - card.halfSize * 0.9f + card.halfSize * 1.8f * glm::vec2(i / 16.f, j / 12.f);
                if (std::ranges::any_of(onCard, [&](const ScreenRect& r) { return r.contains(p); })) continue;
                ++probed;
                EXPECT_TRUE(near(picture.at(p), cardColour))
                    << "the card at " << p.x << ", " << p.y << " reads " << picture.at(p).x << " "
                    << picture.at(p).y << " " << picture.at(p).z;
            }
        // If the widgets' grown rectangles covered nearly the whole card, few points would be left
        // and the check above would prove little.
        EXPECT_GT(probed, 20);

        // The controls of the screen under the card are neither drawn over it nor under its dimming.
        world.forEachObject([&](GameObject& object) {
            const auto* button = object.getComponent<Button>();
            const auto* face = object.getComponent<Image>();
            if (!button || !face || !face->sprite.empty() || !object.activeInHierarchy() ||
                ui.shownOverModal(object, modal))
                return;
            // A button centred under the card is covered by it, which the grid of probes already
            // tests, and one centred off the screen has no pixels to read. The rectangle built
            // here is the whole screen, its centre and half size both being half the pixels.
            const auto r = ui.rectOf(object);
            if (!r || card.contains(r->centre) ||
                !ScreenRect{shape.pixels * 0.5f, shape.pixels * 0.5f}.contains(r->centre))
                return;
            // Drawn over the dimming it shows its own colour; drawn under it, a face of that colour
            // darkened evenly, which the dimmed scene is not.
            const glm::vec3 colour(face->color.r, face->color.g, face->color.b);
            // Five points along the upper part of the face. `over` counts those in the button's
            // own colour, `dimmed` those at 0.4 of it, the dimming the test expects: a channel of
            // 0.5 would read 0.2, give or take 0.03.
            int over = 0, dimmed = 0;
            for (const float across : {-0.6f, -0.3f, 0.f, 0.3f, 0.6f}) {
                const glm::vec3 seen = picture.at(r->centre + r->halfSize * glm::vec2(across, -0.8f));
                over += near(seen, colour);
                dimmed += glm::all(glm::lessThan(glm::abs(seen - colour * 0.4f), glm::vec3(0.03f)));
            }
            // One point in the full colour is enough to fail, but all five must match the darkened
            // colour, since the dimmed scene behind may happen to resemble it at a few of them.
            EXPECT_TRUE(over == 0 && dimmed < 5) << object.path() << " shows beside the card";
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Cards, CardScreenshotTest, ::testing::ValuesIn(cardShots),
                         [](const ::testing::TestParamInfo<CardShot>& info) {
                             return testing_support::caseName(info.param.name);
                         });

// The loading screen names the level, shows its picture and a line of advice over the bar, at every
// shape and inside the safe area.
TEST(LoadingScreenshotTest, TheLoadingScreenShowsTheLevelsNameItsPictureAndAdvice) {
    // The last step asks for the level 0.1 s after the click on the start button. The frame count
    // of 17 must reach past 0.5 s yet end while the loading screen is still up, so changing either
    // means checking the other.
    const char* steps =
        R"([{"time": 0.1, "click": "Canvas/HelpPanel/NextButton"}, {"time": 0.2, "click": "Canvas/HelpPanel/NextButton"},
        {"time": 0.3, "click": "Canvas/HelpPanel/NextButton"}, {"time": 0.4, "click": "Canvas/MainPanel/StartButton"},
        {"time": 0.5, "call": "LevelSelection.LoadScene", "arg": 0}])";
    const Shot shot{"loading", 0, 0, steps, 17, false};
    TempDir dir;
    const auto stepsFile = dir.write("steps.json", steps);
    const auto adFile = dir.write("ads.json", noAds);
    for (const ScreenShape& shape : phoneShapes()) {
        SCOPED_TRACE(shape.name);
        const std::string size = sizeArg(shape), safe = safeArg(shape);
        const auto png = dir.path() / ("loading" + size + ".png");
        const Outcome run =
            takeScreenshot(dir, png, shot.frames, adFile,
                           {"--scene", "0", "--scenario", stepsFile.string(), "--size", size, "--safe-area",
                            safe, "--data-dir", (dir.path() / ("data" + size)).string()});
        if (noWindowHere(run)) GTEST_SKIP() << "no window here: " << run.err;
        ASSERT_EQ(run.code, 0) << run.err;
        const Picture picture(png);
        ASSERT_TRUE(picture.pixels) << png;
        World world;
        replay(world, shot, shape, AdSettings::read(adFile));
        GameObject* screen = world.find("Canvas/LoadingScreen");
        ASSERT_TRUE(screen && screen->activeInHierarchy()) << "the loading screen is up";
        for (const std::string& problem : layoutProblems(world, shape))
            ADD_FAILURE() << problem;
        // The English name is expected because replay() is called without a language and so stores
        // 0, and the run starts from a data directory of its own.
        EXPECT_EQ(world.find("Canvas/LoadingScreen/LevelName")->getComponent<Text>()->text, "Training pier");
        EXPECT_FALSE(world.find("Canvas/LoadingScreen/Advice")->getComponent<Text>()->text.empty());
        GameObject* sky = world.find("Canvas/LoadingScreen/LevelPicture/Sky");
        GameObject* pier = world.find("Canvas/LoadingScreen/LevelPicture/Picture0/Pier");
        ASSERT_TRUE(sky && pier && pier->activeInHierarchy()) << "the first level's picture";
        GameObject* otherLevel = world.find("Canvas/LoadingScreen/LevelPicture")->findChild("Picture3");
        ASSERT_TRUE(otherLevel);
        EXPECT_FALSE(otherLevel->activeSelf()) << "only the chosen level's picture";
        // One part of the general backdrop and one of the level's own picture are probed, so
        // losing either is noticed.
        for (GameObject* part : {sky, pier}) {
            const auto r = world.system<UiSystem>().rectOf(*part);
            ASSERT_TRUE(r);
            const Color& c = part->getComponent<Image>()->color;
            // Probed towards the right end, at 0.8 of the half width: 40 pixels from the centre
            // when the half width is 50. The scene must keep that spot of both parts uncovered for
            // the colour to match.
            EXPECT_TRUE(near(picture.at(r->centre + glm::vec2(r->halfSize.x * 0.8f, 0.f)), {c.r, c.g, c.b}))
                << part->path() << " is drawn";
        }
    }
}

} // namespace
