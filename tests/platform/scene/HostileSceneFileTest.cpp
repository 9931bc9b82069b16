// Scene, template and data files made to break the loader: nesting, sizes, numbers, types, copies
// that contain themselves, and files that are not regular files. Each is refused with the file, the
// JSON pointer and the reason, and the scene in play stays as it was.
#include "platform/adnet/AdSettings.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/physics/LayerMask.h"
#include "platform/scene/AsyncLoad.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneError.h"
#include "platform/scene/SceneManager.h"
#include "support/Recorder.h"
#include "support/SceneFixture.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace engine;
using namespace testing_support;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Copies its prefab when it starts; has an integer field for range checks.
class Copier : public Behaviour {
public:
    Prefab copyOnStart;
    int count = 0;
    LayerMask mask;
    std::function<void()> onUpdateAction;
    void onStart() override {
        if (copyOnStart) copyOnStart.instantiate();
    }
    void onUpdate() override {
        if (onUpdateAction) onUpdateAction();
    }
    static void reflect(ClassBuilder<Copier>& c) {
        c.field("copyOnStart", &Copier::copyOnStart);
        c.field("count", &Copier::count);
        c.field("mask", &Copier::mask);
    }
};

} // namespace

ENGINE_REGISTER(Copier)

namespace {

// {"objects": [{"children": [{"children": [ ... ]}]}]} with `depth` objects in one chain.
std::string chainOfObjects(size_t depth) {
    // Each object costs two levels of nesting, its own braces and its children array, on top of
    // two for the root object and its "objects" array. A chain of 63 is 2 + 2 * 63 = 128 levels
    // deep and one of 64 is 130, so the tests find the limit of 128 between the two.
    std::string text;
    for (size_t i = 0; i < depth; ++i)
        text += R"({"name": "n", "children": [)";
    text += "]";
    // The innermost children array is closed above and the outermost object in the return below,
    // so this runs depth - 1 times. A depth of 2 ends in ]}]}]} and a depth of 0 would give
    // unbalanced text.
    for (size_t i = 1; i < depth; ++i)
        text += "}]";
    return R"({"objects": [)" + text + "}]}";
}

// Tests hand bad text to refusalOf, or a path to refusal, and compare the error's text. An
// accepted file takes the place of the scene holding "Kept", so a test puts its accepted case
// last: a refusal after it would fail the check for "Kept".
class HostileSceneFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        hookLog().clear();
        world.scenes().setDataRoot(dir.path());
        loadSceneText(world, R"({"objects": [{"name": "Kept"}]})", dir);
    }
    // Loads `file` and returns the error's text after "FILE: ", or "accepted".
    std::string refusal(const std::filesystem::path& file) {
        try {
            world.scenes().loadFileNow(file);
        } catch (const SceneError& e) {
            EXPECT_NE(world.find("Kept"), nullptr) << "the scene in play was replaced";
            return e.what();
        }
        return "accepted";
    }
    std::string refusalOf(const std::string& text) {
        const auto file = dir.write("bad.json", text);
        const std::string what = refusal(file);
        // The prefix is cut off just when the error names bad.json itself. An error from an
        // included file keeps its full path, which lets a test check that the right file is
        // blamed. The 2 stands for the colon and the space.
        return what.starts_with(file.string() + ": ") ? what.substr(file.string().size() + 2) : what;
    }
    TempDir dir;
    World world;
};

