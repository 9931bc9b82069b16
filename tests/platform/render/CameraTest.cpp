/*
 * Checks the camera's projection both ways, the choice of the main camera, the view frustum, the
 * bounds of mesh renderers, and how cameras, renderers and render settings are read from scene
 * files. The CameraTest cases build objects straight in a fresh world, while the last test writes
 * JSON into a temporary folder and loads it through the world's scene manager. Projection draws on
 * two sources: the camera's own pose and field of view, and the screen size held by the UiSystem.
 */
#include "platform/render/Camera.h"

#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SceneRenderSettings.h"
#include "platform/scene/SceneError.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widget.h"
#include "support/SceneFixture.h"
#include "support/VectorExpect.h"

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using testing_support::expectNear;
using namespace testing_support;

namespace {

// Half of a 60 degree vertical field of view: at depth 10 the top edge of the picture lies 10 *
// 0.577 = 5.77 above the centre.
const float tan30 = std::tan(glm::radians(30.f));

class CameraTest : public ::testing::Test {
protected:
    // Each call makes another object named "Camera", so several calls give several cameras in
    // creation order, which the main camera test relies on. The world owns the result.
    Camera& camera(Vec3 position = Vec3(0.f), Vec3 angles = Vec3(0.f)) {
        GameObject& object = world.createObject("Camera");
        object.transform().setPosition(position);
        object.transform().setEulerAngles(angles);
        return object.addComponent<Camera>();
    }
    World world;
};

TEST_F(CameraTest, WorldToScreenPointGivesPixelsFromTheBottomLeftAndTheDepth) {
    struct Case {
        const char* what;
        Vec3 position, angles;
        glm::vec2 screen;
        float fieldOfView;
        Vec3 point, expected;
    };
    const glm::vec2 hd{1280.f, 720.f};
    // One unit at depth z covers 360 / (z * tan30) pixels on a 720 high screen. For "off centre"
    // that is 124.71 at depth 5, so x = 640 - 2 * 124.71 = 390.58 and y = 360 - 124.71 = 235.29. A
    // negative depth flips both signs, hence {2, 1, -5} lands on the same pixel. In the turned
    // cases a yaw of 90 looks along +x with -z to the right, so a point 1 further in z falls 62.35
    // pixels left of the centre.
    const Case cases[] = {
        {"ahead", Vec3(0.f), Vec3(0.f), hd, 60.f, {0, 0, 10}, {640, 360, 10}},
        {"top edge", Vec3(0.f), Vec3(0.f), hd, 60.f, {0, 10 * tan30, 10}, {640, 720, 10}},
        {"right edge", Vec3(0.f), Vec3(0.f), hd, 60.f, {10 * tan30 * 16 / 9, 0, 10}, {1280, 360, 10}},
        {"off centre", Vec3(0.f), Vec3(0.f), hd, 60.f, {-2, -1, 5}, {390.5847f, 235.2923f, 5}},
        {"behind", Vec3(0.f), Vec3(0.f), hd, 60.f, {0, 0, -10}, {640, 360, -10}},
        {"behind, mirrored", Vec3(0.f), Vec3(0.f), hd, 60.f, {2, 1, -5}, {390.5847f, 235.2923f, -5}},
        {"another screen", Vec3(0.f), Vec3(0.f), {800, 600}, 60.f, {3, 0, 10}, {555.8846f, 300, 10}},
        {"wider view", Vec3(0.f), Vec3(0.f), hd, 90.f, {0, 5, 5}, {640, 720, 5}},
        {"moved and turned", {0, 5, -10}, {0, 90, 0}, hd, 60.f, {10, 5, -10}, {640, 360, 10}},
        {"moved, turned, off centre",
         {0, 5, -10},
         {0, 90, 0},
         hd,
         60.f,
         {10, 6, -9},
         {577.6462f, 422.3538f, 10}},
    };
    // One camera serves every case, so each case sets pose, field of view and screen size afresh.
    Camera& cam = camera();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cam.transform().setPosition(c.position);
        cam.transform().setEulerAngles(c.angles);
        cam.fieldOfView = c.fieldOfView;
        world.system<UiSystem>().setScreenSize(c.screen);
        expectNear(cam.worldToScreenPoint(c.point), c.expected, 2e-3f);
    }

    // A point in the camera's own plane stays finite.
    const Vec3 beside = cam.worldToScreenPoint(cam.transform().position() + cam.transform().right());
    // The depth is 0 here, and the pixel formula divides by it; without special handling x would
    // become infinite or not a number.
    EXPECT_TRUE(std::isfinite(beside.x) && std::isfinite(beside.y));
}

