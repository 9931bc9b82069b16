/*
 * Loads scenes from JSON written to a temporary directory and checks what arrives in the world:
 * bound fields and references, included files, template copies, and changes of scene at once, at
 * the end of a frame or spread over frames. Refused files must leave a precise message. Scenes can
 * be loaded by path, or by name or index through scenes/build.json, whose order gives the indices.
 * Recorders write their hooks to a shared log, which lets the tests check order as well as
 * results.
 */
#include "platform/scene/SceneError.h"
#include "platform/scene/SceneManager.h"
#include "support/Recorder.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;

namespace {

class SceneFileTest : public ::testing::Test {
protected:
    // The log outlives a test, so it is cleared before any object can write to it.
    void SetUp() override {
        hookLog().clear();
        world.scenes().setDataRoot(dir.path());
    }
    // Finds a Recorder by its label, since several objects carry one. Throwing when there is none
    // gives a readable failure instead of a null dereference.
    Recorder& recorder(const std::string& label) {
        for (Recorder* r : world.findObjectsOfType<Recorder>())
            if (r->label == label) return *r;
        throw std::runtime_error("no recorder " + label);
    }
    TempDir dir;
    World world;
};

// Object A refers to #2 before that object appears in the file, so references can only be bound
// once the objects exist. "#2" gives the object itself and "#2:Recorder" its component.
TEST_F(SceneFileTest, FieldsAndReferencesAreBoundByName) {
    loadSceneText(world, R"({"objects": [
      {"id": 1, "name": "A", "tag": "Enemy", "layer": 3, "position": [1, 2, 3], "rotation": [0, 90, 0],
       "components": [{"type": "Recorder", "label": "a", "other": "#2", "partner": "#2:Recorder"}]},
      {"id": 2, "name": "B", "components": [{"type": "Recorder", "label": "b", "other": null}]}
    ]})",
                  dir);
    Recorder& a = recorder("a");
    EXPECT_EQ(a.other.get(), world.find("B"));
    EXPECT_EQ(a.partner.get(), &recorder("b"));
    EXPECT_EQ(a.gameObject().tag(), "Enemy");
    EXPECT_EQ(a.gameObject().layer(), 3);
    EXPECT_FLOAT_EQ(a.transform().position().z, 3.f);
    EXPECT_NEAR(a.transform().eulerAngles().y, 90.f, 1e-3f);
    EXPECT_EQ(world.findWithTag("Enemy"), &a.gameObject());
}

TEST_F(SceneFileTest, BadFilesAreRefusedWithFilePointerAndReasonAndLeaveTheSceneAlone) {
    struct Case {
        const char* json;
        const char* expected; // the part of the message after the file name
    };
    // The misspelled keys are deliberate: an unknown name is refused, not ignored. A repeated id
    // is reported at its second use. Faults of the whole file, such as broken syntax or an array
    // at the root, carry no pointer; in the unclosed array the brace is the 14th character.
    const Case cases[] = {
        {R"({"objects": [{"id": 1, "components": [{"type": "Recorder", "other": "#99"}]}]})",
         "at /objects/0/components/0/other: dangling reference #99: no object with id 99"},
        {R"({"objects": [{"components": [{"type": "Nope"}]}]})",
         "at /objects/0/components/0/type: unknown component type \"Nope\""},
        {R"({"objects": [{"components": [{"type": "Recorder", "lable": "x"}]}]})",
         "at /objects/0/components/0/lable: unknown field \"lable\" of Recorder"},
        {R"({"objects": [{"components": [{"type": "Recorder", "label": 5}]}]})",
         "at /objects/0/components/0/label: expected a string, got number"},
        {R"({"objects": [{"children": [{"position": [1, "x", 3]}]}]})",
         "at /objects/0/children/0/position/1: expected a number, got string"},
        {R"({"objects": [{"id": 1}, {"id": 1}]})", "at /objects/1/id: id 1 is used twice"},
        {R"({"objects": [{"id": 1, "components": [{"type": "Recorder", "partner": "#1:Recorder"}]},
                         {"id": 2, "components": [{"type": "Recorder", "partner": "#2:Nope"}]}]})",
         "at /objects/1/components/0/partner: unknown component type \"Nope\" in #2:Nope"},
        {R"({"objects": [{"id": 1}, {"components": [{"type": "Recorder", "partner": "#1"}]}]})",
         "at /objects/1/components/0/partner: object #1 (\"GameObject\") has no Recorder"},
        {R"({"objects": [{"nmae": "x"}]})", "at /objects/0/nmae: unknown object property \"nmae\""},
        {R"({"objects": [})", "parse error at line 1, column 14"},
        {R"([1, 2])", "a scene file holds an object with \"objects\""},
    };
    loadSceneText(world, R"({"objects": [{"name": "Kept"}]})", dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto file = dir.write("bad.json", c.json);
        try {
            world.scenes().loadFileNow(file);
            ADD_FAILURE() << "accepted";
        } catch (const SceneError& e) {
            // The error also carries the path on its own, so callers need not cut it out of the
            // message.
            EXPECT_EQ(e.file, file.string());
            EXPECT_THAT(std::string(e.what()), ::testing::StartsWith(file.string() + ": " + c.expected));
        }
        EXPECT_NE(world.find("Kept"), nullptr);
    }
}

