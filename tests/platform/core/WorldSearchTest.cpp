/*
 * Exercises how a world finds its objects, by a full walk and by tag, and the order in which both
 * report them. The fixture builds one small tree; the tests walk or change it and compare the
 * names that come back with expected lists. Scene order here means a parent before its children
 * and siblings in their order under the parent. The last test has no fixed lists: it takes the
 * walk as the reference for the tag index, so it means something only while the walk tests hold.
 */
#include "platform/core/Prefab.h"
#include "platform/core/World.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Roots "a" (children "b" with "c", then "d") and "e".
class WorldSearchTest : public ::testing::Test {
protected:
    World world;
    // Members are initialised in the order they are declared, so the world must stay first and
    // each parent must stand above its children.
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
    // Three walks are under way at once here: this one, the one inside it and the one made by
    // names(). Each must keep its own place.
    world.forEachObject([&](GameObject& o) {
        outer.push_back(o.name());
        world.forEachObject([&](GameObject&) {
            EXPECT_THAT(names(), ::testing::ElementsAre("a", "b", "c", "d", "e"));
            ++innerVisits;
        });
    });
    EXPECT_THAT(outer, ::testing::ElementsAre("a", "b", "c", "d", "e"));
    // Five outer visits times five inner ones.
    EXPECT_EQ(innerVisits, 25u);
}

TEST_F(WorldSearchTest, AWalkAfterOneThatThrewStartsAfresh) {
    // "b" is the second object visited, so the walk is abandoned with "c", "d" and "e" still to
    // come. The next walk must begin at "a" again and not go on with those leftovers.
    EXPECT_THROW(world.forEachObject([](GameObject& o) {
        if (o.name() == "b") throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_THAT(names(), ::testing::ElementsAre("a", "b", "c", "d", "e"));
}

TEST_F(WorldSearchTest, TagSearchesFollowEveryChangeToTheSceneInSceneOrder) {
    // Set by the step that creates "f" and used by the later one that moves it, so the steps
    // depend on running in their listed order.
    GameObject* f = nullptr;
    struct Step {
        const char* change;
        std::function<void()> apply;
        std::vector<std::string> active; // findAllWithTag("Enemy")
    };
    // The changes add up on one scene: each expected list is the result of all the steps so far,
    // not of that step alone.
    const Step steps[] = {
        {"two objects tagged",
         [&] {
             // Tagged in the reverse of scene order, so a search that listed objects by the time
             // of tagging would give "e" before "b".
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
             // As a new root "f" comes after "e", though it was listed before "e" while it was a
             // child of "a".
             f->setParent(nullptr);
         },
         {"b", "c", "e", "f"}},
        {"one destroyed",
         [&] {
             world.destroy(c);
             // The tick gives the destruction a frame to take effect before the searches run.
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
        // front() needs a list with at least one name, so a step that leaves no active "Enemy"
        // could not be added to this table as it is.
        EXPECT_EQ(first ? first->name() : "none", step.active.front()) << step.change;
    }
    EXPECT_EQ(world.findWithTag("Friend"), &b);
    EXPECT_EQ(world.findWithTag("Nobody"), nullptr);
    b.setActive(false);
    // objectsWithTag lists "b" although it is switched off, while findWithTag below passes over
    // it.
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

// The tag index is kept in step with the scene rather than remade after each change: after every one
// of a long run of random changes (objects made at the root or under any other, copies of whole
// subtrees, objects destroyed, moved under others, retagged) it lists each tag's objects as a walk
// of the scene finds them, in the same order.
TEST_F(WorldSearchTest, TheTagIndexAgreesWithAWalkOfTheSceneAfterEveryChange) {
    const char* tags[] = {"Untagged", "Enemy", "Friend"};
    // A fixed seed makes the run repeatable with the same standard library, so the change number
    // in a failure message can be reached again.
    std::mt19937 random(3);
    // The references test false once their object is gone, which lets any() skip it. For a copied
    // subtree only its root is added, so the objects below that root are never drawn as targets
    // themselves.
    std::vector<Ref<GameObject>> made = {a, b, c, d, e};
    const auto any = [&]() -> GameObject* {
        std::vector<GameObject*> alive;
        for (const Ref<GameObject>& o : made)
            if (o && !o->isDestroyPending()) alive.push_back(o.get());
        if (alive.empty()) return nullptr;
        return alive[std::uniform_int_distribution<size_t>(0, alive.size() - 1)(random)];
    };
    for (int change = 0; change < 400; ++change) {
        GameObject* target = any();
        const int kind = std::uniform_int_distribution<int>(0, 5)(random);
        const char* tag = tags[std::uniform_int_distribution<int>(0, 2)(random)];
        // When nothing is left alive, any() gives null and a new root is made whatever kind was
        // drawn, so the later branches can rely on a target.
        if (kind == 0 || !target) {
            made.push_back(world.createObject("root" + std::to_string(change)));
            made.back()->setTag(tag);
        } else if (kind == 1) {
            made.push_back(world.createObject("child" + std::to_string(change), target));
            made.back()->setTag(tag);
        } else if (kind == 2) {
            // The place is drawn separately, so a copy may land under the very object it was taken
            // from.
            made.push_back(Prefab::fromObject(*target).instantiate(any()));
        } else if (kind == 3) {
            world.destroy(*target);
            world.tick(0.01f);
        } else if (kind == 4) {
            GameObject* parent = any();
            // An object cannot be its own parent, so drawing the target itself moves it to the
            // root.
            target->setParent(parent == target ? nullptr : parent);
        } else {
            target->setTag(tag);
        }
        for (const char* t : tags) {
            std::vector<std::string> walked;
            world.forEachObject([&](GameObject& o) {
                if (o.tag() == t) walked.push_back(o.name());
            });
            // Stops at the first disagreement, since every later change would build on a state
            // already known to differ.
            ASSERT_THAT(namesOf(world.objectsWithTag(t)), ::testing::ElementsAreArray(walked))
                << "change " << change << " (kind " << kind << "), tag " << t;
        }
    }
}

} // namespace
