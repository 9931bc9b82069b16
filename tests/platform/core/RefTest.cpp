/*
 * Checks that a handle to a destroyed object reads as none and throws when used, and that such a
 * throw inside a hook costs one error line, not the frame. An id pairs a slot index with a
 * generation; the first test frees a slot and creates objects until one lands in it, so that only
 * the generation tells old from new.
 */
#include "support/Recorder.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;

namespace {

TEST(RefTest, AHandleToADestroyedObjectReadsNoneEvenAfterItsSlotIsReused) {
    World world;
    GameObject& first = world.createObject("first");
    Ref<GameObject> handle(first);
    Ref<Recorder> component(first.addComponent<Recorder>());
    const ObjectId oldId = handle.id();
    world.destroy(first);
    world.tick(0.01f);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(component);
    // The freed slot goes to one of the next objects, with a new generation.
    GameObject* reuser = nullptr;
    // Which of the next objects takes the slot is left open, so up to eight are tried.
    for (int i = 0; i < 8 && !reuser; ++i) {
        GameObject& next = world.createObject("next");
        if (next.objectId().index == oldId.index) reuser = &next;
    }
    ASSERT_NE(reuser, nullptr) << "the freed slot was not reused";
    EXPECT_NE(reuser->objectId().generation, oldId.generation);
    EXPECT_EQ(ObjectTable::find(oldId), nullptr);
    EXPECT_FALSE(handle);
    EXPECT_THROW(handle->name(), MissingReferenceError);
    EXPECT_EQ(Ref<GameObject>(*reuser)->name(), "next");
}

// Uses a reference the scene never set, and goes on with the rest of its update.
class CarelessUser : public Behaviour {
public:
    Ref<GameObject> target;
    int updates = 0;
    void onUpdate() override {
        // Counted before the next line throws, so three frames give 3 although no update reaches
        // its end.
        ++updates;
        target->setActive(false);
    }
    static void reflect(ClassBuilder<CarelessUser>&) {}
};

TEST(RefTest, UsingANoneHandleInAHookLogsOneErrorLineAndTheGameGoesOn) {
    World world;
    LogCapture log;
    hookLog().clear();
    auto& careless = world.createObject("careless").addComponent<CarelessUser>();
    auto& other = world.createObject("other").addComponent<Recorder>();
    runFrames(world, 3);
    EXPECT_EQ(careless.updates, 3);
    EXPECT_EQ(std::count(hookLog().begin(), hookLog().end(), "update:"), 3)
        << "later behaviours still update";
    ASSERT_EQ(log.errors().size(), 3u);
    EXPECT_EQ(log.errors()[0], "CarelessUser.onUpdate on \"careless\": missing reference to a GameObject");
    (void)other;
}

} // namespace
ENGINE_REGISTER(CarelessUser)