TEST_F(CameraTest, ScreenPointToRayRunsThroughThePixelFromTheNearPlane) {
    Camera& cam = camera({1, 2, 3}, {20, -35, 0});
    // The screen size and the near plane are left at their defaults, so this test is tied to a
    // 1280 by 720 screen, with its centre at {640, 360}, and to a near distance of 0.3.
    const Camera::Ray centre = cam.screenPointToRay({640, 360, 0});
    expectNear(centre.direction, cam.transform().forward(), 1e-5f);
    expectNear(centre.origin, cam.transform().position() + cam.transform().forward() * 0.3f, 1e-5f);
    for (const glm::vec2 pixel :
         {glm::vec2(0, 0), glm::vec2(1280, 720), glm::vec2(100, 600), glm::vec2(900, 50)}) {
        const Camera::Ray ray = cam.screenPointToRay({pixel.x, pixel.y, 0});
        EXPECT_NEAR(glm::length(ray.direction), 1.f, 1e-5f);
        const Vec3 back = cam.worldToScreenPoint(ray.origin + ray.direction * 7.f);
        EXPECT_NEAR(back.x, pixel.x, 1e-2f);
        EXPECT_NEAR(back.y, pixel.y, 1e-2f);
        // A point behind the camera can land on the same pixel, so x and y alone would not catch a
        // ray that runs backwards.
        EXPECT_GT(back.z, 0.f);
    }
}

TEST_F(CameraTest, TheMainCameraIsTheFirstEnabledOneOnAnActiveObjectTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& untagged = camera();
    Camera& off = camera();
    off.gameObject().setTag("MainCamera");
    off.setEnabled(false);
    Camera& hidden = camera();
    hidden.gameObject().setTag("MainCamera");
    hidden.gameObject().setActive(false);
    Camera& main = camera();
    main.gameObject().setTag("MainCamera");
    Camera& later = camera();
    later.gameObject().setTag("MainCamera");
    // off is disabled and hidden sits on an inactive object, so both are passed over although they
    // were made and tagged first.
    EXPECT_EQ(Camera::main(), &main);
    EXPECT_EQ(Camera::main(world), &main);
    // Enabling the earlier camera is enough to take the place back: the order of the objects
    // decides, not who was main before.
    off.setEnabled(true);
    EXPECT_EQ(Camera::main(), &off);
    off.gameObject().setActive(false);
    main.setEnabled(false);
    EXPECT_EQ(Camera::main(), &later);
    (void)untagged;
}

TEST_F(CameraTest, TheViewFrustumHoldsWhatTheCameraSees) {
    Camera& cam = camera();
    const float edge = 10.f * tan30 * 16.f / 9.f; // the right edge of the view at depth 10
    struct Case {
        const char* what;
        Bounds box;
        bool seen;
    };
    // Each box is a centre and half sizes. Past the right edge, the box spans x from 12.26 to
    // 14.26 while the view at its far side, depth 11, ends at 11.29; half a unit over the edge it
    // starts at 9.76 and still overlaps. The box beyond the far plane starts at depth 1001, and
    // the near one ends at 0.15, short of the near plane.
    const Case cases[] = {
        {"ahead", {{0, 0, 10}, Vec3(1.f)}, true},
        {"behind", {{0, 0, -10}, Vec3(1.f)}, false},
        {"beyond the far plane", {{0, 0, 1002}, Vec3(1.f)}, false},
        {"nearer than the near plane", {{0, 0, 0.1f}, Vec3(0.05f)}, false},
        {"round the camera", {Vec3(0.f), Vec3(1.f)}, true},
        {"past the right edge", {{edge + 3.f, 0, 10}, Vec3(1.f)}, false},
        {"over the right edge", {{edge + 0.5f, 0, 10}, Vec3(1.f)}, true},
        {"above the top", {{0, 10 * tan30 + 3.f, 10}, Vec3(1.f)}, false},
        {"a flat box in view", {{0, 0, 20}, {3, 3, 0}}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cam.viewFrustumContains(c.box), c.seen) << c.what;
    EXPECT_TRUE(cam.viewFrustum().contains({0, 0, 10}));
    EXPECT_FALSE(cam.viewFrustum().contains({0, 0, -10}));
}

TEST_F(CameraTest, RendererBoundsFollowTheMeshAndTheTransform) {
    GameObject& parent = world.createObject("Parent");
    parent.transform().setLocalScale({2, 2, 2});
    parent.transform().setPosition({10, 0, 0});
    GameObject& object = world.createObject("Model", &parent);
    object.transform().setLocalPosition({0, 1, 0});
    object.transform().setLocalEulerAngles({0, 90, 0});
    object.transform().setLocalScale({1, 1, 3});
    MeshRenderer& renderer = object.addComponent<MeshRenderer>();
    struct Case {
        PrimitiveMesh mesh;
        Vec3 local, world; // extents
    };
    // Local extents {x, y, z} become {6z, 2y, 2x} in the world: the child scales z by 3, its yaw
    // of 90 swaps x and z, and the parent doubles everything. The plane's {5, 0, 5} thus gives
    // {30, 0, 10}. The centre is the parent's 10 in x, and the child's 1 in y doubled to 2.
    const Case cases[] = {
        {PrimitiveMesh::Cube, {0.5f, 0.5f, 0.5f}, {3, 1, 1}},
        {PrimitiveMesh::Capsule, {0.5f, 1, 0.5f}, {3, 2, 1}},
        {PrimitiveMesh::Plane, {5, 0, 5}, {30, 0, 10}},
        {PrimitiveMesh::Quad, {0.5f, 0.5f, 0}, {0, 1, 1}},
        {PrimitiveMesh::Ellipsoid, {0.5f, 0.35f, 0.75f}, {4.5f, 0.7f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.mesh)));
        renderer.mesh = c.mesh;
        EXPECT_EQ(renderer.bounds().extents, c.local);
        const Bounds bounds = renderer.worldBounds();
        expectNear(bounds.centre, {10, 2, 0}, 1e-5f);
        expectNear(bounds.extents, c.world, 1e-5f);
    }
    renderer.setMaterialColor({1, 0, 0, 1});
    EXPECT_EQ(renderer.materialColor(), (Color{1, 0, 0, 1}));
}

