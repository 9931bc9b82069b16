#include "level/EnemyStrip.h"

#include "level/EnemyStatsLabel.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/SceneFixture.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The strip shows the nearest living enemies, nearest first, with their distance and kind; the
// others wait switched off and come into view as nearer ones go.

using namespace engine;
using namespace testing_support;

namespace {

// Enemies 0 ... 3 stand about 32, 10, 20 and 40 metres from the strip (no hero: its own place): in
// the water, on the ground, in the air and on the ground.
std::string entry(int id, const char* name) {
    const std::string n = std::to_string(id);
    return R"({"id": )" + n + R"(, "name": ")" + name +
           R"(", "components": [{"type": "EnemyStatsLabel", "label": "#)" + n + R"(1:Text", "icon": "#)" + n +
           R"(2:Image"}], "children": [
      {"id": )" +
           n +
           R"(0, "name": "Background", "components": [{"type": "Widget", "size": [150, 8]}, {"type": "Image"}]},
      {"id": )" +
           n + R"(2, "name": "Icon", "components": [{"type": "Widget", "size": [40, 40]}, {"type": "Image"}]},
      {"id": )" +
           n + R"(1, "name": "Label", "components": [{"type": "Text", "size": [160, 51]}]}]})";
}

class EnemyStripTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadSceneText(world,
                      R"({"objects": [
          {"id": 1, "name": "0", "tag": "Enemy", "position": [30, 50, 0], "components": [{"type": "Health"}]},
          {"id": 2, "name": "1", "tag": "Enemy", "position": [0, 61, 10], "components": [{"type": "Health"}]},
          {"id": 3, "name": "2", "tag": "Enemy", "position": [0, 80, 0], "components": [{"type": "Health"}]},
          {"id": 4, "name": "3", "tag": "Enemy", "position": [-40, 61, 0], "components": [{"type": "Health"}]},
          {"id": 5, "name": "Strip", "position": [0, 60, 0], "components": [{"type": "EnemyStrip", "shown": 2, "waterLine": 60,
            "airAbove": 6, "rowSize": [210, 58], "spacing": 4}], "children": [)" +
                          entry(6, "0") + "," + entry(7, "1") + "," + entry(8, "2") + "," + entry(9, "3") +
                          "]}]}",
                      dir);
        runFrames(world, 2);
    }

    // The entries in view, top to bottom: "name distance kind".
    std::vector<std::string> inView() {
        std::vector<std::pair<float, std::string>> rows;
        for (const auto& child : world.find("Strip")->children()) {
            if (!child->activeSelf()) continue;
            const auto* label = child->getComponent<EnemyStatsLabel>();
            rows.push_back({-child->transform().localPosition().y,
                            child->name() + " " + label->label->text + " " + label->icon->sprite});
        }
        std::sort(rows.begin(), rows.end());
        std::vector<std::string> names;
        for (const auto& [y, row] : rows)
            names.push_back(row);
        return names;
    }

    TempDir dir;
    World world;
};

TEST_F(EnemyStripTest, TheNearestLivingEnemiesShowNearestFirstAndTheNextOneComesIntoViewWhenOneGoes) {
    const auto distance = [](const char* name, float metres) {
        return std::string(name) + " " + EnemyStrip::distanceText(metres);
    };
    EXPECT_EQ(inView(), (std::vector<std::string>{distance("1", std::hypot(1.f, 10.f)) + " kind-ground",
                                                  distance("2", 20.f) + " kind-air"}));
    // Enemy 1 goes (as a death switches it off); 2 moves up and 0, in the water, comes into view.
    world.find("1")->setActive(false);
    runFrames(world, 1);
    EXPECT_EQ(inView(), (std::vector<std::string>{distance("2", 20.f) + " kind-air",
                                                  distance("0", std::hypot(30.f, 10.f)) + " kind-water"}));
    // The rows stay in their places: the first at the top.
    for (const auto& child : world.find("Strip")->children()) {
        if (child->activeSelf() && child->name() == "2") {
            EXPECT_NEAR(child->transform().localPosition().y, -29.f, 1e-3f);
        }
    }
    EXPECT_EQ(EnemyStrip::distanceText(12.4f), "12 m");
    EXPECT_EQ(EnemyStrip::distanceText(-3.f), "0 m");
}

} // namespace

namespace {

// Two levels in one scene number their enemies alike; the one not played waits switched off. Its
// enemy 1 is the only one of that name.
class EnemyStripOfTwoLevelsTest : public ::testing::Test {
protected:
    void load(bool playedLevelActive) {
        loadSceneText(world,
                      R"({"objects": [
          {"id": 1, "name": "Waiting level", "active": false, "children": [
            {"id": 2, "name": "0", "tag": "Enemy", "position": [5, 61, 0], "components": [{"type": "Health"}]},
            {"id": 3, "name": "1", "tag": "Enemy", "position": [6, 61, 0], "components": [{"type": "Health"}]}]},
          {"id": 4, "name": "Played level", "active": )" +
                          std::string(playedLevelActive ? "true" : "false") + R"(, "children": [
            {"id": 5, "name": "0", "tag": "Enemy", "position": [0, 61, 30], "components": [{"type": "Health"}]}]},
          {"id": 6, "name": "Strip", "position": [0, 60, 0], "components": [{"type": "EnemyStrip", "shown": 4,
            "rowSize": [210, 58], "spacing": 4}], "children": [)" +
                          entry(7, "0") + "," + entry(8, "1") + "]}]}",
                      dir);
        runFrames(world, 2);
    }

    std::vector<std::string> entriesOn() {
        std::vector<std::string> names;
        for (const auto& child : world.find("Strip")->children())
            if (child->activeSelf())
                names.push_back(child->name() + " " + child->getComponent<EnemyStatsLabel>()->label->text);
        return names;
    }

    TempDir dir;
    World world;
};

TEST_F(EnemyStripOfTwoLevelsTest, AnEntryFollowsTheEnemyOfItsNameInTheLevelInPlay) {
    load(true);
    EXPECT_EQ(world.find("Strip")->children()[0]->getComponent<EnemyStatsLabel>()->enemy.get(),
              world.find("Played level")->children()[0].get());
    EXPECT_EQ(entriesOn(),
              (std::vector<std::string>{"0 " + EnemyStrip::distanceText(std::hypot(1.f, 30.f))}));
}

TEST_F(EnemyStripOfTwoLevelsTest, WithNoEnemyInPlayEveryEntryIsSwitchedOffNotLeftWhereItWasMade) {
    load(false);
    EXPECT_TRUE(entriesOn().empty());
}

} // namespace
