/*
 * Compares a screenshot from the game binary with the layout of the same scene run in this
 * process. For each phone shape the binary draws a fixed number of frames and saves a PNG; a World
 * with the same size, insets, level and scene then ticks as many frames and gives the rectangles
 * of the reticle and the compass. Pixels sampled at points derived from those rectangles must have
 * the markers' brightness. The two runs must be set up alike, or the points miss the markers.
 */
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Font.h"
#include "platform/ui/UiSystem.h"
#include "support/BinaryRun.h"
#include "support/SceneFixture.h"
#include "support/ScreenLayout.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <stb_image.h>

// The aim's reticle and the compass drawn by the window at every phone shape, where the same moment
// played headless puts them.

using namespace engine;
using namespace testing_support;

namespace {

// Used for both the binary and the headless world, so that they stop at the same moment.
constexpr int frames = 30;

// Owns the decoded image and releases it with stb's own function. If loading fails `pixels` is
// null, and at() must not be called.
struct Png {
    int width = 0, height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};
    explicit Png(const std::filesystem::path& file) {
        int channels = 0;
        // The final 3 makes stb deliver RGB whatever the file holds; at() relies on three bytes
        // per pixel.
        pixels.reset(stbi_load(file.string().c_str(), &width, &height, &channels, 3));
    }
    // Takes the pixel containing `p`, clamped to the picture, with channels from 0 to 1. In a
    // picture 1440 wide, (10.7, 2) reads from byte (2 * 1440 + 10) * 3 = 8670.
    glm::vec3 at(glm::vec2 p) const {
        const int x = std::clamp(static_cast<int>(p.x), 0, width - 1);
        const int y = std::clamp(static_cast<int>(p.y), 0, height - 1);
        const unsigned char* c = pixels.get() + (static_cast<size_t>(y) * width + x) * 3;
        return glm::vec3(c[0], c[1], c[2]) / 255.f;
    }
};

// The form passed to --safe-area, left, top, right, bottom: the 19.5:9 phone gives "100,0,0,40".
std::string joined(int a, int b, int c, int d) {
    return std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," + std::to_string(d);
}

// The white ring of the reticle: brighter than anything the harbour shows behind it (the sky's red
// is 0.53).
bool ringWhite(glm::vec3 c) {
    // The darkest channel decides, so the sky fails on its red however bright its blue is.
    return std::min({c.x, c.y, c.z}) > 0.8f;
}

TEST(CombatMarkersScreenshotTest, TheReticleAndTheCompassAreDrawnWhereTheLayoutPutsThemAtEveryShape) {
    TempDir dir;
    const auto ads =
        dir.write("ads.json", R"({"networkA": {"initializes": false}, "networkB": {"initializes": false}})");
    for (const ScreenShape& shape : phoneShapes()) {
        SCOPED_TRACE(shape.name);
        // The index comes from the element's address, so `shape` must be a reference into
        // phoneShapes(), not a copy.
        const auto png = dir.path() / (std::to_string(&shape - phoneShapes().data()) + ".png");
        const int w = int(shape.pixels.x), h = int(shape.pixels.y);
        // The shapes all differ in width, so naming the data folder by width gives each run its
        // own and nothing saved carries over to the next.
        const Outcome run = runBinary(
            dir,
            {"--screenshot", png.string(), "--frames", std::to_string(frames), "--scene", "1", "--level", "1",
             "--size", std::to_string(w) + "x" + std::to_string(h), "--safe-area",
             joined(int(shape.safe.left), int(shape.safe.top), int(shape.safe.right), int(shape.safe.bottom)),
             "--data-dir", (dir.path() / ("data" + std::to_string(w))).string()},
            {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0",
             "FORMSHIFT_AD_SETTINGS=" + ads.string()});
        // Comes before the exit code check, so that a machine without a window skips the test
        // instead of failing it. The skip ends the whole test, not just this shape.
        if (run.err.find("no screenshot without a window") != std::string::npos ||
            run.err.find("this build has no window") != std::string::npos)
            GTEST_SKIP() << "no window here: " << run.err;
        ASSERT_EQ(run.code, 0) << run.err;
        const Png picture(png);
        ASSERT_TRUE(picture.pixels) << png;

        // A new world for each shape, given the screen, insets and level before the scene loads.
        // Level 1 and scene 1 repeat the binary's --level and --scene.
        World world;
        Font::useFile(sourceDir() / "assets" / "fonts" / "DejaVuSans.ttf");
        UiSystem& ui = world.system<UiSystem>();
        ui.setScreenSize(shape.pixels);
        ui.setSafeInsets(shape.safe);
        world.settings().setInt("CurrLevel", 1);
        world.scenes().setDataRoot(sourceDir());
        world.scenes().loadNow(1);
        const float step = 1.f / static_cast<float>(world.clock().targetFrameRate());
        for (int frame = 0; frame < frames; ++frame)
            world.tick(step);

        // The UI's screen size equals the picture's, so layout coordinates serve directly as pixel
        // positions.
        const auto reticle = ui.rectOf(objectAt(world, "Canvas/Controls/Reticle"));
        ASSERT_TRUE(reticle);
        // The ring's middle, left and right of the centre; the dot in the centre.
        const float side = std::min(reticle->halfSize.x, reticle->halfSize.y) * 0.88f;
        // With a smaller half side of 50, the samples lie 44 pixels to either side of the centre.
        for (const float dx : {-side, side}) {
            const glm::vec3 c = picture.at(reticle->centre + glm::vec2(dx, 0.f));
            EXPECT_TRUE(ringWhite(c)) << "the reticle's ring at " << reticle->centre.x + dx << ", "
                                      << reticle->centre.y << " reads " << c.x << " " << c.y << " " << c.z;
        }
        EXPECT_TRUE(ringWhite(picture.at(reticle->centre))) << "the reticle's dot";
        // The compass's dark ring: at its middle radius, to the left, below the letters' circle.
        const auto dial = ui.rectOf(objectAt(world, "Canvas/Controls/Compass"));
        ASSERT_TRUE(dial);
        const float r = std::min(dial->halfSize.x, dial->halfSize.y) * 0.88f;
        // 0.7071 is the sine and cosine of 45 degrees, so the point stays at distance r, down and
        // to the left. For r = 44 the offset is about (-31, 31).
        const glm::vec3 ring = picture.at(dial->centre + glm::vec2(-r * 0.7071f, r * 0.7071f));
        // The brightest channel must stay under half, so no channel may be bright, whatever the
        // hue.
        EXPECT_LT(std::max({ring.x, ring.y, ring.z}), 0.5f)
            << "the compass's ring reads " << ring.x << " " << ring.y << " " << ring.z;
    }
}

} // namespace