TEST(RenderSceneDataTest, CamerasRenderersAndSceneSettingsComeFromSceneFiles) {
    TempDir dir;
    World world;
    dir.write("scenes/build.json", R"({"scenes": [{"name": "Sea", "file": "sea.json"},
                                                   {"name": "Plain", "file": "plain.json"}]})");
    // Colours given without alpha must come back with alpha 1.
    dir.write("scenes/sea.json", R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 45,
        "nearClip": 0.5, "farClip": 300, "clearFlags": "SolidColor", "backgroundColor": [0, 0.2, 0.4], "depth": -1}]},
      {"name": "Settings", "components": [{"type": "SceneRenderSettings", "skybox": "Sunset", "fog": true,
        "fogColor": [0, 0.3, 0.5, 1], "fogDensity": 0.05, "ambientLight": [0.4, 0.4, 0.5]}]},
      {"name": "Ball", "components": [{"type": "MeshRenderer", "mesh": "sphere", "color": [1, 0.5, 0], "enabled": false}]}]})");
    dir.write("scenes/plain.json", R"({"objects": []})");
    world.scenes().setDataRoot(dir.path());
    world.scenes().loadNow("Sea");

    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 45.f);
    EXPECT_FLOAT_EQ(cam->nearClip, 0.5f);
    EXPECT_FLOAT_EQ(cam->farClip, 300.f);
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
    EXPECT_EQ(cam->backgroundColor, (Color{0.f, 0.2f, 0.4f, 1.f}));
    EXPECT_FLOAT_EQ(cam->depth, -1.f);
    const MeshRenderer& ball = *world.find("Ball")->getComponent<MeshRenderer>();
    EXPECT_EQ(ball.mesh, PrimitiveMesh::Sphere);
    EXPECT_EQ(ball.materialColor(), (Color{1.f, 0.5f, 0.f, 1.f}));
    EXPECT_FALSE(ball.enabled);

    // This reference is read again after the second load, so loading a scene must reset the same
    // settings object in place.
    RenderSettings& settings = RenderSettings::current();
    EXPECT_EQ(settings.skybox, "Sunset");
    EXPECT_TRUE(settings.fog);
    EXPECT_EQ(settings.fogColor, (Color{0.f, 0.3f, 0.5f, 1.f}));
    EXPECT_FLOAT_EQ(settings.fogDensity, 0.05f);
    EXPECT_EQ(settings.ambientLight, (Color{0.4f, 0.4f, 0.5f, 1.f}));
    settings.fog = false; // game code switches it, as the sky switches do
    // apply puts the component's values back over the current settings, undoing the switch above.
    world.find("Settings")->getComponent<SceneRenderSettings>()->apply();
    EXPECT_TRUE(settings.fog);

    // The next scene starts from the defaults.
    world.scenes().loadNow("Plain");
    EXPECT_EQ(settings.skybox, "");
    EXPECT_FALSE(settings.fog);
    EXPECT_EQ(Camera::main(), nullptr);

    const struct {
        const char* component;
        const char* expected;
    } bad[] = {
        {R"({"type": "MeshRenderer", "mesh": "torus"})",
         "at /objects/0/components/0/mesh: unknown mesh \"torus\" (expected one of cube, sphere, capsule, "
         "cylinder, "
         "plane, quad, ellipsoid)"},
        {R"({"type": "MeshRenderer", "mesh": 3})",
         "at /objects/0/components/0/mesh: expected a mesh name, got number"},
        {R"({"type": "Camera", "clearFlags": "Depth"})",
         "at /objects/0/components/0/clearFlags: unknown clear mode \"Depth\" (expected \"Skybox\" or "
         "\"SolidColor\")"},
        {R"({"type": "SceneRenderSettings", "fogColor": [1, 1]})",
         "at /objects/0/components/0/fogColor: expected a colour [r, g, b] or [r, g, b, a], got array"},
    };
    for (const auto& k : bad) {
        SCOPED_TRACE(k.component);
        // The component is the only one of the only object, so each expected path starts with
        // /objects/0/components/0. The comparison below covers the whole message, so changing its
        // wording means changing the table.
        const auto file =
            dir.write("bad.json", std::string(R"({"objects": [{"components": [)") + k.component + "]}]}");
        try {
            world.scenes().loadFileNow(file);
            ADD_FAILURE() << "accepted";
        } catch (const SceneError& e) {
            EXPECT_EQ(std::string(e.what()), file.string() + ": " + k.expected);
        }
    }
}

} // namespace
