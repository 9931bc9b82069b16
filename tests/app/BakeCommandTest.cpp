/*
 * Runs the bake command in-process on a temporary data root and checks its exit code, its texts
 * and the files it leaves. The fixture lists two scenes, one with an agent on a floor and one with
 * a floor alone. Both tests rewrite the yard scene, and the steps inside a test build on the files
 * left by the step before.
 */
#include "app/BakeCommand.h"

#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

namespace app {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing_support::TempDir;

const char* yard = R"({"objects": [
  {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [%SIZE%, 1, 20]}]},
  {"name": "Walker", "position": [0, 0, 0], "components": [{"type": "NavMeshAgent"}]}
]})";

// Fills in the floor's x size. The 6 is the length of the placeholder, so the two must change
// together.
std::string yardOf(const std::string& size) {
    std::string text = yard;
    return text.replace(text.find("%SIZE%"), 6, size);
}

struct BakeRun {
    int code;
    std::string out;
    std::string err;
};

class BakeCommandTest : public ::testing::Test {
protected:
    BakeCommandTest() {
        root.write("scenes/build.json", R"({"scenes": [{"name": "Yard", "file": "yard.json"},
                                                      {"name": "Menu", "file": "menu.json"}]})");
        root.write("scenes/yard.json", yardOf("20"));
        root.write("scenes/menu.json",
                   R"({"objects": [{"name": "Floor", "components": [{"type": "BoxCollider"}]}]})");
    }
    BakeRun bake(const std::vector<std::string>& args) const {
        std::ostringstream out, err;
        const int code = runBakeCommand(args, root.path(), out, err);
        return {code, out.str(), err.str()};
    }
    fs::path baked() const { return root.path() / "scenes" / "yard.navmesh"; }

    TempDir root;
};

TEST_F(BakeCommandTest, WritesEachWalkedSceneMeshBesideItAndCheckSeesItStaleOnceTheSceneChanges) {
    const BakeRun written = bake({});
    ASSERT_EQ(written.code, 0) << written.err;
    EXPECT_EQ(written.err, "");
    EXPECT_THAT(written.out, HasSubstr("Yard: wrote " + baked().string()));
    EXPECT_THAT(written.out, HasSubstr("Menu: no navigation agents, no mesh to bake"));
    EXPECT_TRUE(fs::exists(baked()));
    EXPECT_FALSE(fs::exists(root.path() / "scenes" / "menu.navmesh"));

    const BakeRun current = bake({"--check", "Yard"});
    EXPECT_EQ(current.code, 0) << current.err;
    EXPECT_THAT(current.out, HasSubstr(baked().string() + " is current"));

    // A floor 22 wide instead of 20 no longer matches the baked mesh, whose own file is left
    // alone.
    root.write("scenes/yard.json", yardOf("22"));
    // Read before the check runs, so an equal time afterwards shows that finding a stale mesh did
    // not rewrite it.
    const auto before = fs::last_write_time(baked());
    const BakeRun stale = bake({"--check"});
    EXPECT_EQ(stale.code, 1);
    EXPECT_THAT(stale.err, HasSubstr(baked().string() + ": stale: made from other geometry or settings"));
    EXPECT_EQ(fs::last_write_time(baked()), before) << "--check wrote the file";

    fs::remove(baked());
    // Here the scene is chosen by index: 0 is Yard, the first entry of build.json.
    const BakeRun missing = bake({"--check", "0"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_THAT(missing.err, HasSubstr(baked().string() + ": missing"));
}

TEST_F(BakeCommandTest, ASceneWhoseAgentsGetNoMeshOrThatCannotLoadFails) {
    // The walker still asks for a mesh, but a cell size of -1 rules one out.
    root.write("scenes/yard.json", R"({"settings": {"navigation": {"cellSize": -1}},
      "objects": [{"name": "Walker", "components": [{"type": "NavMeshAgent"}]}]})");
    const BakeRun unbuilt = bake({"Yard"});
    EXPECT_EQ(unbuilt.code, 1);
    EXPECT_THAT(unbuilt.err, HasSubstr("Yard: its agents need a navigation mesh that cannot be built"));
    EXPECT_THAT(unbuilt.err, HasSubstr("\"cellSize\" must be a positive number"));
    EXPECT_FALSE(fs::exists(baked()));

    // An unknown scene gives 3, apart from the 1 of a failed bake or check.
    const BakeRun unknown = bake({"Nowhere"});
    EXPECT_EQ(unknown.code, 3);
    EXPECT_THAT(unknown.err, HasSubstr("no scene named \"Nowhere\""));
}

} // namespace
} // namespace app
