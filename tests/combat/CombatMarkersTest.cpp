/*
 * Plays the shipped level scene headlessly and checks the on-screen combat aids against positions
 * worked out independently from the camera, the aim and the objective. The fixture's load() picks
 * a level and runs a first frame; a test then changes the world, advances a few frames and looks
 * at the marker objects. Screen positions are compared in pixels from the top left, so points
 * projected by the camera are flipped vertically first. Several tests load repeatedly and look up
 * their objects again after each load.
 */
#include "combat/AimMarkers.h"
#include "combat/HitFeedback.h"
#include "combat/ScreenMarker.h"
#include "combat/testing.h"
#include "level/Compass.h"
#include "level/GameManager.h"
#include "level/ObjectiveMarker.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/weapon/Weapon.h"
#include "player/PlayerController.h"
#include "support/AudioRecorder.h"
#include "support/SceneFixture.h"
#include "support/ScreenLayout.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

// The markers that make combat readable, in the shipped level scene: the reticle on the aim, the
// arrow toward a locked target out of view, the hit's marker, tick and damage number, the next
// objective with its distance and the compass.

using namespace engine;
using namespace testing_support;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// One frame at 30 frames a second, so frames(12) is 0.4 s.
constexpr float step = 1.f / 30.f;

class CombatMarkersTest : public ::testing::Test {
protected:
    // The level number has to be in the settings before the scene loads, as the scene is the same
    // for all levels. The tick afterwards gives the new scene its first frame before a test looks
    // at it.
    void load(int level) {
        world.settings().setInt("CurrLevel", level);
        world.scenes().setDataRoot(sourceDir());
        world.scenes().loadNow(1);
        world.tick(step);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            world.tick(step);
    }
    GameObject& object(const std::string& path) { return objectAt(world, path); }
    bool shown(const std::string& path) { return combat::ScreenMarker::shown(object(path)); }
    Camera& camera() { return *Camera::main(world); }
    // Where the camera sees a 3D text: its pixel from the top left.
    glm::vec2 seen(const GameObject& label) {
        // The camera measures y from the bottom of the screen and the layout from the top. On a
        // screen 1000 pixels high, a point at y 200 becomes 800.
        const Vec3 at = camera().worldToScreenPoint(label.transform().position());
        return {at.x, camera().screenSize().y - at.y};
    }
    glm::vec2 reticleCentre() {
        // The rectangle is dereferenced unchecked, so the reticle must be in the loaded scene and
        // laid out; the test asserts that it is shown first.
        return world.system<UiSystem>().rectOf(object("Canvas/Controls/Reticle"))->centre;
    }

    AudioRecorder audio; // before the world, which ends its sounds on it
    World world;
    LogCapture log;
};