TEST_F(HostileSceneFileTest, DeepNestingIsRefusedAtTheDepthLimitWithThePointer) {
    // 10,000 objects deep once overflowed the stack; arrays nested deeper than any scene also stop early.
    EXPECT_THAT(refusalOf(chainOfObjects(10'000)), HasSubstr("nested deeper than 128"));
    EXPECT_THAT(refusalOf(std::string(200'000, '[') + std::string(200'000, ']')),
                StartsWith("at /0/0/0/0/0/0/0/0/0/0/0/0/0/0/0"));
    // The 300 arrays are not all closed again, so the refusal must come while the text is still
    // being read, before the unbalanced tail could raise a parse error. Five levels lie around the
    // label, which leaves 123 for its arrays.
    EXPECT_THAT(
        refusalOf(R"({"objects": [{"components": [{"type": "Recorder", "label": )" + std::string(300, '[') +
                  "]}]}]}"),
        AllOf(StartsWith("at /objects/0/components/0/label/0/0/"), HasSubstr("nested deeper than 128")));
    EXPECT_THAT(refusalOf(chainOfObjects(64)), HasSubstr("nested deeper than 128"));
    // The deepest chain one file can hold is still a scene.
    EXPECT_EQ(refusalOf(chainOfObjects(63)), "accepted");
}

// Each file has 2 + 2 * 40 = 82 levels of JSON, under the 128 allowed. Joined they make a chain of
// 80 objects, and the limit of 64 is passed inside inner.json, so the error names that file.
TEST_F(HostileSceneFileTest, LimitsCountIncludedFilesToo) {
    // Two files of 40 objects each, one inside the other: each is fine, the scene is not.
    std::string inner = chainOfObjects(40);
    dir.write("inner.json", inner);
    std::string outer = chainOfObjects(40);
    // Just the innermost object has an empty children array, so find lands on the end of the
    // chain. The 14 is the length of that text; if chainOfObjects spaced it differently, find
    // would return npos and replace would throw.
    outer.replace(outer.find("\"children\": []"), 14, R"("children": [{"include": "inner"}])");
    dir.write("outer.json", outer);
    EXPECT_THAT(
        refusalOf(R"({"objects": [{"include": "outer"}]})"),
        AllOf(StartsWith((dir.path() / "inner.json").string()), HasSubstr("objects nested deeper than 64")));
    // A number that overflows in an included file names that file and the pointer in it.
    dir.write("far.json", R"({"objects": [{"position": [0, 1e400, 0]}]})");
    EXPECT_EQ(refusalOf(R"({"objects": [{"include": "far"}]})"),
              (dir.path() / "far.json").string() + ": at /objects/0/position/1: number out of range: 1e400");
    // One small file included many times still counts every inclusion.
    dir.write("one.json", R"({"objects": [{"name": "x"}]})");
    std::string many = R"({"objects": [)";
    for (int i = 0; i < 300; ++i)
        many += std::string(i ? "," : "") + R"({"include": "one"})";
    EXPECT_THAT(refusalOf(many + "]}"), HasSubstr("more than 256 included files"));
}

TEST_F(HostileSceneFileTest, NumbersAndTypesAreCheckedWhereTheyAreRead) {
    // Several of these numbers would look harmless after a narrowing cast, so the range must be
    // checked first. 4294967304 is 2^32 + 8 and would turn into layer 8, 4294967296 into a count
    // of 0, and 18446744073709551615 into -1 as a signed 64-bit id. 1e39 is fine as a double but
    // above the largest float, about 3.4e38; 1e400 is too large even for a double.
    const struct {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"({"objects": [{"position": [1e400, 0, 0]}]})",
         "at /objects/0/position/0: number out of range: 1e400"},
        {R"({"objects": [{"position": [0, 0, 1e39]}]})",
         "at /objects/0/position/2: expected a number within the range of a float"},
        {R"({"name": 5, "objects": []})", "at /name: expected a string, got number"},
        {R"({"objects": [{"layer": 4294967304}]})", "at /objects/0/layer: expected a layer number 0 to 31"},
        {R"({"objects": [{"layer": -1}]})", "at /objects/0/layer: expected a layer number 0 to 31"},
        {R"({"objects": [{"layer": 3.0}]})", "at /objects/0/layer: expected a layer number 0 to 31"},
        {R"({"objects": [{"id": 18446744073709551615}]})", "at /objects/0/id: expected an id"},
        {R"({"objects": [{"id": 1.5}]})", "at /objects/0/id: expected an id"},
        {R"({"objects": [{"components": [{"type": "Copier", "count": 4294967296}]}]})",
         "at /objects/0/components/0/count: expected an integer from -2147483648 to 2147483647"},
        {R"({"objects": [{"components": [{"type": "Copier", "count": -2147483649}]}]})",
         "at /objects/0/components/0/count: expected an integer from"},
        {R"({"objects": [{"components": [{"type": "Copier", "mask": 4294967304}]}]})",
         "at /objects/0/components/0/mask: expected a layer mask of 32 bits"},
        {R"({"objects": [{"components": [{"type": "Copier", "mask": [1, 4294967304]}]}]})",
         "at /objects/0/components/0/mask/1: expected a layer name or a layer number 0 to 31"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_THAT(refusalOf(c.json), StartsWith(c.expected));
    }
    EXPECT_EQ(refusalOf(R"({"objects": [{"id": 9223372036854775807, "layer": 31,
                          "components": [{"type": "Copier", "count": -2147483648, "mask": -1}]}]})"),
              "accepted");
}

TEST_F(HostileSceneFileTest, InterfaceActionsAreCheckedAtLoad) {
    const auto scene = [](const std::string& action) {
        return R"({"objects": [{"id": 1, "components": [{"type": "Recorder"}]},
                               {"components": [{"type": "Button", "onClick": [)" +
               action + "]}]}]}";
    };
    // The argument is checked against the method's signature at load, before the button is
    // pressed. 3000000000 is written as a whole number, so it must fit a signed 32-bit integer,
    // which ends at 2147483647, even though Hit takes a float.
    const struct {
        const char* action;
        const char* expected;
    } cases[] = {
        {R"({"target": "#1:Recorder", "method": "Hit", "arg": "hard"})",
         "at /objects/1/components/0/onClick/0/arg: Hit needs a float argument, got string"},
        {R"({"target": "#1:Recorder", "method": "Hit", "arg": true})",
         "Hit needs a float argument, got bool"},
        {R"({"target": "#1:Recorder", "method": "Ping", "arg": 1})",
         "/onClick/0/arg: Ping takes no argument"},
        {R"({"target": "#1:Recorder", "method": "Ping", "args": 1})",
         "/onClick/0/args: unknown action property \"args\""},
        {R"({"target": "#1:Recorder", "method": "Hit", "arg": 1e39})",
         "/onClick/0/arg: expected a number within"},
        {R"({"target": "#1:Recorder", "method": "Hit", "arg": 3000000000})",
         "/onClick/0/arg: expected a whole number that fits 32 bits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        EXPECT_THAT(refusalOf(scene(c.action)), HasSubstr(c.expected));
    }
    // A whole number is a fine float.
    EXPECT_EQ(refusalOf(scene(R"({"target": "#1:Recorder", "method": "Hit", "arg": 2})")), "accepted");
}

TEST_F(HostileSceneFileTest, CopiesThatContainThemselvesAreRefusedAtLoad) {
    dir.write("templates/Loop.json",
              R"({"object": {"components": [{"type": "Copier", "copyOnStart": "template:Loop"}]}})");
    dir.write(
        "templates/Ping.json",
        R"({"object": {"children": [{"components": [{"type": "Copier", "copyOnStart": "template:Pong"}]}]}})");
    dir.write("templates/Pong.json",
              R"({"object": {"components": [{"type": "Copier", "copyOnStart": "template:Ping"}]}})");
    dir.write("templates/Ghost.json", R"({"object": {"components": [{"type": "NoSuchClass"}]}})");
    // The error names the file in which the circle closes, not the one that was loaded. For Ping
    // the way goes from bad.json to Ping.json to Pong.json, where Ping is named again, so the
    // field in Pong.json is blamed.
    const struct {
        const char* json;
        const char* file; // the file the error names
        const char* expected;
    } cases[] = {
        {R"({"objects": [{"id": 1, "components": [{"type": "Copier", "copyOnStart": "#1"}]}]})", "bad.json",
         "at /objects/0/components/0/copyOnStart: the copy of #1 (\"GameObject\") would contain this field"},
        {R"({"objects": [{"id": 1, "children": [{"components": [{"type": "Copier", "copyOnStart": "#1"}]}]}]})",
         "bad.json", "at /objects/0/children/0/components/0/copyOnStart: the copy of #1"},
        {R"({"objects": [{"components": [{"type": "Copier", "copyOnStart": "template:Loop"}]}]})",
         "templates/Loop.json",
         "at /object/components/0/copyOnStart: template \"Loop\" contains a copy of itself"},
        {R"({"objects": [{"components": [{"type": "Copier", "copyOnStart": "template:Ping"}]}]})",
         "templates/Pong.json",
         "at /object/components/0/copyOnStart: template \"Ping\" contains a copy of itself"},
        {R"({"objects": [{"components": [{"type": "Copier", "copyOnStart": "template:Ghost"}]}]})",
         "templates/Ghost.json", "at /object/components/0/type: unknown component type \"NoSuchClass\""},
        {R"({"objects": [{"id": 5}, {"components": [{"type": "Copier", "copyOnStart": "#5:Nope"}]}]})",
         "bad.json", "at /objects/1/components/0/copyOnStart: unknown component type \"Nope\" in #5:Nope"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto file = dir.write("bad.json", c.json);
        EXPECT_THAT(refusal(file), StartsWith((dir.path() / c.file).string() + ": " + c.expected));
    }
    // A sibling copied on start is no loop, and a refused template may be named again once fixed.
    dir.write("templates/Ghost.json", R"({"object": {"name": "Ghost"}})");
    world.scenes().setDataRoot(dir.path());
    loadSceneText(world, R"({"objects": [{"id": 1, "name": "Source"},
        {"components": [{"type": "Copier", "copyOnStart": "#1"}]},
        {"components": [{"type": "Copier", "copyOnStart": "template:Ghost"}]}]})",
                  dir);
    // Neither Source nor Ghost has a Copier, so the count stays at 2 after copying. The scene text
    // has no object named "Ghost", so finding one shows that onStart ran and made the copy.
    runFrames(world, 2);
    EXPECT_EQ(world.findObjectsOfType<Copier>().size(), 2u);
    EXPECT_NE(world.find("Ghost"), nullptr);
}

TEST_F(HostileSceneFileTest, CopiesPerFrameAreCapped) {
    dir.write("templates/Dot.json", R"({"object": {"name": "Dot"}})");
    loadSceneText(world, R"({"objects": [{"components": [{"type": "Copier"}]}]})", dir);
    Copier& spawner = *world.findObjectsOfType<Copier>().front();
    const Prefab dot = Prefab::fromTemplate(world.scenes().templates().get("Dot"));
    size_t made = 0;
    // The counter is raised after the copy, so made can stop at 2000 out of 5000 tries just if
    // copy 2001 leaves instantiate with an exception. A refusal that merely returned would let
    // made reach 5000.
    spawner.onUpdateAction = [&] {
        for (int i = 0; i < 5000; ++i) {
            dot.instantiate();
            ++made;
        }
    };
    LogCapture log;
    runFrames(world, 1);
    EXPECT_EQ(made, 2000u);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_THAT(log.errors()[0], HasSubstr("more than 2000 copies in one frame; template:Dot is not copied"));
    // A single copy in the next frame succeeds and made goes to 2001, so the cap counts per frame,
    // and a behaviour whose update failed is still updated afterwards.
    spawner.onUpdateAction = [&] { dot.instantiate(), ++made; };
    runFrames(world, 1);
    EXPECT_EQ(made, 2001u);
}

TEST_F(HostileSceneFileTest, OnlyRegularFilesAreRead) {
    const auto fifo = dir.path() / "pipe.json";
    // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody
    // does here. The test can finish just if the loader learns the kind of file without such a
    // blocking open.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO without a writer once blocked for ever; /dev/zero read until memory ran out.
    EXPECT_EQ(refusal(fifo), fifo.string() + ": is not a regular file");
    EXPECT_EQ(refusal("/dev/zero"), "/dev/zero: is not a regular file");
    EXPECT_EQ(refusal(dir.path()), dir.path().string() + ": is a directory, not a file");
    // One byte over the limit of 16 * 1024 * 1024. The file holds nothing but spaces, so reading
    // it as JSON would give a parse error; the size has to be judged first.
    const auto big = dir.write("big.json", std::string(JsonLimits::maxFileBytes + 1, ' '));
    EXPECT_THAT(refusal(big), HasSubstr("is larger than 16777216 bytes"));

    // The same reader serves included files, templates and ad settings.
    dir.write("via.json", R"({"objects": [{"include": "pipe"}]})");
    EXPECT_EQ(refusal(dir.path() / "via.json"), fifo.string() + ": is not a regular file");
    LogCapture log;
    // Ad settings are read without throwing: the refused file gives the default values and a
    // warning. The capture starts after the scene loads above, so it holds this warning alone.
    const AdSettings ads = AdSettings::read(fifo);
    EXPECT_EQ(ads.networkA.interstitial.fills, AdSettings().networkA.interstitial.fills);
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_THAT(log.warnings()[0], StartsWith(fifo.string() + ": is not a regular file"));
}

TEST_F(HostileSceneFileTest, ABadSceneBehindTheLoadingScreenEndsTheLoadNotTheGame) {
    dir.write("scenes/build.json", R"({"scenes": [{"name": "Menu", "file": "menu.json"},
                                                  {"name": "Broken", "file": "broken.json"}]})");
    // This "Kept" belongs to the menu and not to the scene from SetUp, so finding it at the end
    // shows that the menu is still in play.
    dir.write("scenes/menu.json", R"({"objects": [{"name": "Kept"}]})");
    const auto broken = dir.write("scenes/broken.json", R"({"objects": [{"position": [1e400, 0, 0]}]})");
    world.scenes().setDataRoot(dir.path());
    world.scenes().loadNow(0);
    LogCapture log;
    // Index 1 is "Broken" in the build list above. A failed load still counts as done, so code
    // waiting on isDone comes to an end and must look at error to tell failure from success.
    const auto load = world.scenes().loadSceneAsync(1);
    runFrames(world, 5);
    EXPECT_TRUE(load->isDone());
    EXPECT_THAT(load->error(),
                StartsWith(broken.string() + ": at /objects/0/position/0: number out of range"));
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(world.find("Kept"), nullptr);
}

TEST(JsonReaderTest, ErrorsNameThePointerOfTheValue) {
    // Pointers use the JSON Pointer escapes, ~1 for / and ~0 for ~, so the key x~/ shows up as
    // /x~0~1. 1e308 still fits a double and 1e309 does not, so b is refused and a is not. Column
    // 11 of the parse error is the first closing brace, counted from 1.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {R"({"a": {"b/c": [1, 2, -1e999]}})", "x.json: at /a/b~1c/2: number out of range: -1e999"},
        {R"([0, 1, 2, 1e400])", "x.json: at /3: number out of range: 1e400"},
        {R"({"a": 1e308, "b": 1e309})", "x.json: at /b: number out of range: 1e309"},
        {R"({"a": [1, }})", "x.json: parse error at line 1, column 11"},
        // The library would keep the last of two equal keys without a word.
        {R"([{"time": 0, "time": 5}])", "x.json: at /0/time: a key given twice in one object"},
        {R"({"a": {"b": [{"c": 1}, {"c": 2, "d": {}, "c": 3}]}})",
         "x.json: at /a/b/1/c: a key given twice in one object"},
        {R"({"x~/": 1, "x~/": 2})", "x.json: at /x~0~1: a key given twice in one object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parseJsonText(c.text, "x.json");
            ADD_FAILURE() << "accepted";
        } catch (const SceneError& e) {
            EXPECT_THAT(std::string(e.what()), StartsWith(c.expected));
        }
    }
    // Past the first 16 keys an object's keys are hashed: the same refusal there, and in the objects
    // inside it.
    std::string large = "{";
    // Makes k0 to k39 and ends in a comma, so a tail has to add the last key and the closing
    // brace. Repeating k3 hits one of the first 16 keys, k39 a later one. The inner objects share
    // the names a and b, which is allowed because keys are compared within one object.
    for (int i = 0; i < 40; ++i)
        large += "\"k" + std::to_string(i) + "\": {\"a\": 1, \"b\": 2}, ";
    EXPECT_NO_THROW(parseJsonText(large + "\"end\": 0}", "x.json"));
    for (const auto& [tail, pointer] : {std::pair{"\"k3\": 0}", "/k3"},
                                        {"\"k39\": 0}", "/k39"},
                                        {"\"z\": {\"a\": 1, \"a\": 2}}", "/z/a"}}) {
        try {
            parseJsonText(large + tail, "x.json");
            ADD_FAILURE() << "accepted " << tail;
        } catch (const SceneError& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("x.json: at ") + pointer + ": a key given twice in one object");
        }
    }
    std::string wide = "[";
    // The <= makes one entry too many, indexes 0 to 100000, so the pointer names the first entry
    // past the limit.
    for (size_t i = 0; i <= JsonLimits::maxArrayLength; ++i)
        wide += i ? ",0" : "0";
    // The message is checked inside and the exception thrown on, because EXPECT_THROW checks just
    // the type and must still see it leave the block.
    EXPECT_THROW(
        {
            try {
                parseJsonText(wide + "]", "x.json");
            } catch (const SceneError& e) {
                EXPECT_EQ(std::string(e.what()), "x.json: at /100000: an array longer than 100000 entries");
                throw;
            }
        },
        SceneError);
}

} // namespace