// Include names have no extension and are resolved from the folder of the file that holds them:
// "deeper/child" inside parts/level.json means parts/deeper/child.json. The included objects take
// the place of the entry, which gives the path Root/Inner/Child.
TEST_F(SceneFileTest, IncludedFilesShareTheIdsOfTheSceneBothWays) {
    dir.write("parts/level.json", R"({"objects": [
      {"id": 10, "name": "Inner", "components": [{"type": "Recorder", "label": "inner", "other": "#1"}],
       "children": [{"include": "deeper/child"}]}]})");
    dir.write("parts/deeper/child.json", R"({"objects": [{"id": 11, "name": "Child"}]})");
    const auto scene = dir.write("scene.json", R"({"objects": [
      {"id": 1, "name": "Outer", "components": [{"type": "Recorder", "label": "outer", "other": "#11"}]},
      {"name": "Root", "children": [{"include": "parts/level"}]}]})");
    world.scenes().loadFileNow(scene);
    // Outer reaches an id two files down and Inner one in the file above, so ids are resolved only
    // when all the files have been read.
    EXPECT_EQ(recorder("outer").other.get(), world.find("Root/Inner/Child"));
    EXPECT_EQ(recorder("inner").other.get(), world.find("Outer"));
}

TEST_F(SceneFileTest, BadIncludesAreRefusedNamingTheFileThatHoldsTheFault) {
    struct Case {
        const char* scene;
        const char* file; // the file the message names, relative to the data root
        const char* expected;
    };
    dir.write("loop.json", R"({"objects": [{"include": "loop"}]})");
    dir.write("broken.json", R"({"objects": [{"id": 1, "nmae": "x"}]})");
    dir.write("clash.json", R"({"objects": [{"id": 1}]})");
    // A bad include name is the fault of the file that writes it, while a bad key or a repeated id
    // is blamed on the included file. The scene uses id 1 before it includes clash.json, so the
    // second use lies in clash.json. Names that climb out of the folder or start at the root are
    // refused for their form, before any file is opened.
    const Case cases[] = {
        {R"({"objects": [{"include": "../outside"}]})", "scene.json",
         "at /objects/0/include: expected a file name"},
        {R"({"objects": [{"include": "/etc/passwd"}]})", "scene.json",
         "at /objects/0/include: expected a file name"},
        {R"({"objects": [{"include": "loop"}]})", "loop.json",
         "at /objects/0/include: \"loop\" includes itself"},
        {R"({"objects": [{"include": "broken"}]})", "broken.json",
         "at /objects/0/nmae: unknown object property"},
        {R"({"objects": [{"id": 1}, {"include": "clash"}]})", "clash.json",
         "at /objects/0/id: id 1 is used twice"},
        {R"({"objects": [{"include": "missing"}]})", "missing.json", "cannot be opened"},
        {R"({"objects": [{"include": "clash", "name": "x"}]})", "scene.json",
         "at /objects/0: an include entry holds only \"include\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        const auto file = dir.write("scene.json", c.scene);
        try {
            world.scenes().loadFileNow(file);
            ADD_FAILURE() << "accepted";
        } catch (const SceneError& e) {
            EXPECT_THAT(std::string(e.what()),
                        ::testing::StartsWith((dir.path() / c.file).string() + ": " + c.expected));
        }
    }
}

TEST_F(SceneFileTest, TemplateCopiesRemapReferencesInsideTheCopyAndKeepOthers) {
    // The ids 1 and 2 belong to the template alone: the scene below uses id 1 for Holder, and the
    // two do not clash.
    dir.write("templates/Pair.json", R"({"object": {"id": 1, "name": "Pair", "components": [
        {"type": "Recorder", "label": "outer", "other": "#2", "partner": "#2:Recorder"}],
        "children": [{"id": 2, "name": "Inner", "components": [{"type": "Recorder", "label": "inner"}]}]}})");
    loadSceneText(world, R"({"objects": [{"id": 1, "name": "Holder"}]})", dir);
    GameObject& holder = *world.find("Holder");
    const Prefab prefab = Prefab::fromTemplate(world.scenes().templates().get("Pair"));
    GameObject& copy = prefab.instantiate(&holder);
    EXPECT_EQ(copy.parent(), &holder);
    Recorder* outer = copy.getComponent<Recorder>();
    ASSERT_NE(outer, nullptr);
    // Both references have to point into this copy, at its own child and that child's Recorder.
    EXPECT_EQ(outer->other.get(), &copy.child(0));
    EXPECT_EQ(outer->partner.get(), copy.child(0).getComponent<Recorder>());
    // Hooks ran at once for the copy.
    EXPECT_THAT(hookLog(),
                ::testing::ElementsAre("create:outer", "enable:outer", "create:inner", "enable:inner"));

    // Copying a scene object: inner references follow the copy, outer ones stay.
    outer->label = "changed";
    // Holder lies outside the copied tree, while partner still points at a child inside it. The
    // second copy must therefore share Holder but get a partner of its own. The new label shows
    // that the live object is copied, not the template.
    outer->other = Ref<GameObject>(holder);
    GameObject& second = Prefab::fromObject(copy).instantiate(nullptr);
    Recorder* secondOuter = second.getComponent<Recorder>();
    EXPECT_EQ(secondOuter->label, "changed");
    EXPECT_EQ(secondOuter->other.get(), &holder);
    EXPECT_EQ(secondOuter->partner.get(), second.child(0).getComponent<Recorder>());
    EXPECT_NE(secondOuter->partner.get(), outer->partner.get());
}

