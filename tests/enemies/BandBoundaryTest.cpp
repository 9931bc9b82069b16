// The enemies' distance bands at and around their exact edges, in small scenes where the distance
// at the start of the frame is set exactly; and the ground roamers of the shipped control room.
#include "enemies/EnemyAI2.h"
#include "enemies/EnemyAINew.h"
#include "enemies/EnemyContoller.h"
#include "level/SlowMotion.h"
#include "platform/animation/ClipAnimation.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/weapon/Weapon.h"
#include "support/CaseName.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace engine;
using namespace testing_support;

namespace {

constexpr float frame = 1.f / 30.f;
constexpr float detection = 40.f; // the bands: near below 20, middle from 20 to below 40, far from 40

// An enemy at the origin facing +z with a gun, and a target (a ball the near ray can hit) on the z axis.
std::string bandScene(const std::string& enemyComponent) {
    return R"({"objects": [
      {"id": 1, "name": "Target", "components": [{"type": "SphereCollider", "radius": 0.5}]},
      {"id": 2, "name": "Raider"},
      {"id": 3, "name": "Enemy", "tag": "Enemy", "components": [)" +
           enemyComponent + R"(],
       "children": [{"id": 4, "name": "Gun", "components": [{"type": "Weapon", "muzzle": "#4"}]},
                    {"id": 5, "name": "Sight"},
                    {"id": 6, "name": "Robot", "components": [{"type": "ClipAnimation", "playAutomatically": false,
                      "clips": [{"name": "fire", "length": 1.2}, {"name": "walkforward", "length": 1}]}]}]}]})";
}

class BandTest : public ::testing::Test {
protected:
    void load(const std::string& enemyComponent) {
        loadSceneText(world, bandScene(enemyComponent), dir);
        runFrames(world, 3, frame);
    }
    // Puts the enemy back at the origin facing +z, the target `distance` ahead, and runs one frame.
    void frameAt(float distance, bool firing) {
        objectAt(world, "Enemy").transform().setPosition(Vec3(0.f));
        objectAt(world, "Enemy").transform().setEulerAngles(Vec3(0.f));
        objectAt(world, "Target").transform().setPosition({0.f, 0.f, distance});
        objectAt(world, "Raider").transform().setPosition({0.f, 0.f, distance});
        gun().fireRequest = firing;
        world.tick(frame);
    }
    Weapon& gun() { return *objectAt(world, "Enemy/Gun").getComponent<Weapon>(); }
    float travelled() { return glm::length(objectAt(world, "Enemy").transform().position()); }

    TempDir dir;
    World world;
    LogCapture log;
};

struct RoamerCase {
    const char* name;
    int type; // EnemyType: 0 flyer, 1 ground roamer, 2 stationary gunner
    float distance;
    bool firingBefore;
    bool firingAfter;
};

void PrintTo(const RoamerCase& c, std::ostream* out) {
    *out << c.name;
}

class RoamerBandTest : public BandTest, public ::testing::WithParamInterface<RoamerCase> {};

