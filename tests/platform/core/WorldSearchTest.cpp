#include "platform/core/World.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Roots "a" (children "b" with "c", then "d") and "e".
class WorldSearchTest : public ::testing::Test {
protected:
    World world;
    GameObject& a = world.createObject("a");
    GameObject& b = world.createObject("b", &a);
    GameObject& c = world.createObject("c", &b);
    GameObject& d = world.createObject("d", &a);
    GameObject& e = world.createObject("e");

    std::vector<std::string> names() const {
        std::vector<std::string> found;
        world.forEachObject([&](GameObject& o) { found.push_back(o.name()); });
        return found;
    }
    static std::vector<std::string> namesOf(const std::vector<GameObject*>& objects) {
        std::vector<std::string> found;
        for (const GameObject* o : objects)
            found.push_back(o->name());
        return found;
    }
};

TEST_F(WorldSearchTest, WalksNestedInsideWalksEachSeeTheWholeSceneInPreOrder) {
    // Three levels deep, so the walks' kept stacks grow while the outer ones are half done.
    std::vector<std::string> outer;
    size_t innerVisits = 0;
    world.forEachObject([&](GameObject& o) {
        outer.push_back(o.name());
        world.forEachObject([&](GameObject&) {
            EXPECT_THAT(names(), ::testing::ElementsAre("a", "b", "c", "d", "e"));
            ++innerVisits;
        });
    });
    EXPECT_THAT(outer, ::testing::ElementsAre("a", "b", "c", "d", "e"));
    EXPECT_EQ(innerVisits, 25u);
}

TEST_F(WorldSearchTest, AWalkAfterOneThatThrewStartsAfresh) {
    EXPECT_THROW(world.forEachObject([](GameObject& o) {
        if (o.name() == "b") throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_THAT(names(), ::testing::ElementsAre("a", "b", "c", "d", "e"));
}

TEST_F(WorldSearchTest, TagSearchesFollowEveryChangeToTheSceneInSceneOrder) {
    GameObject* f = nullptr;
    struct Step {
        const char* change;
        std::function<void()> apply;
        std::vector<std::string> active; // findAllWithTag("Enemy")
    };
    const Step steps[] = {
        {"two objects tagged",
         [&] {
             e.setTag("Enemy");
             b.setTag("Enemy");
         },
         {"b", "e"}},
        {"one more tagged between them", [&] { c.setTag("Enemy"); }, {"b", "c", "e"}},
        {"a tagged object created",
         [&] { (f = &world.createObject("f", &a))->setTag("Enemy"); },
         {"b", "c", "f", "e"}},
        {"a parent switched off", [&] { b.setActive(false); }, {"f", "e"}},
        {"switched on again, one moved to the root",
         [&] {
             b.setActive(true);
             f->setParent(nullptr);
         },
         {"b", "c", "e", "f"}},
        {"one destroyed",
         [&] {
             world.destroy(c);
             world.tick(0.1f);
         },
         {"b", "e", "f"}},
        {"one retagged", [&] { b.setTag("Friend"); }, {"e", "f"}},
    };
    for (const Step& step : steps) {
        step.apply();
        EXPECT_THAT(namesOf(world.findAllWithTag("Enemy")), ::testing::ElementsAreArray(step.active))
            << step.change;
        GameObject* first = world.findWithTag("Enemy");
        EXPECT_EQ(first ? first->name() : "none", step.active.front()) << step.change;
    }
    EXPECT_EQ(world.findWithTag("Friend"), &b);
    EXPECT_EQ(world.findWithTag("Nobody"), nullptr);
    b.setActive(false);
    EXPECT_THAT(namesOf(world.objectsWithTag("Friend")), ::testing::ElementsAre("b"))
        << "inactive ones included";
    EXPECT_EQ(world.findWithTag("Friend"), nullptr);
}

TEST_F(WorldSearchTest, UnloadingEmptiesTheTagIndexButKeepsWhatSurvivesLoads) {
    a.setTag("Enemy");
    e.setTag("Enemy");
    ASSERT_EQ(world.findAllWithTag("Enemy").size(), 2u);
    world.markSurvivesLoads(e);
    world.unloadScene();
    EXPECT_THAT(namesOf(world.findAllWithTag("Enemy")), ::testing::ElementsAre("e"));
}

} // namespace
