/*
 * Drives target selection, the lock-on marker and weapon switching through simulated input and
 * fixed 30 Hz frames in small JSON scenes. The helpers turn the visible result, such as tints,
 * markers or active weapons, into a string of names, so that one comparison shows both what is on
 * and what is off. The weapon tests build on the selection fixture and share its world, loader and
 * log capture. A scene has to be loaded before a helper looks up objects in it.
 */
#include "combat/Targeting.h"
#include "combat/WeaponSystem.h"
#include "combat/testing.h"
#include "platform/input/InputState.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/weapon/Weapon.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;
using ::testing::ElementsAre;

namespace {

// An enemy named NAME at x, z with a collider, the child 2 that shows the selection and an
// inactive lock-on marker.
std::string enemy(const char* name, float x, float z) {
    // The coordinates come out with six decimals, such as 5.000000, which is valid JSON. The tint
    // starts white, so red can only come from a selection.
    return std::string(R"({"name": ")") + name + R"(", "tag": "Enemy", "position": [)" + std::to_string(x) +
           ", 0, " + std::to_string(z) + R"(], "components": [{"type": "BoxCollider", "size": [1, 2, 1]}],
      "children": [{"name": "Body"}, {"name": "Head"},
                   {"name": "Tint", "components": [{"type": "MeshRenderer", "color": [1, 1, 1, 1]}]},
                   {"name": "Marker", "active": false, "components": [{"type": "Text3D", "text": "X"}]}]})";
}

class TargetSelectionTest : public ::testing::Test {
protected:
    void load(const std::string& json) {
        loadSceneText(world, json, dir);
        Physics::syncTransforms();
    }
    // 2.1 s gives 63 frames. Rounding keeps a product that falls just short of a whole number from
    // losing a frame.
    void run(float seconds) { runFrames(world, static_cast<int>(std::lround(seconds * 30.f)), 1.f / 30.f); }
    bool red(const char* name) {
        return objectAt(world, std::string(name) + "/Tint").getComponent<MeshRenderer>()->color ==
               Color{1, 0, 0, 1};
    }
    // The names are joined in this fixed order, not in the order of selection. Two tinted enemies
    // would give "NearFar", so equality with one name also proves that the previous tint was
    // cleared.
    std::string reds() {
        std::string all;
        for (const char* name : {"Near", "Middle", "Far"})
            if (red(name)) all += name;
        return all;
    }
    // Takes two frames: one with the key down and one with it up, so that the next call is a new
    // press and not a held key.
    void tab() {
        world.system<InputState>().pressKey(Key::Tab);
        world.tick(1.f / 30.f);
        world.system<InputState>().releaseKey(Key::Tab);
        world.tick(1.f / 30.f);
    }
    // Asks for activity in the hierarchy, so a marker under a deactivated enemy counts as hidden
    // whatever its own flag says.
    std::string markers() {
        std::string shown;
        for (const char* name : {"Near", "Middle", "Far"})
            if (objectAt(world, std::string(name) + "/Marker").activeInHierarchy()) shown += name;
        return shown;
    }

    // Members are destroyed in reverse order, so the directory outlives the world that was loaded
    // from it.
    TempDir dir;
    World world;
    LogCapture log;
};

// From the aim at the origin the distances are 5, 10 and 30, while the scene lists Far first; the
// expected order therefore can't be the scene's.
TEST_F(TargetSelectionTest, TabStepsThroughTheEnemiesByDistanceAndWraps) {
    load("{\"objects\": [{\"name\": \"Aim\", \"components\": [{\"type\": \"Targeting\"}]}, " +
         enemy("Far", 0, 30) + ", " + enemy("Near", 5, 0) + ", " + enemy("Middle", -10, 0) + "]}");
    tab(); // before the gathering at 2 s: nothing to select
    EXPECT_EQ(reds(), "");
    run(2.1f);
    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i) {
        tab();
        order.push_back(reds());
    }
    // The fourth press wraps round the three enemies. The first one had no earlier selection, so
    // only three indices reach the log.
    EXPECT_THAT(order, ElementsAre("Near", "Middle", "Far", "Near"));
    // The old index goes to the log before each step.
    EXPECT_THAT(log.messages(), ElementsAre("0", "1", "2"));

    // A dead enemy stays in the list and can still be selected; the order is that of the first sort.
    objectAt(world, "Middle").setActive(false);
    // Far is now 1 unit away, closer than Near at 5, yet its turn still comes after Middle.
    objectAt(world, "Far").transform().setPosition({1.f, 0.f, 0.f});
    tab();
    EXPECT_EQ(reds(), "Middle");
    tab();
    EXPECT_EQ(reds(), "Far");
}