TEST_P(RoamerBandTest, TheFireRequestAfterOneFrameAtTheDistance) {
    const RoamerCase c = GetParam();
    load(R"({"type": "EnemyAI2", "EnemyType": )" + std::to_string(c.type) +
         R"(, "weapon": "#4:Weapon", "trans": "#5", "player": "#1", "PlayerDetectionDistance": 40})");
    frameAt(c.distance, c.firingBefore);
    EXPECT_EQ(gun().fireRequest, c.firingAfter);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

INSTANTIATE_TEST_SUITE_P(
    EdgesOfTheBands, RoamerBandTest,
    ::testing::Values(
        // The ground roamer falls silent in its middle band, also exactly at half the distance.
        RoamerCase{"GroundedMiddle", 1, detection * 0.75f, true, false},
        RoamerCase{"GroundedExactlyHalf", 1, detection * 0.5f, true, false},
        RoamerCase{"GroundedNear", 1, detection * 0.5f - 0.5f, false, true},
        RoamerCase{"GroundedExactlyFar", 1, detection, true, true},
        RoamerCase{"StillExactlyHalf", 2, detection * 0.5f, true, false},
        RoamerCase{"StillNear", 2, detection * 0.5f - 0.5f, false, true},
        // The flyer keeps firing as it chases through its middle band.
        RoamerCase{"FlyerExactlyHalf", 0, detection * 0.5f, true, true},
        RoamerCase{"FlyerNear", 0, detection * 0.5f - 0.5f, false, true}),
    [](const ::testing::TestParamInfo<RoamerCase>& info) { return caseName(info.param.name); });

TEST_F(BandTest, TheGroundRoamerExactlyAtHalfTheDistanceDriftsOnWithoutTurning) {
    load(R"({"type": "EnemyAI2", "EnemyType": 1, "weapon": "#4:Weapon", "trans": "#5", "player": "#1",
             "PlayerDetectionDistance": 40})");
    frameAt(detection * 0.5f, true);
    EXPECT_GT(travelled(), 0.f);
    EXPECT_NEAR(objectAt(world, "Enemy").transform().position().x, 0.f, 1e-6f) << "straight on along +z";
    EXPECT_FALSE(objectAt(world, "Enemy").getComponent<EnemyAI2>()->found);
}

TEST_F(BandTest, TheWalkerExactlyAtHalfItsDistanceClosesInSilentlyAndFiresJustInside) {
    load(R"({"type": "EnemyAINew", "isRaider": true, "weapon": "#4:Weapon", "PlayerDetectionDistance": 40})");
    ASSERT_EQ(objectAt(world, "Enemy").getComponent<EnemyAINew>()->Player.get(), &objectAt(world, "Raider"));
    frameAt(detection * 0.5f, true);
    EXPECT_FALSE(gun().fireRequest) << "exactly at half: the middle band";
    EXPECT_GT(travelled(), 0.f) << "it closes in";
    frameAt(detection * 0.5f - 0.01f, false);
    EXPECT_TRUE(gun().fireRequest);
}

TEST_F(BandTest, TheGunnerEngagesAHeroExactlyAtItsLookRadiusAndWalksOnJustBeyond) {
    load(R"({"type": "NavMeshAgent"}, {"type": "EnemyContoller", "lookRadius": 10, "Target": "#1",
             "robot": "#6", "EnemyWeapon": "#4", "walkPoint1": "#2", "walkPoint2": "#5"})");
    const auto& gunner = *objectAt(world, "Enemy").getComponent<EnemyContoller>();
    const auto& clips = *objectAt(world, "Enemy/Robot").getComponent<ClipAnimation>();
    frameAt(10.f, false);
    EXPECT_TRUE(gunner.agent->isStopped) << "exactly at the radius: engaged";
    EXPECT_EQ(clips.playingClip(), "fire");
    frameAt(10.01f, false);
    EXPECT_FALSE(gunner.agent->isStopped);
    EXPECT_FALSE(gun().fireRequest);
}

// The control room's two ground roamers: silent in their middle band, firing near the hero.
class ShippedRoamerTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        world.settings().setInt("CurrLevel", 2);
        world.scenes().setDataRoot(sourceDir());
        world.scenes().loadNow(1);
        if (auto* slowMotion = world.findObjectOfType<SlowMotion>()) slowMotion->enableSloMo = false;
        world.tick(frame);
    }
    GameObject& roamer() { return objectAt(world, std::string("Levels/Level2_ControlRoom/") + GetParam()); }
    // Stands the hero `offset` from the roamer for a few frames, with the roamer's gun set to `firing`.
    void heroAt(const Vec3& offset, bool firing, float seconds) {
        EnemyAI2& ai = *roamer().getComponent<EnemyAI2>();
        ai.weapon->fireRequest = firing;
        const int frames = static_cast<int>(seconds / frame);
        for (int i = 0; i < frames; ++i) {
            objectAt(world, "Hero/ThirdPersonController")
                .transform()
                .setPosition(roamer().transform().position() + offset);
            world.tick(frame);
        }
    }

    World world;
    LogCapture log;
};

TEST_P(ShippedRoamerTest, FallsSilentInItsMiddleBandAndFiresNearTheHero) {
    EnemyAI2& ai = *roamer().getComponent<EnemyAI2>();
    ASSERT_EQ(ai.type, EnemyType::Grounded);
    const float middle = ai.PlayerDetectionDistance * 0.75f;
    const Vec3 before = roamer().transform().position();
    heroAt({middle, 0.f, 0.f}, true, 0.5f);
    EXPECT_FALSE(ai.weapon->fireRequest);
    EXPECT_GT(glm::distance(roamer().transform().position(), before), 0.1f) << "it drifts on";
    heroAt({4.f, 0.f, 0.f}, false, 1.f);
    EXPECT_TRUE(ai.weapon->fireRequest);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

INSTANTIATE_TEST_SUITE_P(ControlRoom, ShippedRoamerTest, ::testing::Values("2", "3"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string("Roamer") + info.param;
                         });

} // namespace