TEST_F(SceneFileTest, ObjectsMarkedToSurviveAreKeptAcrossLoadsAndNoHooksRunOnUnload) {
    dir.write("scenes/build.json", R"({"scenes": [{"name": "One", "file": "one.json"},
                                                   {"name": "Two", "file": "two.json"}]})");
    dir.write("scenes/one.json",
              R"({"objects": [{"name": "Keeper", "components": [{"type": "Recorder", "label": "k"}]},
                              {"name": "Gone", "components": [{"type": "Recorder", "label": "g"}]}]})");
    dir.write("scenes/two.json", R"({"objects": [{"name": "New"}]})");
    world.scenes().loadNow("One");
    // The mark is set on an object already in the world. One frame then runs before the log is
    // cleared, so the hooks of its start do not reach the final check.
    world.markSurvivesLoads(*world.find("Keeper"));
    world.tick(0.1f);
    hookLog().clear();
    // The request is only noted here. The next tick runs the updates of the old scene first and
    // swaps scenes afterwards, so Gone gets one last update.
    world.scenes().loadScene(1);
    EXPECT_NE(world.find("Gone"), nullptr) << "the load waits for the end of the frame";
    world.tick(0.1f);
    EXPECT_EQ(world.find("Gone"), nullptr);
    EXPECT_NE(world.find("Keeper"), nullptr);
    EXPECT_NE(world.find("New"), nullptr);
    EXPECT_EQ(world.scenes().activeSceneName(), "Two");
    EXPECT_EQ(world.scenes().activeSceneIndex(), 1);
    // ElementsAre allows no further entries, so a disable or destroy hook run during the unload
    // would fail here.
    EXPECT_THAT(without(hookLog(), {"late", "physics"}), ::testing::ElementsAre("update:k", "update:g"));
}

