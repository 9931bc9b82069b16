#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/VisibilitySystem.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

std::vector<std::string>& seen() {
    static std::vector<std::string> log;
    return log;
}

// Writes "visible:label" and "invisible:label".
class VisibilityProbe : public Behaviour {
public:
    std::string label;
    void onVisible() override { seen().push_back("visible:" + label); }
    void onInvisible() override { seen().push_back("invisible:" + label); }
    static void reflect(ClassBuilder<VisibilityProbe>& c) { c.field("label", &VisibilityProbe::label); }
};

// Switches itself off out of view and on again in view, as a shooting target does.
class ShyTarget : public Behaviour {
public:
    void onVisible() override { setEnabled(true); }
    void onInvisible() override { setEnabled(false); }
    static void reflect(ClassBuilder<ShyTarget>&) {}
};

} // namespace

ENGINE_REGISTER(VisibilityProbe)
ENGINE_REGISTER(ShyTarget)

namespace {

// The camera at the origin looks along +z: "Target" and "Shy" stand in view, "Behind" behind it,
// "Floor" is a large plane under the camera that reaches into the view.
const char* const scene = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
  {"name": "Target", "position": [0, 0, 10], "components": [{"type": "MeshRenderer", "mesh": "sphere"},
    {"type": "VisibilityProbe", "label": "target"}]},
  {"name": "Behind", "position": [0, 0, -10], "components": [{"type": "MeshRenderer"},
    {"type": "VisibilityProbe", "label": "behind"}]},
  {"name": "Shy", "position": [3, 0, 10], "components": [{"type": "MeshRenderer"}, {"type": "ShyTarget"},
    {"type": "VisibilityProbe", "label": "shy"}]},
  {"name": "Floor", "position": [0, -2, -4], "scale": [2, 1, 2], "components": [{"type": "MeshRenderer", "mesh": "plane"},
    {"type": "VisibilityProbe", "label": "floor"}]},
  {"name": "Untracked", "position": [0, 0, 5], "components": [{"type": "VisibilityProbe", "label": "no renderer"}]},
  {"name": "Unheard", "position": [-3, 0, 10], "components": [{"type": "MeshRenderer"}]}]})";

class VisibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        seen().clear();
        loadSceneText(world, scene, dir);
    }
    std::vector<std::string> frame() {
        seen().clear();
        world.tick(1.f / 60.f);
        return seen();
    }
    GameObject& object(const char* name) { return *world.find(name); }
    Transform& camera() { return object("Camera").transform(); }

    TempDir dir;
    World world;
    LogCapture log;
};

TEST_F(VisibilityTest, ObjectsInViewHearOnceWhenTheyComeIntoIt) {
    EXPECT_THAT(frame(), ElementsAre("visible:target", "visible:shy", "visible:floor"));
    EXPECT_THAT(frame(), IsEmpty());
    EXPECT_TRUE(object("Target").getComponent<MeshRenderer>()->isVisible());
    EXPECT_FALSE(object("Behind").getComponent<MeshRenderer>()->isVisible());
    EXPECT_EQ(world.system<VisibilitySystem>().visibleCount(), 3u);
}

TEST_F(VisibilityTest, OnlyObjectsWithAListeningBehaviourAreLookedAt) {
    frame();
    MeshRenderer& unheard = *object("Unheard").getComponent<MeshRenderer>();
    EXPECT_FALSE(unheard.isVisible());
    // A listener added later makes its object count from the next pass on.
    object("Unheard").addComponent<VisibilityProbe>().label = "late";
    EXPECT_THAT(frame(), ElementsAre("visible:late"));
    EXPECT_TRUE(unheard.isVisible());
    // And one destroyed takes it out again, without a word: there is nobody left to tell.
    world.destroy(*object("Unheard").getComponent<VisibilityProbe>());
    EXPECT_THAT(frame(), IsEmpty());
    EXPECT_THAT(frame(), IsEmpty());
    EXPECT_EQ(world.system<VisibilitySystem>().visibleCount(), 3u);
}