TEST_F(TargetSelectionTest, TabStepsOverADestroyedEnemyAndNoPressIsLost) {
    load("{\"objects\": [{\"name\": \"Aim\", \"components\": [{\"type\": \"Targeting\"}]}, " +
         enemy("Far", 0, 30) + ", " + enemy("Near", 5, 0) + ", " + enemy("Middle", -10, 0) + "]}");
    run(2.1f);
    world.destroy(objectAt(world, "Far"));
    world.tick(1.f / 30.f);
    // Held by reference, so each later read sees the component's current selection, including its
    // becoming empty.
    const auto& selected = objectAt(world, "Aim").getComponent<Targeting>()->selectedTarget;
    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i) {
        tab();
        order.push_back(selected ? selected->name() : "(nothing)");
    }
    // Four presses make two full rounds of the two enemies left. A press spent on the destroyed
    // one would show up as "(nothing)" or a repeated name.
    EXPECT_THAT(order, ElementsAre("Near", "Middle", "Near", "Middle"));
    // Every enemy gone: a press selects nothing and says nothing is wrong.
    for (const char* name : {"Near", "Middle"})
        world.destroy(objectAt(world, name));
    world.tick(1.f / 30.f);
    tab();
    EXPECT_FALSE(selected);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(TargetSelectionTest, TheLockOnMarkerFollowsTheSweepingRay) {
    load(
        "{\"objects\": [{\"name\": \"Aim\", \"position\": [0, 0.5, 0], \"components\": [{\"type\": "
        "\"testing\"}]}, " +
        enemy("Near", 0, 10) + ", " + enemy("Middle", 10, 10) + ", " + enemy("Far", -10, 10) +
        R"(, {"name": "Wall", "position": [0, 1, -10], "components": [{"type": "BoxCollider", "size": [4, 4, 1]}]}]})");
    GameObject& aim = objectAt(world, "Aim");
    std::vector<std::string> shown;
    // The sweep turns the aim across the enemies, then onto a wall and into empty space.
    for (float yaw : {0.f, 45.f, -45.f, 180.f, 90.f}) {
        aim.transform().setEulerAngles({0.f, yaw, 0.f});
        // Six frames at each angle, longer than the 0.1 s within which the enemy list is renewed.
        run(0.2f);
        shown.push_back(markers());
    }
    // Yaw 0, 45 and -45 point at the enemies at (0, 10), (10, 10) and (-10, 10). The wall at 180
    // and the empty space at 90 give no new target, so the marker stays on Far.
    EXPECT_THAT(shown, ElementsAre("Near", "Middle", "Far", "Far", "Far"));
    // The locked enemy dies: it drops out of the list within 0.1 s, its marker goes with it.
    objectAt(world, "Far").setActive(false);
    run(0.2f);
    aim.transform().setEulerAngles({0.f, 0.f, 0.f});
    run(0.2f);
    EXPECT_EQ(markers(), "Near");
    EXPECT_TRUE(log.errors().empty());
}

// Three weapons A, B, C; B is a beam that fires until it is stopped.
const char* const armoury = R"({"objects": [
  {"name": "Hero", "components": [{"type": "WeaponSystem", "weapons": ["#1", "#2", "#3"], "startingWeaponIndex": 0}],
   "children": [
     {"id": 1, "name": "A", "components": [{"type": "Weapon", "muzzle": "#1"}]},
     {"id": 2, "name": "B", "components": [{"type": "Weapon", "kind": "beam", "muzzle": "#2", "fireRequest": true}]},
     {"id": 3, "name": "C", "components": [{"type": "Weapon", "muzzle": "#3"}]}]}]})";

const char* const missingWeapon = "Tried to switch to a weapon that does not exist.  Make sure you have all "
                                  "the correct weapons in your weapons array.";

