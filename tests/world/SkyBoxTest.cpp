#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "support/SceneFixture.h"
#include "world/DefaultSkyBox.h"
#include "world/SkyBoxChanger.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

using namespace engine;
using namespace testing_support;

namespace {

constexpr float frame = 0.02f; // one physics step a frame

// The sea's two switch slabs just above the water line (y 60 to 63), the camera, the sun, and a
// body held still at `start` until a test lets it move.
std::string seaScene(const std::string& tag, float start) {
    return R"({"objects": [
      {"id": 1, "name": "World", "components": [{"type": "SceneRenderSettings", "skybox": "Dawn"}]},
      {"id": 2, "name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"id": 3, "name": "Sun"},
      {"id": 10, "name": "Diving", "position": [0, 61.5, 0],
       "components": [{"type": "BoxCollider", "size": [40, 3, 40], "isTrigger": true},
                      {"type": "SkyBoxChanger", "DirLight": "#3", "cam": "#2:Camera", "Bgcolor": [0, 0.2, 0.4, 1],
                       "DefaultSkyBox": "#11"}]},
      {"id": 11, "name": "Surfacing", "position": [0, 61.5, 0], "active": false,
       "components": [{"type": "BoxCollider", "size": [40, 3, 40], "isTrigger": true},
                      {"type": "DefaultSkyBox", "SkyBox": "Clear Sky", "DirLight": "#3", "cam": "#2:Camera",
                       "UnderWaterSkyBox": "#10"}]},
      {"id": 20, "name": "Body", "tag": ")" +
           tag + R"(", "position": [0, )" + std::to_string(start) +
           R"(, 0], "components": [{"type": "SphereCollider", "radius": 0.5},
                                     {"type": "RigidBody", "useGravity": false}]}
    ]})";
}

class SkyBoxTest : public ::testing::Test {
protected:
    void SetUp() override { Physics::resetLayers(); }
    void load(const std::string& tag = "Player", float start = 66.f) {
        loadSceneText(world, seaScene(tag, start), dir);
        frames(1);
    }
    void frames(int count) { runFrames(world, count, frame); }
    GameObject& object(const std::string& path) { return objectAt(world, path); }
    RigidBody& body() { return *object("Body").getComponent<RigidBody>(); }
    float height() { return object("Body").transform().position().y; }
    // Moves the body at a steady speed until `done` holds (at most 20 s).
    void move(float speed, const std::function<bool(float)>& done) {
        body().setUseGravity(false);
        for (int i = 0; i < 1000 && !done(height()); ++i) {
            body().setVelocity({0.f, speed, 0.f});
            frames(1);
        }
        ASSERT_TRUE(done(height())) << "stuck at " << height();
        body().setVelocity(Vec3(0.f));
    }
    void dive(float below = 57.f) {
        move(-6.f, [below](float y) { return y < below; });
    }
    void rise(float above = 66.f) {
        move(5.f, [above](float y) { return y > above; });
    }
    Camera& camera() { return *object("Main Camera").getComponent<Camera>(); }
    bool underwaterLook() {
        return camera().clearFlags == CameraClearFlags::SolidColor && RenderSettings::current().fog &&
               !object("Sun").activeSelf();
    }
    bool skyLook() {
        return camera().clearFlags == CameraClearFlags::Skybox && !RenderSettings::current().fog &&
               object("Sun").activeSelf();
    }
    bool divingArmed() { return object("Diving").activeSelf() && !object("Surfacing").activeSelf(); }
    bool surfacingArmed() { return !object("Diving").activeSelf() && object("Surfacing").activeSelf(); }

    TempDir dir;
    World world;
    LogCapture log;
};

