/*
 * Runs a follow camera and a shake component in small scenes and checks where they settle, how
 * they get there and when they must hold still. A typical test builds a scene, runs enough frames
 * for the smoothing to die out, changes the target, the input or a field, and runs on before
 * comparing. Case tables for pitch, swipe, line of sight and sway reuse one fixture through
 * derived classes. Raw angles and their smoothed counterparts are read from the camera separately,
 * because the smoothed ones lag behind.
 */
#include "camera/PlayerCamera.h"

#include "camera/Shake.h"
#include "platform/animation/Animator.h"
#include "platform/input/Input.h"
#include "platform/input/InputState.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/tween/TweenSystem.h"
#include "support/SceneFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

using namespace engine;
using namespace testing_support;

namespace {

constexpr float frame = 1.f / 50.f; // one physics step a frame

// A camera pitched and turned as given, following a floating target at the origin. A wall on
// layer 8 stands behind the target when asked for.
std::string cameraScene(const std::string& cameraFields, const std::string& cameraRotation = "[0, 0, 0]",
                        const std::string& targetName = "Target", bool wall = false) {
    // The extra fields are pasted right after the target's value, so cameraFields must be empty or
    // begin with a comma. The rotation is JSON array text in degrees.
    std::string scene = R"({"objects": [
      {"id": 1, "name": "Camera", "tag": "MainCamera", "rotation": )" +
                        cameraRotation + R"(, "position": [0, 0, -5],
       "components": [{"type": "Camera"}, {"type": "PlayerCamera", "target": "#2")" +
                        cameraFields + R"(}]},
      {"id": 2, "name": ")" +
                        targetName + R"(", "components": [{"type": "RigidBody", "useGravity": false}]})";
    // The centre at -1.5 plus half the depth of 1 puts the near face at z = -1. At 20 by 20 the
    // wall is too large for the line of sight to pass beside it.
    if (wall)
        scene += R"(,
      {"id": 3, "name": "Wall", "layer": 8, "position": [0, 0, -1.5],
       "components": [{"type": "BoxCollider", "size": [20, 20, 1]}]})";
    return scene + "]}";
}

class PlayerCameraTest : public ::testing::Test {
protected:
    // The layer settings are reached through a static call and don't belong to the fixture's
    // world, so they are reset to keep one test from affecting the next.
    void SetUp() override { Physics::resetLayers(); }
    void load(const std::string& json) { loadSceneText(world, json, dir); }
    void frames(int count) { runFrames(world, count, frame); }
    GameObject& object(const std::string& path) { return objectAt(world, path); }
    // Dereferenced without a check: a scene with a Camera object that has a PlayerCamera must be
    // loaded first.
    PlayerCamera& camera() { return *object("Camera").getComponent<PlayerCamera>(); }
    Vec3 cameraPosition() { return object("Camera").transform().position(); }
    // A scene built with another target name needs that name here too, as the default finds only
    // an object called Target.
    RigidBody& targetBody(const std::string& name = "Target") {
        return *object(name).getComponent<RigidBody>();
    }
    InputState& input() { return world.system<InputState>(); }

    TempDir dir;
    World world;
    LogCapture log;
};

