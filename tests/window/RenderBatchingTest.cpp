#include "app/window/Renderer.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Font.h"
#include "platform/ui/UiSystem.h"
#include "support/OffscreenRendererTest.h"
#include "support/SceneFixture.h"

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

// The window's scene renderer on an offscreen GL context: objects that share a mesh are one draw,
// however many there are, and a model file that cannot be used is drawn as its box.

using namespace engine;
using namespace testing_support;

namespace {

class RenderBatchingTest : public OffscreenRendererTest {
protected:
    RenderBatchingTest() : OffscreenRendererTest(320, 240) {}

    // A camera looking along z at `count` copies of `object` (the fields of an object but its id and
    // position), in rows.
    int sceneDrawsFor(int count, const std::string& object) {
        std::string objects =
            R"({"id": "cam", "name": "Cam", "tag": "MainCamera", "position": [0, 0, -20],
                "components": [{"type": "Camera", "fieldOfView": 60}]})";
        for (int i = 0; i < count; ++i) {
            std::string copy = object;
            // "$" in the object stands for its number, so that its children's ids are its own.
            for (size_t at = copy.find('$'); at != std::string::npos; at = copy.find('$'))
                copy.replace(at, 1, std::to_string(i));
            objects += ", {\"id\": \"o" + std::to_string(i) + "\", \"position\": [" +
                       std::to_string(i % 10 - 5) + ", " + std::to_string(i / 10 - 3) + ", 0], " + copy + "}";
        }
        World world;
        world.scenes().setDataRoot(dir_.path());
        loadSceneText(world, R"({"name": "batching", "objects": [)" + objects + "]}", dir_);
        runFrames(world, 1);
        renderer_->draw(world, 320, 240);
        return renderer_->sceneDrawCalls();
    }

    TempDir dir_;
};

constexpr const char* redCube =
    R"("components": [{"type": "MeshRenderer", "mesh": "cube", "color": [1, 0, 0, 1]}])";
constexpr const char* glass =
    R"("components": [{"type": "MeshRenderer", "mesh": "cube", "color": [1, 1, 1, 0.5]}])";
constexpr const char* turret =
    R"("components": [{"type": "MeshRenderer", "mesh": "cube", "color": [1, 0, 0, 1], "model": "turret.gltf"}])";

TEST_F(RenderBatchingTest, DrawCallsDoNotGrowWithTheObjectsSharingAMesh) {
    std::filesystem::create_directories(dir_.path() / "assets" / "models");
    std::filesystem::copy_file(sourceDir() / "assets" / "models" / "turret.gltf",
                               dir_.path() / "assets" / "models" / "turret.gltf");
    struct Case {
        const char* what;
        const char* object;
    } cases[] = {{"opaque cubes", redCube}, {"see-through cubes", glass}, {"one model", turret}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sceneDrawsFor(1, c.object), 1);
        EXPECT_EQ(sceneDrawsFor(60, c.object), 1);
    }
    // Two meshes, each in its own batch, whatever the mix.
    EXPECT_EQ(sceneDrawsFor(40, std::string(redCube) + R"(, "children": [{"id": "c$", )" + turret + "}]"), 2);
}

// What the camera cannot see is not drawn: behind it, off to a side, beyond its far clip; a long
// object whose middle is out of view but whose end reaches into it is drawn.
TEST_F(RenderBatchingTest, OnlyWhatTheCameraCanSeeIsDrawn) {
    const std::string cube = R"("components": [{"type": "MeshRenderer", "mesh": "cube"}])";
    const std::string sphere = R"("components": [{"type": "MeshRenderer", "mesh": "sphere"}])";
    const std::string objects =
        R"({"id": "cam", "name": "Cam", "tag": "MainCamera", "position": [0, 0, -20],
            "components": [{"type": "Camera", "fieldOfView": 60, "farClip": 500}]},
           {"id": "front", "position": [0, 0, 0], )" +
        cube + R"(},
           {"id": "behind", "position": [0, 0, -40], )" +
        cube + R"(},
           {"id": "aside", "position": [200, 0, 0], )" +
        sphere + R"(},
           {"id": "beyond", "position": [0, 0, 600], )" +
        cube + R"(},
           {"id": "long", "position": [60, 0, 0], "scale": [100, 1, 1], )" +
        sphere + "}";
    World world;
    world.scenes().setDataRoot(dir_.path());
    loadSceneText(world, R"({"name": "culling", "objects": [)" + objects + "]}", dir_);
    runFrames(world, 1);
    renderer_->draw(world, 320, 240);
    EXPECT_EQ(renderer_->drawnObjects(), 2);
    EXPECT_EQ(renderer_->sceneDrawCalls(), 2); // the front cube and the long sphere

    // Turned round, the camera sees only the cube behind it.
    world.find("Cam")->transform().setRotation(glm::angleAxis(glm::pi<float>(), Vec3(0.f, 1.f, 0.f)));
    renderer_->draw(world, 320, 240);
    EXPECT_EQ(renderer_->drawnObjects(), 1);
}

// However many widgets and labels a screen has, the interface is one draw; a line an overlay
// writes between frames is one more.
TEST_F(RenderBatchingTest, TheInterfaceIsOneDrawCall) {
    struct Case {
        const char* what;
        int scene;
        int level;
    } cases[] = {{"the main menu", 0, 0}, {"the harbour", 1, 1}, {"the ship", 1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        world.settings().setInt("CurrLevel", c.level);
        world.scenes().setDataRoot(sourceDir());
        world.system<UiSystem>().setScreenSize({320, 240});
        world.scenes().loadNow(c.scene);
        runFrames(world, 3);
        renderer_->draw(world, 320, 240);
        EXPECT_EQ(renderer_->interface().drawCalls(), 1);
        const float ink[4] = {1.f, 1.f, 1.f, 1.f};
        renderer_->interface().begin({320.f, 240.f});
        renderer_->interface().text("Ad - a line of many letters", {160.f, 230.f}, 12.f, ink);
        EXPECT_EQ(renderer_->interface().drawCalls(), 2);
    }
}

TEST_F(RenderBatchingTest, AModelThatCannotBeUsedIsDrawnAsItsBoxWithOneErrorLine) {
    std::filesystem::create_directories(dir_.path() / "assets" / "models");
    dir_.write("assets/models/broken.gltf", "{\"asset\": ");
    const std::string broken =
        R"("components": [{"type": "MeshRenderer", "mesh": "cube", "model": "broken.gltf"}])";
    const std::string missing =
        R"("components": [{"type": "MeshRenderer", "mesh": "cube", "model": "missing.gltf"}])";
    const std::string escaping =
        R"("components": [{"type": "MeshRenderer", "mesh": "cube", "model": "../../etc/passwd"}])";
    LogCapture log;
    // Drawn with the cubes: a single batch.
    EXPECT_EQ(sceneDrawsFor(5, broken), 1);
    EXPECT_EQ(sceneDrawsFor(5, broken), 1);
    EXPECT_EQ(sceneDrawsFor(5, missing), 1);
    EXPECT_EQ(sceneDrawsFor(5, escaping), 1);
    ASSERT_EQ(log.errors().size(), 3u);
    EXPECT_NE(log.errors()[0].find("assets/models/broken.gltf: "), std::string::npos) << log.errors()[0];
    EXPECT_NE(log.errors()[0].find("drawn as its box"), std::string::npos);
    EXPECT_NE(log.errors()[1].find("missing.gltf: cannot be opened"), std::string::npos) << log.errors()[1];
    EXPECT_NE(log.errors()[2].find("not a file name inside assets/models"), std::string::npos)
        << log.errors()[2];
}

} // namespace