TEST_F(VisibilityTest, TheMainCameraIsTheFirstTaggedOneInSceneOrder) {
    frame();
    Camera& first = *object("Camera").getComponent<Camera>();
    EXPECT_EQ(Camera::main(world), &first);
    // A camera made later but placed under an earlier object comes first in the scene.
    GameObject& holder = world.createObject("Holder");
    GameObject& child = world.createObject("Eye", &holder);
    child.setTag("MainCamera");
    Camera& later = child.addComponent<Camera>();
    EXPECT_EQ(Camera::main(world), &first);
    object("Camera").setParent(&holder); // now below the holder, after the eye
    EXPECT_EQ(Camera::main(world), &later);
    later.setEnabled(false);
    EXPECT_EQ(Camera::main(world), &first);
}

TEST_F(VisibilityTest, TurningTheCameraSwapsWhatItSees) {
    frame();
    camera().setEulerAngles({0, 180, 0});
    EXPECT_THAT(frame(), ElementsAre("invisible:target", "invisible:shy", "visible:behind"));
    camera().setEulerAngles({0, 90, 0}); // looking along +x: nothing but the floor
    EXPECT_THAT(frame(), ElementsAre("invisible:behind"));
    camera().setEulerAngles({0, 0, 0});
    EXPECT_THAT(frame(), ElementsAre("visible:target", "visible:shy"));
    EXPECT_THAT(log.errors(), IsEmpty());
}

TEST_F(VisibilityTest, MovingSwitchingOffOrDeactivatingTakesAnObjectOutOfView) {
    frame();
    GameObject& target = object("Target");
    target.transform().setPosition({100, 0, 10});
    EXPECT_THAT(frame(), ElementsAre("invisible:target"));
    target.transform().setPosition({0, 0, 10});
    EXPECT_THAT(frame(), ElementsAre("visible:target"));

    MeshRenderer& renderer = *target.getComponent<MeshRenderer>();
    renderer.enabled = false;
    EXPECT_THAT(frame(), ElementsAre("invisible:target"));
    renderer.enabled = true;
    EXPECT_THAT(frame(), ElementsAre("visible:target"));

    // A deactivated object still hears that it left the view.
    target.setActive(false);
    EXPECT_THAT(frame(), ElementsAre("invisible:target"));
    EXPECT_THAT(frame(), IsEmpty());
    target.setActive(true);
    EXPECT_THAT(frame(), ElementsAre("visible:target"));

    // A destroyed one has nobody left to tell.
    world.destroy(target);
    EXPECT_THAT(frame(), IsEmpty());
    EXPECT_THAT(frame(), IsEmpty());
    EXPECT_THAT(log.errors(), IsEmpty());
}

TEST_F(VisibilityTest, ABehaviourSwitchedOffStillHearsItsObjectComeBackIntoView) {
    frame();
    ShyTarget& shy = *object("Shy").getComponent<ShyTarget>();
    EXPECT_TRUE(shy.enabled());
    object("Shy").transform().setPosition({3, 0, -10});
    frame();
    EXPECT_FALSE(shy.enabled());
    object("Shy").transform().setPosition({3, 0, 10});
    frame();
    EXPECT_TRUE(shy.enabled());
}

TEST_F(VisibilityTest, WithoutAMainCameraNothingIsInView) {
    frame();
    Camera& cam = *object("Camera").getComponent<Camera>();
    cam.setEnabled(false);
    EXPECT_THAT(frame(), ElementsAre("invisible:target", "invisible:shy", "invisible:floor"));

    // Another camera that is not tagged "MainCamera" does not count.
    GameObject& other = world.createObject("Spare");
    other.addComponent<Camera>();
    EXPECT_THAT(frame(), IsEmpty());
    other.setTag("MainCamera");
    EXPECT_THAT(frame(), ElementsAre("visible:target", "visible:shy", "visible:floor"));

    other.setActive(false);
    cam.setEnabled(true);
    cam.farClip = 5.f; // the far plane cuts off what stands at depth 10
    EXPECT_THAT(frame(), ElementsAre("invisible:target", "invisible:shy"));
}

} // namespace