TEST_F(PlayerCameraTest, ConvergesBehindTheTargetFromItsStartingDistanceWithSmoothing) {
    load(cameraScene(""));
    frames(1);
    // The distance starts at 10 and eases in: nothing jumps on the first frame.
    const float first = glm::length(cameraPosition());
    // The scene places the camera 5 away, yet more than 9 is expected: the starting distance comes
    // from the component, not from the scene.
    EXPECT_GT(first, 9.f);
    float last = first;
    for (int i = 0; i < 25; ++i) {
        frames(1);
        const float now = glm::length(cameraPosition());
        // The distance may shrink or stay but not grow, apart from rounding. An overshoot that
        // swings back within these frames would fail here.
        EXPECT_LE(now, last + 1e-5f) << "frame " << i;
        last = now;
    }
    EXPECT_LT(last, first);
    frames(100);
    // Standing 2.5 behind the look point, nudged 0.1 forward along its own axis.
    const Vec3 at = cameraPosition();
    EXPECT_NEAR(at.x, 0.f, 1e-4f);
    EXPECT_NEAR(at.y, 0.f, 1e-4f);
    EXPECT_NEAR(at.z, -2.4f, 1e-3f);
    // The distance leaves the nudge out: it reads 2.5 while the camera stands at -2.5 + 0.1 =
    // -2.4.
    EXPECT_NEAR(camera().currentDistance(), 2.5f, 1e-3f);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(PlayerCameraTest, FollowsTheTargetOfTheSameFrameAndANewTargetFromTheNextFrame) {
    load(cameraScene(""));
    // Three seconds let the distance settle, so the next frame shows the effect of the move alone.
    frames(150);
    object("Target").transform().setPosition({4.f, 0.f, 0.f});
    // With no velocity and no gravity the body stays where it was put, so x = 4 can be checked
    // after a physics step.
    targetBody().setVelocity(Vec3(0.f));
    frames(1);
    // A single frame covers all 4 units: the target's position is followed directly, while the
    // distance is eased.
    EXPECT_NEAR(cameraPosition().x, 4.f, 1e-3f) << "the late follow sees this frame's position";

    GameObject& other = world.createObject("Other");
    other.transform().setPosition({0.f, 10.f, 0.f});
    camera().target = &other;
    frames(1);
    // Ten units up are covered in one frame as well, so a change of target is a cut and not a
    // glide.
    EXPECT_NEAR(cameraPosition().y, 10.f, 1e-3f) << "a target without a body is followed, without sway";
    EXPECT_TRUE(log.errors().empty());
}

struct PitchCase {
    const char* name;
    const char* rotation; // the camera's at set-up
    float pitch;          // the pitch it settles at
    float distance;       // the smoothed distance it settles at
};

// Test names and failure messages show the case by its name.
void PrintTo(const PitchCase& c, std::ostream* out) {
    *out << c.name;
}

class PlayerCameraPitchTest : public PlayerCameraTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(PlayerCameraPitchTest, StartsFromItsOwnPitchAndPullsInOnlyWhenLookingUp) {
    load(cameraScene("", GetParam().rotation));
    frames(200);
    // The raw pitch is clamped at once and gets the tight tolerance. The smoothed one only
    // approaches it, so its tolerance is ten times wider.
    EXPECT_NEAR(camera().y, GetParam().pitch, 1e-3f);
    EXPECT_NEAR(camera().ySmooth, GetParam().pitch, 1e-2f);
    // Below level the distance shrinks by 1 for 30 degrees: -30 gives 2.5 - 1 = 1.5, and -40 gives
    // about 1.17. Level or looking down it stays at 2.5.
    EXPECT_NEAR(camera().currentDistance(), GetParam().distance, 1e-3f);
    // The camera stands on the line through the look point along its own back axis.
    const Vec3 back = object("Camera").transform().rotation() * Vec3(0.f, 0.f, -1.f);
    // The nudge is turned with the camera, so at a pitch other than zero it shifts the height as
    // well as the depth.
    const Vec3 nudge = object("Camera").transform().rotation() * Vec3(0.f, 0.f, 0.1f);
    const Vec3 expected = nudge + back * GetParam().distance;
    EXPECT_NEAR(glm::length(cameraPosition() - expected), 0.f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    PlayerCamera, PlayerCameraPitchTest,
    ::testing::Values(PitchCase{"Level", "[0, 0, 0]", 0.f, 2.5f},
                      PitchCase{"LookingDown", "[20, 0, 0]", 20.f, 2.5f},
                      // Tilted up 30 degrees: read as -30, not 330, and the goal is 2.5 - 1.
                      PitchCase{"LookingUp", "[-30, 0, 0]", -30.f, 1.5f},
                      PitchCase{"PastTheTopLimit", "[80, 0, 0]", 60.f, 2.5f},
                      PitchCase{"PastTheBottomLimit", "[-60, 0, 0]", -40.f, 2.5f - 40.f / 30.f}),
    [](const auto& info) { return std::string(info.param.name); });

struct SwipeCase {
    const char* name;
    float mouseX;
    float mouseY;
    int frames;
    float yaw;   // x afterwards
    float pitch; // y afterwards
};

// Test names and failure messages show the case by its name.
void PrintTo(const SwipeCase& c, std::ostream* out) {
    *out << c.name;
}

class PlayerCameraSwipeTest : public PlayerCameraTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(PlayerCameraSwipeTest, SwipesTurnTheYawFreelyAndThePitchWithinItsLimits) {
    load(cameraScene(""));
    // Start-up falls into this frame while the axes are still at rest, so the swipe counts for
    // exactly the frames of the case.
    frames(1);
    input().setAxis("Mouse X", GetParam().mouseX);
    input().setAxis("Mouse Y", GetParam().mouseY);
    frames(GetParam().frames);
    // The axes hold their values until they are set again. Left at 1, they would add another 300
    // degrees of yaw in the settling frames below.
    input().setAxis("Mouse X", 0.f);
    input().setAxis("Mouse Y", 0.f);
    // The yaw adds up without wrapping: 150 frames of -3 degrees give -450, not -90.
    EXPECT_NEAR(camera().x, GetParam().yaw, 1e-2f);
    // A positive mouse Y lowers the pitch: ten frames of 0.5 give -15, while forty of -1 would
    // reach 120 and are held at 60.
    EXPECT_NEAR(camera().y, GetParam().pitch, 1e-3f);
    frames(100);
    // The unwrapped value is expected here too, so the smoothing follows full turns and takes no
    // short cut to an equal angle.
    EXPECT_NEAR(camera().xSmooth, GetParam().yaw, 1e-2f) << "the shown yaw catches up";
    EXPECT_NEAR(camera().ySmooth, GetParam().pitch, 1e-2f);
}

// Each frame of a unit swipe turns 150 x 0.02 = 3 degrees.
INSTANTIATE_TEST_SUITE_P(PlayerCamera, PlayerCameraSwipeTest,
                         ::testing::Values(SwipeCase{"Right", 1.f, 0.f, 10, 30.f, 0.f},
                                           SwipeCase{"LeftPastAFullTurn", -1.f, 0.f, 150, -450.f, 0.f},
                                           SwipeCase{"DownStopsAtTheTop", 0.f, -1.f, 40, 0.f, 60.f},
                                           SwipeCase{"UpStopsAtTheBottom", 0.f, 1.f, 40, 0.f, -40.f},
                                           SwipeCase{"UpALittle", 0.f, 0.5f, 10, 0.f, -15.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerCameraTest, TheLookAheadLeansTowardsTheSwipeAndSettlesBackWhenItStops) {
    // A slow yaw, so that the lean is measured in axes that barely turn.
    load(cameraScene(R"(, "xSpeed": 10)"));
    // The smoothed look point, from where the camera stands: behind it by the distance, 0.1 nudged.
    auto lookPoint = [&] {
        // Undoes the camera's placement, which is look point plus nudge plus back axis times
        // distance. The transform is read on each call, so the result belongs to the latest frame.
        const Transform& t = object("Camera").transform();
        return cameraPosition() - t.rotation() * Vec3(0.f, 0.f, 0.1f) -
               t.rotation() * Vec3(0.f, 0.f, -1.f) * camera().currentDistance();
    };
    frames(150);
    // With the target at the origin and no swipe, the look point must be the origin. This also
    // confirms the calculation before the lean is measured with it.
    EXPECT_NEAR(glm::length(lookPoint()), 0.f, 1e-3f);
    // Five times a unit swipe, held for 0.3 s: strong enough to bring the lean past 0.3, yet it
    // must still stay within 0.4.
    input().setAxis("Mouse X", 5.f);
    frames(15);
    // Towards the camera's right while the swipe lasts, by at most 0.4.
    const float lean = glm::dot(lookPoint(), object("Camera").transform().right());
    EXPECT_GT(lean, 0.3f);
    EXPECT_LT(lean, 0.4f + 1e-3f);
    input().setAxis("Mouse X", 0.f);
    frames(200);
    EXPECT_NEAR(glm::length(lookPoint()), 0.f, 1e-3f);
}

struct SightCase {
    const char* name;
    // JSON number text in which bit n stands for layer n: 256 is 1 << 8, the wall's layer, 1 is
    // layer 0, and 0 selects no layer.
    const char* mask;
    float z; // where the camera settles
};

// Test names and failure messages show the case by its name.
void PrintTo(const SightCase& c, std::ostream* out) {
    *out << c.name;
}

class PlayerCameraSightTest : public PlayerCameraTest, public ::testing::WithParamInterface<SightCase> {};

TEST_P(PlayerCameraSightTest, AWallOnTheMaskOneUnitBehindPullsTheCameraInToIt) {
    // The wall is present in each case, so the mask alone decides whether it counts.
    load(cameraScene(std::string(R"(, "lineOfSightMask": )") + GetParam().mask, "[0, 0, 0]", "Target", true));
    frames(150);
    EXPECT_NEAR(cameraPosition().x, 0.f, 1e-4f);
    EXPECT_NEAR(cameraPosition().z, GetParam().z, 1e-3f);
    EXPECT_TRUE(log.errors().empty());
}

// The wall's face is 1 behind the look point: the camera stands there, nudged 0.1 forward.
INSTANTIATE_TEST_SUITE_P(PlayerCamera, PlayerCameraSightTest,
                         ::testing::Values(SightCase{"OnTheMask", "256", -0.9f},
                                           SightCase{"OtherLayers", "1", -2.4f},
                                           SightCase{"EmptyMaskByDefault", "0", -2.4f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SwayCase {
    const char* name;
    // The name separates the cases: the person and the fish both move at 2, but just the object
    // called ThirdPersonController is expected to sway the view.
    const char* targetName;
    float speed;
    bool sways;
};

// Test names and failure messages show the case by its name.
void PrintTo(const SwayCase& c, std::ostream* out) {
    *out << c.name;
}

class PlayerCameraSwayTest : public PlayerCameraTest, public ::testing::WithParamInterface<SwayCase> {};

TEST_P(PlayerCameraSwayTest, OnlyAMovingPersonFormSwaysTheView) {
    load(cameraScene("", "[0, 0, 0]", GetParam().targetName));
    targetBody(GetParam().targetName).setVelocity({GetParam().speed, 0.f, 0.f});
    float largest = 0.f;
    for (int i = 0; i < 150; ++i) {
        frames(1);
        // No swipe is made, so x stays put and a gap to xSmooth comes from sway. The peak over
        // three seconds is kept, since a single frame might catch the sway near zero.
        largest = std::max({largest, std::abs(camera().xSmooth - camera().x), std::abs(camera().zSmooth)});
    }
    if (GetParam().sways) {
        // Up to 2.5 degrees of yaw per unit of speed.
        EXPECT_GT(largest, 1.f);
        // At a speed of 2 the bound is 5 degrees.
        EXPECT_LT(largest, 2.5f * GetParam().speed + 1e-3f);
    } else {
        // Exactly zero: without sway the smoothed angles must not leave the raw ones even by
        // rounding.
        EXPECT_EQ(largest, 0.f);
    }
}

INSTANTIATE_TEST_SUITE_P(PlayerCamera, PlayerCameraSwayTest,
                         ::testing::Values(SwayCase{"MovingPerson", "ThirdPersonController", 2.f, true},
                                           SwayCase{"PersonAtRest", "ThirdPersonController", 0.f, false},
                                           SwayCase{"MovingFish", "Fish", 2.f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerCameraTest, WithoutATargetOrWhileDisabledTheCameraStaysWhereItIs) {
    load(cameraScene(R"(, "visibleMouseCursor": false)"));
    frames(1);
    EXPECT_FALSE(Input::cursorVisible()) << "applied before the first frame";
    camera().target = nullptr;
    const Vec3 before = cameraPosition();
    // Just one frame has run, so the distance is still easing in from 10. A camera that went on
    // updating would visibly move during these frames.
    frames(20);
    EXPECT_EQ(cameraPosition(), before);

    // The target is given back before the camera is disabled, so the second half tests the
    // disabled state and not a missing target.
    camera().target = &object("Target");
    camera().setEnabled(false);
    object("Target").transform().setPosition({3.f, 3.f, 3.f});
    frames(20);
    EXPECT_EQ(cameraPosition(), before);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(PlayerCameraTest, CameraShakeHoldsTheCameraForHalfASecondThenPunchesAndFollowsAgain) {
    load(cameraScene(""));
    frames(150);
    const Vec3 held = cameraPosition();
    camera().CameraShake();
    // The target moves during the hold, so a follow that went on would show at once as a jump
    // towards x = 5.
    object("Target").transform().setPosition({5.f, 0.f, 0.f});
    const auto& tweens = world.system<TweenSystem>();
    for (int i = 0; i < 24; ++i) { // 0.48 s
        frames(1);
        ASSERT_EQ(cameraPosition(), held) << "frame " << i;
        ASSERT_FALSE(tweens.isRunning(object("Camera"), TweenSystem::Kind::Punch));
    }
    // The half second ends right at the 25th frame, where rounding may put it on either side. Two
    // frames pass it in both cases.
    frames(2);
    EXPECT_TRUE(tweens.isRunning(object("Camera"), TweenSystem::Kind::Punch));
    EXPECT_NEAR(cameraPosition().x, 5.f, 1e-3f) << "the follow resumes as the punch starts";
    // Limits the punch from above: it must have ended within another 0.6 s.
    frames(30);
    EXPECT_FALSE(tweens.isRunning(object("Camera"), TweenSystem::Kind::Punch));
    EXPECT_TRUE(log.errors().empty());
}

// A box that jolts, with an animation controller that must not fight the punch.
const char* shakeScene = R"({"objects": [
  {"name": "Box", "position": [1, 2, 3], "components": [{"type": "Shake"},
    {"type": "Animator", "controller": {"states": [{"name": "Idle", "length": 1, "loop": true}],
                                        "defaultState": "Idle"}}]},
  {"name": "Plain", "components": [{"type": "Shake"}]}
]})";

TEST_F(PlayerCameraTest, ShakeHoldsTheAnimatorOffWhileItPunchesItsObject) {
    load(shakeScene);
    frames(1);
    GameObject& box = object("Box");
    auto& animator = *box.getComponent<Animator>();
    box.getComponent<Shake>()->CameraShake(0.4f);
    // The animator is off as soon as the call returns, before a frame could let it write to the
    // object.
    EXPECT_FALSE(animator.enabled());
    const auto& tweens = world.system<TweenSystem>();
    bool moved = false;
    // Nineteen frames are 0.38 s, the last full frame inside the 0.4 s shake.
    for (int i = 0; i < 19; ++i) {
        frames(1);
        // Remembered across frames, because a punch swings to and fro and a single sample could
        // fall near the rest position.
        moved = moved || glm::length(box.transform().position() - Vec3(1.f, 2.f, 3.f)) > 0.1f;
        EXPECT_FALSE(animator.enabled()) << "frame " << i;
    }
    EXPECT_TRUE(moved);
    // Frames 20 and 21 pass the end at 0.4 s, with one frame to spare for rounding.
    frames(2);
    EXPECT_TRUE(animator.enabled());
    EXPECT_FALSE(tweens.isRunning(box, TweenSystem::Kind::Punch));
    // The punch has to end where it began, or repeated shakes would move the box away bit by bit.
    EXPECT_NEAR(glm::length(box.transform().position() - Vec3(1.f, 2.f, 3.f)), 0.f, 1e-4f);

    // Without a controller there is nothing to hold off.
    object("Plain").getComponent<Shake>()->CameraShake(0.2f);
    // Fifteen frames are 0.3 s, so the end of the 0.2 s shake, where an animator would be switched
    // on again, is covered too.
    frames(15);
    EXPECT_TRUE(log.errors().empty());
}

} // namespace