TEST_F(SkyBoxTest, ADiveAndASurfacingEachSwitchTheLookOnceAndHandOver) {
    load();
    EXPECT_EQ(SkyBoxChanger::instance.get(), object("Diving").getComponent<SkyBoxChanger>());
    EXPECT_TRUE(divingArmed());

    // Into the diving slab from above: entering it does nothing.
    move(-6.f, [](float y) { return y < 61.5f; });
    EXPECT_EQ(log.count("underwater"), 0u);
    EXPECT_TRUE(skyLook());

    // Out through its bottom: the underwater look, at once.
    dive();
    EXPECT_EQ(log.count("underwater"), 1u);
    EXPECT_TRUE(underwaterLook());
    EXPECT_EQ(camera().backgroundColor, (Color{0.f, 0.2f, 0.4f, 1.f}));
    EXPECT_EQ(RenderSettings::current().skybox, "Dawn") << "the sky material stays";
    frames(6); // 0.12 s
    EXPECT_TRUE(surfacingArmed());
    EXPECT_EQ(DefaultSkyBox::instance.get(), object("Surfacing").getComponent<DefaultSkyBox>());

    // Up into the surfacing slab and out of its top within the second: the sky, once.
    rise(64.f);
    EXPECT_EQ(log.count("Default"), 1u);
    EXPECT_TRUE(skyLook());
    EXPECT_EQ(RenderSettings::current().skybox, "Clear Sky");
    EXPECT_TRUE(surfacingArmed()) << "the hand-over waits a second";
    frames(50);
    EXPECT_TRUE(divingArmed());

    // And the next dive is seen again.
    dive();
    EXPECT_EQ(log.count("underwater"), 2u);
    EXPECT_EQ(log.count("Default"), 1u);
    EXPECT_TRUE(underwaterLook());
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(SkyBoxTest, AFallingBodyPassingTheSlabDivesOnce) {
    load();
    body().setUseGravity(true);
    for (int i = 0; i < 200 && height() > 50.f; ++i)
        frames(1);
    ASSERT_LT(height(), 50.f);
    EXPECT_EQ(log.count("underwater"), 1u);
    EXPECT_EQ(log.count("Default"), 0u);
    EXPECT_TRUE(underwaterLook());
    EXPECT_TRUE(surfacingArmed());
}

struct TagCase {
    const char* tag;
    bool switches;
};

// Test names and failure messages show the case in words.
void PrintTo(const TagCase& c, std::ostream* out) {
    *out << "tag \"" << c.tag << (c.switches ? "\" switches" : "\" does not switch");
}

class SkyBoxTagTest : public SkyBoxTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(SkyBoxTagTest, OnlyObjectsTaggedPlayerSwitchTheView) {
    load(GetParam().tag);
    dive();
    EXPECT_EQ(log.count("underwater"), GetParam().switches ? 1u : 0u);
    frames(6);
    // Arm the surfacing switch by hand when the body could not.
    object("Diving").setActive(false);
    object("Surfacing").setActive(true);
    rise();
    EXPECT_EQ(log.count("Default"), GetParam().switches ? 1u : 0u);
    EXPECT_TRUE(log.errors().empty());
}

INSTANTIATE_TEST_SUITE_P(SkyBox, SkyBoxTagTest,
                         ::testing::Values(TagCase{"Player", true}, TagCase{"Untagged", false},
                                           TagCase{"Enemy", false}, TagCase{"player", false}),
                         [](const auto& info) {
                             return std::string(info.param.tag) + (info.param.switches ? "" : "_");
                         });

TEST_F(SkyBoxTest, DivingAgainWithinASecondOfSurfacingIsNotSeenUntilTheNextCrossing) {
    load();
    dive();
    frames(6);
    move(5.f, [](float y) { return y > 60.f; }); // into the surfacing slab
    EXPECT_EQ(log.count("Default"), 1u);
    dive(); // straight back down: the diving switch is still off
    frames(60);
    EXPECT_TRUE(divingArmed());
    EXPECT_EQ(log.count("underwater"), 1u);
    EXPECT_TRUE(skyLook()) << "the sky look stays under water";

    // Back into the diving slab (no surfacing switch now) and out again below.
    move(5.f, [](float y) { return y > 61.f; });
    EXPECT_EQ(log.count("Default"), 1u);
    dive();
    EXPECT_EQ(log.count("underwater"), 2u);
    EXPECT_TRUE(underwaterLook());
}

struct SwitchOffCase {
    const char* name;
    const char* object; // switched off while the hero floats inside the diving slab
};

// Test names and failure messages show the case by its name.
void PrintTo(const SwitchOffCase& c, std::ostream* out) {
    *out << c.name;
}

class SkyBoxSwitchOffTest : public SkyBoxTest, public ::testing::WithParamInterface<SwitchOffCase> {};

TEST_P(SkyBoxSwitchOffTest, EndingTheOverlapBySwitchingSomethingOffIsNoDive) {
    load("Player", 61.5f);
    frames(5);
    object(GetParam().object).setActive(false);
    frames(10);
    EXPECT_EQ(log.count("underwater"), 0u);
    EXPECT_TRUE(skyLook());
    // Back on, the real way out below still counts.
    object(GetParam().object).setActive(true);
    frames(5);
    dive();
    EXPECT_EQ(log.count("underwater"), 1u);
    EXPECT_TRUE(underwaterLook());
    EXPECT_TRUE(log.errors().empty());
}

// The form changes switch forms off and on where they stand, and switch the diving switch off.
INSTANTIATE_TEST_SUITE_P(SkyBox, SkyBoxSwitchOffTest,
                         ::testing::Values(SwitchOffCase{"TheForm", "Body"},
                                           SwitchOffCase{"TheSwitch", "Diving"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