TEST_F(SceneFileTest, AsyncLoadProceedsInStepsAndHoldsAtNinetyPercentUntilReleased) {
    // 200 objects are enough work to spread over several frames; with a handful the load could
    // finish before the middle range of progress is ever seen.
    std::string objects;
    for (int i = 0; i < 200; ++i)
        objects += std::string(i ? "," : "") + R"({"name": "o)" + std::to_string(i) + "\"}";
    dir.write("scenes/build.json", R"({"scenes": [{"name": "Menu", "file": "menu.json"},
                                                   {"name": "Big", "file": "big.json"}]})");
    dir.write("scenes/menu.json", R"({"objects": [{"name": "Menu"}]})");
    dir.write("scenes/big.json", R"({"objects": [)" + objects + "]}");
    world.scenes().loadNow(0);
    auto load = world.scenes().loadSceneAsync(1);
    // Has to be set before the first tick, or the new scene could become active as soon as it is
    // ready.
    load->allowSceneActivation = false;
    std::vector<float> progress;
    for (int frame = 0; frame < 40; ++frame) {
        world.tick(1.f / 30.f);
        progress.push_back(load->progress());
    }
    // Progress may stand still but never fall. At least four frames must lie strictly between 0.1
    // and 0.85, which a load done in one jump could not show.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(std::count_if(progress.begin(), progress.end(), [](float p) { return p > 0.1f && p < 0.85f; }),
              3)
        << "the load is spread over several frames";
    // After 40 frames the load is waiting at 0.9 and is not done; only activation is left.
    EXPECT_FLOAT_EQ(progress.back(), 0.9f);
    EXPECT_FALSE(load->isDone());
    EXPECT_NE(world.find("Menu"), nullptr);
    EXPECT_EQ(world.find("o1"), nullptr) << "nothing of the new scene shows before activation";
    load->allowSceneActivation = true;
    // One tick after the release is enough to activate. Finding o199, the last object in the file,
    // shows that the list arrived to its end.
    world.tick(1.f / 30.f);
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(world.find("Menu"), nullptr);
    EXPECT_NE(world.find("o199"), nullptr);
    EXPECT_EQ(world.scenes().activeSceneName(), "Big");
}

TEST_F(SceneFileTest, UnknownScenesAreLoggedNotLoaded) {
    dir.write("scenes/build.json", R"({"scenes": [{"name": "Only", "file": "only.json"}]})");
    dir.write("scenes/only.json", R"({"objects": [{"name": "Here"}]})");
    world.scenes().loadNow(0);
    LogCapture log;
    // An unknown name and an index past the end are logged, not thrown. Each request gets a tick
    // of its own because loads wait for the end of the frame, and the messages are then compared
    // in that order.
    world.scenes().loadScene("Elsewhere");
    world.tick(0.1f);
    world.scenes().loadScene(7);
    world.tick(0.1f);
    EXPECT_THAT(log.errors(), ::testing::ElementsAre("scene \"Elsewhere\" is not in the build list",
                                                     "scene 7 is not in the build list"));
    EXPECT_NE(world.find("Here"), nullptr);
}

} // namespace