class WeaponSwitchTest : public TargetSelectionTest {
protected:
    // Reads each weapon's own flag; "ABC" means that no switch has turned the others off.
    std::string active() {
        std::string shown;
        for (const char* name : {"A", "B", "C"})
            if (objectAt(world, std::string("Hero/") + name).activeSelf()) shown += name;
        return shown;
    }
    WeaponSystem& system() { return *objectAt(world, "Hero").getComponent<WeaponSystem>(); }
    // Button numbers start at 1 and weapon indices at 0: "Weapon 3" selects index 2.
    void button(int n) {
        const std::string name = "Weapon " + std::to_string(n);
        world.system<InputState>().pressButton(name);
        world.tick(1.f / 30.f);
        world.system<InputState>().releaseButton(name);
        world.tick(1.f / 30.f);
    }
    // The axis goes back to 0 before the second frame, so one call moves a single step.
    void scroll(float value) {
        world.system<InputState>().setAxis("Mouse ScrollWheel", value);
        world.tick(1.f / 30.f);
        world.system<InputState>().setAxis("Mouse ScrollWheel", 0.f);
        world.tick(1.f / 30.f);
    }
};

TEST_F(WeaponSwitchTest, ButtonsAndTheScrollWheelSwitchAndWrapBothWays) {
    load(armoury);
    world.tick(1.f / 30.f);
    EXPECT_EQ(active(), "A");
    std::vector<std::string> seen;
    button(3);
    seen.push_back(active());
    scroll(1.f); // past the last: back to the first
    seen.push_back(active());
    scroll(-1.f); // before the first: the last
    seen.push_back(active());
    scroll(-1.f);
    seen.push_back(active());
    // As indices: button 3 gives 2, scrolling up wraps to 0, scrolling down wraps to 2 and then
    // steps to 1.
    EXPECT_THAT(seen, ElementsAre("C", "A", "C", "B"));
    EXPECT_TRUE(log.warnings().empty());
}

TEST_F(WeaponSwitchTest, MissingNumbersWarnWithTheExactTextAndChangeNothing) {
    load(armoury);
    world.tick(1.f / 30.f);
    for (int n = 4; n <= 9; ++n)
        button(n);
    EXPECT_EQ(active(), "A");
    EXPECT_EQ(system().weaponIndex, 0);
    // One warning for each of the buttons 4 to 9. The text is searched for within the line, so a
    // log prefix does no harm.
    ASSERT_EQ(log.warnings().size(), 6u);
    for (const std::string& line : log.warnings())
        EXPECT_NE(line.find(missingWeapon), std::string::npos) << line;
}

TEST_F(WeaponSwitchTest, SwitchingStopsTheBeamOfTheWeaponSwitchedTo) {
    load(armoury);
    world.tick(1.f / 30.f);
    Weapon& beam = *objectAt(world, "Hero/B").getComponent<Weapon>();
    beam.fireOn();
    button(2);
    EXPECT_EQ(active(), "B");
    EXPECT_FALSE(beam.fireRequest);
    // Again onto the active weapon: the whole switch runs again.
    beam.fireOn();
    // Index 1 is B, which is already active. An early return for an unchanged index would leave
    // the fire request set and fail here.
    system().SetActiveWeapon(1);
    EXPECT_FALSE(beam.fireRequest);
    EXPECT_EQ(active(), "B");
}

TEST_F(WeaponSwitchTest, AStartingIndexOutsideTheArrayLeavesTheWeaponsAsTheSceneSetThem) {
    std::string scene = armoury;
    // The 24 characters are the quoted key, colon, space and 0. If the spelling in the armoury
    // changes, find returns npos and replace throws.
    scene.replace(scene.find("\"startingWeaponIndex\": 0"), 24, "\"startingWeaponIndex\": 7");
    load(scene);
    world.tick(1.f / 30.f);
    EXPECT_EQ(active(), "ABC");
    EXPECT_EQ(system().weaponIndex, 7);
    scroll(-1.f); // 6: still outside, refused
    EXPECT_EQ(system().weaponIndex, 6);
    EXPECT_EQ(active(), "ABC");
    // One warning comes from the refused start at 7 and one from the scroll to 6. The index moves
    // even though the switch is refused.
    EXPECT_EQ(log.warnings().size(), 2u);
}

} // namespace
