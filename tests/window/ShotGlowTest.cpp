#include "app/window/Renderer.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Font.h"
#include "platform/ui/UiSystem.h"
#include "platform/weapon/Weapon.h"
#include "support/OffscreenRendererTest.h"
#include "support/SceneFixture.h"

#include <SDL.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

// A shot drawn by the window's renderer at 1280 x 720 on an offscreen GL context: its tracer is at
// least 3 pixels wide however far it runs, and its muzzle flash shows though a body stands between
// the camera and the muzzle, as the hero does before the follow camera.

using namespace engine;
using namespace testing_support;

namespace {

constexpr int width = 1280, height = 720;

// The camera at the origin looking along +z at a grey wall 80 m away; a black "body" 3 m ahead covers
// the muzzle just behind it; the gun shoots across the view from there, to the right and away.
constexpr const char* scene = R"({"name": "shot", "objects": [
  {"id": "cam", "name": "Cam", "tag": "MainCamera", "components": [
     {"type": "Camera", "fieldOfView": 60, "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]}]},
  {"id": "wall", "position": [0, 0, 80], "scale": [400, 400, 1],
   "components": [{"type": "MeshRenderer", "mesh": "cube", "color": [0.2, 0.2, 0.2, 1]}]},
  {"id": "body", "position": [0, 0, 3], "scale": [1.2, 1.2, 0.4],
   "components": [{"type": "MeshRenderer", "mesh": "cube", "color": [0, 0, 0, 1]}]},
  {"id": "gun", "name": "Gun", "position": [0, 0, 3.5], "rotation": [0, 35, 0],
   "components": [{"type": "Weapon", "kind": "ray", "muzzle": "#gun", "range": 60, "rate": 1}]}
]})";

class ShotGlowTest : public OffscreenRendererTest {
protected:
    ShotGlowTest() : OffscreenRendererTest(width, height) {}

    // The frame's pixels, rows from the top.
    std::vector<unsigned char> drawShot(World& world) {
        world.system<UiSystem>().setScreenSize({width, height});
        world.scenes().setDataRoot(dir_.path());
        loadSceneText(world, scene, dir_);
        runFrames(world, 1);
        objectAt(world, "Gun").getComponent<Weapon>()->shoot();
        renderer_->draw(world, width, height);
        std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        std::vector<unsigned char> flipped(rgb.size());
        for (int y = 0; y < height; ++y)
            std::copy_n(rgb.begin() + (height - 1 - y) * width * 3, width * 3,
                        flipped.begin() + y * width * 3);
        return flipped;
    }
    static bool bright(const std::vector<unsigned char>& rgb, int x, int y) {
        const unsigned char* c = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
        return c[0] > 150 && c[1] > 100; // the tracer's warm white, over a black or grey ground
    }

    TempDir dir_;
};

TEST_F(ShotGlowTest, TheTracerIsAtLeastThreePixelsWideAllAlongAndTheFlashShowsOverTheBody) {
    World world;
    const std::vector<unsigned char> rgb = drawShot(world);
    const Weapon::RayShot& shot = objectAt(world, "Gun").getComponent<Weapon>()->lastRayShot();
    const Camera& camera = *Camera::main(world);
    // Across the tracer at points along it, from near the muzzle to near its end 60 m out.
    for (const float along : {0.2f, 0.5f, 0.9f}) {
        SCOPED_TRACE(along);
        const Vec3 point = shot.from + (shot.to - shot.from) * along;
        const Vec3 seen = camera.worldToScreenPoint(point);
        const int x = static_cast<int>(seen.x), y = height - 1 - static_cast<int>(seen.y);
        ASSERT_TRUE(x > 0 && x < width && y > 10 && y < height - 10) << x << ", " << y;
        int lit = 0;
        for (int dy = -10; dy <= 10; ++dy)
            lit += bright(rgb, x, y + dy) ? 1 : 0;
        EXPECT_GE(lit, 3) << "pixels lit across the tracer at " << x << ", " << y;
    }
    // The muzzle is behind the body; its flash is drawn over it.
    const Vec3 muzzle = camera.worldToScreenPoint(shot.from);
    EXPECT_TRUE(bright(rgb, static_cast<int>(muzzle.x), height - 1 - static_cast<int>(muzzle.y)))
        << "the flash over the body";
}

} // namespace