TEST_F(CombatMarkersTest, TheReticleSitsWhereTheAimingRayEndsAtEveryScreenShape) {
    for (const ScreenShape& shape : phoneShapes()) {
        SCOPED_TRACE(shape.name);
        UiSystem& ui = world.system<UiSystem>();
        // The screen's shape is set before loading, so the scene is laid out for it from its first
        // frame.
        ui.setScreenSize(shape.pixels);
        ui.setSafeInsets(shape.safe);
        load(0);
        frames(3);
        ASSERT_TRUE(shown("Canvas/Controls/Reticle"));
        const combat::testing& aim = *object("Hero/Player").getComponent<combat::testing>();
        RaycastHit hit;
        const Transform& ray = aim.transform();
        // Repeats the aiming ray: from the component's own position along its forward direction,
        // ending at the first thing hit, or at full Range when nothing is. The reticle has to sit
        // on that end point as the camera sees it.
        const Vec3 end = Physics::raycast(ray.position(), ray.forward(), hit, aim.Range)
                             ? hit.point
                             : ray.position() + ray.forward() * aim.Range;
        const Vec3 expected = camera().worldToScreenPoint(end);
        const glm::vec2 centre = reticleCentre();
        // A pixel and a half of tolerance covers rounding in the projection and the layout.
        EXPECT_NEAR(centre.x, expected.x, 1.5f);
        EXPECT_NEAR(centre.y, shape.pixels.y - expected.y, 1.5f);
    }
    // The streamed text is evaluated just when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// The expected arrow follows the side on which the target lies: down for behind, right for the
// right, none when the target is in view. The diagonals next to it are accepted as well.
TEST_F(CombatMarkersTest, ALockedTargetOutOfViewGetsAnArrowAtTheEdgeWithItsDistance) {
    // Behind the camera, to the right of it, and in front of it.
    const struct {
        const char* name;
        Vec3 offset; // in the camera's axes
        bool shown;
        std::vector<std::string> glyphs; // the follow camera turns a little between frames
    } cases[] = {
        {"behind", {0.f, 0.f, -30.f}, true, {"\u2193", "\u2199", "\u2198"}},
        {"right", {60.f, 0.f, 5.f}, true, {"\u2192", "\u2197", "\u2198"}},
        {"ahead", {0.f, 0.f, 30.f}, false, {}},
    };
    for (const ScreenShape& shape : phoneShapes()) {
        SCOPED_TRACE(shape.name);
        world.system<UiSystem>().setScreenSize(shape.pixels);
        world.system<UiSystem>().setSafeInsets(shape.safe);
        load(1);
        frames(2);
        combat::testing& aim = *object("Hero/Player").getComponent<combat::testing>();
        GameObject& arrow = object("CombatMarkers/TargetArrow");
        const float margin = object("CombatMarkers").getComponent<AimMarkers>()->edgeMargin;
        // A bare target, that nothing but the test moves.
        GameObject& enemy = world.createObject("Target");
        // The tag marks the bare object as an enemy, so that it can stand as a locked target.
        enemy.setTag("Enemy");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const Transform& eye = camera().transform();
            // Turns the offset from the camera's axes into world space, so {0, 0, -30} is 30 units
            // behind the camera whichever way it faces.
            enemy.transform().setPosition(eye.position() + eye.rotation() * c.offset);
            aim.CurrentTarget = &enemy;
            frames(1);
            aim.CurrentTarget = &enemy; // the lock-on may have looked elsewhere this frame
            frames(1);
            ASSERT_EQ(combat::ScreenMarker::shown(arrow), c.shown);
            // A hidden arrow has no position or text worth checking.
            if (!c.shown) continue;
            const glm::vec2 at = seen(arrow);
            // The distance to the nearest of the four edges of the safe area. With a width of
            // 1000, a right inset of 50 and the arrow at x 900, the right edge is 50 away. An
            // arrow held at the edge has this equal to the margin, whichever edge it is.
            const float toEdge = std::min({at.x - shape.safe.left, at.y - shape.safe.top,
                                           shape.pixels.x - shape.safe.right - at.x,
                                           shape.pixels.y - shape.safe.bottom - at.y});
            EXPECT_NEAR(toEdge, margin, 10.f) << "at the safe area's edge: " << at.x << ", " << at.y;
            const std::string& text = arrow.getComponent<Text3D>()->text;
            // An arrow glyph takes several bytes in a std::string, so the beginning is compared as
            // a string and not as a single char.
            EXPECT_TRUE(std::ranges::any_of(c.glyphs, [&](const std::string& g) {
                return text.starts_with(g);
            })) << text;
            EXPECT_THAT(text, HasSubstr(" m"));
        }
    }
}

TEST_F(CombatMarkersTest, MarkersLeaveTheScreenWithTheControls) {
    load(0);
    frames(2);
    // Both markers must be visible beforehand, or finding them hidden later would prove nothing.
    ASSERT_TRUE(shown("Canvas/Controls/Reticle"));
    ASSERT_TRUE(shown("CombatMarkers/Objective"));
    GameManager::instance->GameOver();
    frames(2);
    // The reticle sits below Controls and goes with it. The objective label and the target arrow
    // belong to CombatMarkers, a separate branch, so they have to be hidden on their own.
    EXPECT_FALSE(object("Canvas/Controls").activeSelf());
    EXPECT_FALSE(shown("Canvas/Controls/Reticle"));
    EXPECT_FALSE(shown("CombatMarkers/Objective"));
    EXPECT_FALSE(shown("CombatMarkers/TargetArrow"));
}

