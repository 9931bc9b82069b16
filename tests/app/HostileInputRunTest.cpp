// The game binary on files and data directories made to break it: exit codes as the README gives them.
#include "support/BinaryRun.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing_support::Outcome;
using testing_support::runBinary;
using testing_support::TempDir;

// Runs the binary once for each broken input and compares the whole of stderr, so an extra message
// or a different JSON pointer fails a case just as a wrong exit code does.
TEST(HostileInputRunTest, BadNumbersTypesAndFifosExitWithThreeNamingTheFile) {
    TempDir dir;
    const fs::path scene = dir.write("scene.json", R"({"objects": [{"name": "A"}]})");
    // 1e400 is well-formed JSON but lies above the largest double, about 1.8e308.
    const fs::path overflow = dir.write("overflow.json", R"({"objects": [{"position": [1e400, 0, 0]}]})");
    const fs::path wrongName = dir.write("name.json", R"({"name": ["Level"], "objects": []})");
    const fs::path steps = dir.write("steps.json", R"([{"time": 1e400, "call": "Recorder.Ping"}])");
    const fs::path twice =
        dir.write("twice.json", R"([{"time": 0, "time": 5, "axis": "Horizontal", "value": 1}])");
    // Object 5 exists, so the reference fails on the class after the colon alone. Pointers count
    // from 0: the second object is /objects/1.
    const fs::path unknownClass = dir.write(
        "class.json",
        R"({"objects": [{"id": 5}, {"components": [{"type": "GameManager", "enemyStats": "#5:Nope"}]}]})");
    const fs::path pipe = dir.path() / "pipe.json";
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so the
    // file type has to be looked at before the open. Without the pipe its two cases would be about
    // a missing file, hence the ASSERT.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--scene", overflow},
         overflow.string() + ": at /objects/0/position/0: number out of range: 1e400\n"},
        {{"--scene", wrongName}, wrongName.string() + ": at /name: expected a string, got array\n"},
        {{"--scene", scene, "--scenario", steps},
         steps.string() + ": at /0/time: number out of range: 1e400\n"},
        {{"--scene", pipe}, pipe.string() + ": is not a regular file\n"},
        {{"--scene", scene, "--scenario", pipe}, pipe.string() + ": is not a regular file\n"},
        {{"--scene", "/dev/zero"}, "/dev/zero: is not a regular file\n"},
        {{"--scene", scene, "--scenario", twice},
         twice.string() + ": at /0/time: a key given twice in one object\n"},
        {{"--scene", unknownClass},
         unknownClass.string() +
             ": at /objects/1/components/0/enemyStats: unknown component type \"Nope\" in #5:Nope\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // The data directory lies inside the temporary one, so the cases share no settings with
        // other tests.
        std::vector<std::string> args{"--headless", "--frames", "1", "--data-dir",
                                      (dir.path() / "data").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome run = runBinary(dir, args);
        EXPECT_EQ(run.code, 3);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(HostileInputRunTest, ADataDirectoryThatCannotBeUsedExitsWithOne) {
    TempDir dir;
    const fs::path scene = dir.write("scene.json", R"({"objects": [{"name": "A"}]})");
    // A directory cannot be made below a regular file, whoever runs the test; permission bits
    // would not hold back root.
    const fs::path blocker = dir.write("blocker", "a file where the data directory should be");
    const Outcome run = runBinary(
        dir, {"--headless", "--scene", scene, "--frames", "2", "--data-dir", (blocker / "data").string()});
    // The scene itself is good, so the 1 comes from the data directory. The same run gives two
    // messages: the notice about memory on stdout and the failed save, with the full path of the
    // database, on stderr.
    EXPECT_EQ(run.code, 1);
    EXPECT_THAT(run.out, HasSubstr("settings will be kept in memory only"));
    EXPECT_THAT(run.err,
                HasSubstr("could not save the settings to " + (blocker / "data" / "settings.db").string()));
}

} // namespace