TEST_F(CombatMarkersTest, AHitShowsTheMarkerTicksAndRaisesTheDamageOverTheEnemyAMissDoesNot) {
    load(1);
    frames(2);
    world.system<AudioSystem>().setOutput(&audio);
    GameObject& enemy = object("Levels/Level1_Harbour/2");
    // A shot needs a collider to strike. The box is 2 high and centred 1 above the origin, so it
    // reaches from the enemy's feet to a height of 2.
    if (!enemy.getComponent<Collider>()) {
        BoxCollider& box = enemy.addComponent<BoxCollider>();
        box.size = {1.f, 2.f, 1.f};
        box.center = {0.f, 1.f, 0.f};
    }
    Weapon& rifle = *object("Hero/ThirdPersonController/Gun").getComponent<Weapon>();
    const HitFeedback& feedback = *object("CombatMarkers").getComponent<HitFeedback>();
    GameObject& marker = object("Canvas/Controls/Reticle/HitMarker");
    const GameObject& number = object("CombatMarkers/Damage0");

    // The miss comes first, while all the counts are still 0. With no target and the muzzle turned
    // to the sky, the shot meets nothing, and the feedback has to stay silent.
    rifle.aimTarget = nullptr;
    GameObject& muzzle = *rifle.muzzle;
    muzzle.transform().lookAt(muzzle.transform().position() + Vec3(0.f, 1.f, 0.f)); // at the sky
    rifle.shoot();
    frames(1);
    EXPECT_EQ(feedback.hitsShown(), 0);
    EXPECT_FALSE(combat::ScreenMarker::shown(marker));
    EXPECT_EQ(audio.started("hit"), 0);

    // The muzzle was turned to the sky above, so it is the aim target that has to bring this shot
    // onto the enemy.
    rifle.aimTarget = &enemy;
    rifle.shoot();
    frames(1);
    // Confirms that the rifle struck something before the feedback is judged, which separates a
    // bad shot from missing feedback.
    ASSERT_NE(rifle.lastStruck(), nullptr);
    EXPECT_EQ(feedback.hitsShown(), 1);
    EXPECT_TRUE(combat::ScreenMarker::shown(marker));
    EXPECT_EQ(audio.started("hit"), 1);
    ASSERT_TRUE(combat::ScreenMarker::shown(number));
    // The label shows the damage cut to a whole number with a minus sign: 12.5 would read "-12".
    EXPECT_EQ(number.getComponent<Text3D>()->text, "-" + std::to_string(static_cast<int>(rifle.damage)));
    // Kept as the starting height, so that the rise can be measured after the next frames.
    const float startHeight = number.transform().position().y;
    EXPECT_GT(startHeight, enemy.transform().position().y);
    frames(12); // 0.4 s: the marker is gone, the number has risen and faded
    EXPECT_FALSE(combat::ScreenMarker::shown(marker));
    EXPECT_GT(number.transform().position().y, startHeight);
    EXPECT_LT(number.getComponent<Text3D>()->color.a, 1.f);
    // 27 frames, 0.9 s, after the number was first seen it must be gone.
    frames(15);
    EXPECT_FALSE(combat::ScreenMarker::shown(number));
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(CombatMarkersTest, EveryLevelShowsItsNextObjectiveWithItsDistanceAndMovesOnWhenItIsReached) {
    for (int level = 0; level < 4; ++level) {
        SCOPED_TRACE(level);
        load(level);
        frames(2);
        const ObjectiveMarker& marker = *object("CombatMarkers").getComponent<ObjectiveMarker>();
        const ObjectivePoint* first = marker.current();
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->gameObject().activeInHierarchy());
        const GameObject& label = object("CombatMarkers/Objective");
        ASSERT_TRUE(combat::ScreenMarker::shown(label));
        const Vec3 hero = PlayerController::instance->ActiveGameObject()->transform().position();
        const Vec3 goal = first->transform().position() + Vec3(0.f, marker.above, 0.f);
        // Rounded to the nearest metre, so 12.4 gives 12 and 12.6 gives 13. The space put before
        // the number when matching keeps "112 m" from passing for "12 m".
        const std::string metres = std::to_string(static_cast<int>(std::lround(glm::distance(hero, goal))));
        EXPECT_THAT(label.getComponent<Text3D>()->text, HasSubstr(" " + metres + " m"));
    }
    // The tutorial's chain: the hero walking into the first link leads on to the next.
    load(0);
    frames(2);
    const ObjectiveMarker& marker = *object("CombatMarkers").getComponent<ObjectiveMarker>();
    const ObjectivePoint* first = marker.current();
    ASSERT_NE(first, nullptr);
    // Places the hero on the point itself instead of walking there; the next ten frames give the
    // game time to notice the arrival.
    object("Hero/ThirdPersonController").transform().setPosition(first->transform().position());
    frames(10);
    // Either sign counts as done: the point is marked as reached, or it has been switched off.
    EXPECT_TRUE(first->reached || !first->gameObject().activeInHierarchy());
    EXPECT_NE(marker.current(), first);
}

TEST_F(CombatMarkersTest, TheObjectiveLabelKeepsUpWithTheHeroAndWithAnotherLabelObject) {
    load(0);
    frames(2);
    ObjectiveMarker& marker = *object("CombatMarkers").getComponent<ObjectiveMarker>();
    const ObjectivePoint* goal = marker.current();
    ASSERT_NE(goal, nullptr);
    GameObject& hero = object("Hero/ThirdPersonController");
    // Works out the distance anew from the hero's present position, to the point raised by
    // marker.above. An ASSERT inside the lambda ends the lambda and not the test, so the steps
    // after it still run.
    const auto expectDistanceOn = [&](const GameObject& label) {
        const Vec3 at = goal->transform().position() + Vec3(0.f, marker.above, 0.f);
        const Vec3 from = PlayerController::instance->ActiveGameObject()->transform().position();
        const int metres = static_cast<int>(std::lround(glm::distance(from, at)));
        ASSERT_TRUE(combat::ScreenMarker::shown(label));
        EXPECT_THAT(label.getComponent<Text3D>()->text, HasSubstr(" " + std::to_string(metres) + " m"));
    };
    // Far, nearer, the same whole metres again, farther: each frame's label has that frame's distance.
    for (const float away : {30.f, 21.f, 21.2f, 40.f}) {
        SCOPED_TRACE(away);
        hero.transform().setPosition(goal->transform().position() + Vec3(away, 1.f, 0.f));
        frames(1);
        expectDistanceOn(object("CombatMarkers/Objective"));
    }
    // The label's object swapped in play: the new one is written, then the old one again.
    GameObject& spare = world.createObject("SpareLabel");
    spare.addComponent<Text3D>();
    // The test does not move the hero here, so the distance may be the same as in the frame
    // before. The spare label is still empty, and a marker that wrote its text just when the
    // number changed would leave it so.
    marker.label = &spare;
    frames(1);
    expectDistanceOn(spare);
    marker.label = &object("CombatMarkers/Objective");
    hero.transform().setPosition(goal->transform().position() + Vec3(26.f, 1.f, 0.f));
    frames(1);
    expectDistanceOn(object("CombatMarkers/Objective"));
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(CombatMarkersTest, TheCompassTurnsWithTheCameraAndPointsAtTheObjective) {
    load(0);
    frames(2);
    Transform& eye = camera().transform();
    const GameObject& north = object("Canvas/Controls/Compass/North");
    const GameObject& east = object("Canvas/Controls/Compass/East");
    const GameObject& goal = object("Canvas/Controls/Compass/Goal");
    const Compass& compass = *object("Canvas/Controls/Compass").getComponent<Compass>();
    const ObjectivePoint& point = *object("CombatMarkers").getComponent<ObjectiveMarker>()->current();
    // Expected directions on the dial, with up being where the camera looks. Facing east, at
    // heading 90, east is at the top (0, 1) and north on the left (-1, 0).
    const struct {
        float heading; // degrees clockwise from north
        glm::vec2 north, east;
    } cases[] = {
        {0.f, {0.f, 1.f}, {1.f, 0.f}}, {90.f, {-1.f, 0.f}, {0.f, 1.f}}, {180.f, {0.f, -1.f}, {-1.f, 0.f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        // The compass reads the camera after the frame's updates: the camera is turned in between.
        eye.setRotation(glm::angleAxis(glm::radians(c.heading), Vec3(0.f, 1.f, 0.f)));
        // Called directly instead of ticking the world, because a tick would let the follow camera
        // turn away from the heading just set. The component is fetched again since the reference
        // above is const.
        compass.gameObject().getComponent<Compass>()->onLateUpdate();
        const glm::vec2 n(north.transform().localPosition()), e(east.transform().localPosition());
        // The table holds unit directions, so they are scaled by the dial's radius before
        // comparing.
        EXPECT_NEAR(n.x, c.north.x * compass.radius, 0.5f);
        EXPECT_NEAR(n.y, c.north.y * compass.radius, 0.5f);
        EXPECT_NEAR(e.x, c.east.x * compass.radius, 0.5f);
        EXPECT_NEAR(e.y, c.east.y * compass.radius, 0.5f);
        // The goal's dot lies on the dial on the side the objective lies, seen from the camera.
        const Vec3 toGoal = glm::inverse(eye.rotation()) * (point.transform().position() - eye.position());
        const glm::vec2 dot(goal.transform().localPosition());
        EXPECT_TRUE(combat::ScreenMarker::shown(goal));
        // Compares the dot's x and y with the objective's right and forward distance in the
        // camera's axes. A positive product means the two directions are less than 90 degrees
        // apart: an objective at right 3, forward 4 with a dot at (0.6, 0.8) gives 5.
        EXPECT_GT(dot.x * toGoal.x + dot.y * toGoal.z, 0.f);
    }
}

} // namespace
