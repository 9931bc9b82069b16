/*
 * Checks that a navigation mesh baked to a file can stand in for one built from the scene. Most
 * tests bake a small yard into a temporary directory, change the scene or the file, then load the
 * yard in a fresh world and look at whether the mesh was loaded or built and what was logged. The
 * bake has to come before the load, because the file is looked for beside the scene. Damaged files
 * are made by editing single fields at computed offsets in the Detour tile. The last tests hold
 * the shipped scenes and recorded replays to the same standard.
 */
#include "platform/navigation/BakedNavMesh.h"

#include "app/BakeCommand.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/scene/SceneManager.h"
#include "support/BinaryRun.h"
#include "support/CaseName.h"
#include "support/SceneFixture.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

using namespace engine;
using namespace testing_support;
namespace fs = std::filesystem;

namespace {

constexpr int levelScene = 1;

// A floor with a wall across it and an agent; %WALL_X% and %RADIUS% and %AGENTS% are edited by the tests.
const char* yardTemplate = R"({
  "settings": {"navigation": {"agentRadius": %RADIUS%, "cellSize": 0.25, "cellHeight": 0.2, "maxAgents": %AGENTS%}},
  "objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [24, 1, 24]}]},
    {"name": "Wall", "position": [%WALL_X%, 2, 0], "components": [{"type": "BoxCollider", "size": [16, 4, 1]}]},
    {"name": "Walker", "position": [0, 0, -6], "components": [{"type": "NavMeshAgent", "speed": 6}]}
  ]})";

// Values are pasted into the JSON as they are, so each must be the text of a number. By default
// the 16-wide wall spans x -10 to 6 on a floor from -12 to 12, which leaves a way round both ends.
struct YardEdit {
    std::string wallX = "-2";
    std::string radius = "0.4";
    std::string agents = "64";
};

std::string yard(const YardEdit& edit = {}) {
    std::string text = yardTemplate;
    const std::pair<const char*, const std::string*> fields[] = {
        {"%WALL_X%", &edit.wallX}, {"%RADIUS%", &edit.radius}, {"%AGENTS%", &edit.agents}};
    // Only the first occurrence is replaced, so each placeholder may stand in the template just
    // once. A missing one makes replace throw, since find then returns npos.
    for (const auto& [key, value] : fields)
        text.replace(text.find(key), std::strlen(key), *value);
    return text;
}

// Needs a mesh to exist already. The reference points into that mesh, so callers copy the bytes
// before a rebuild replaces it.
const dtMeshTile& tileOf(NavMesh& navigation) {
    return *navigation.query()->getAttachedNavMesh()->getTile(0);
}

std::vector<unsigned char> bytesOf(const dtMeshTile& tile) {
    return {tile.data, tile.data + tile.dataSize};
}

// Bakes the scene `text` into `dir` as `formshift bake` would: built in its first frame, written beside it.
BakedNavMesh bakeInto(const TempDir& dir, const std::string& text) {
    World world;
    // Baking is switched on before the load, so that the mesh made in the first tick is kept for
    // takeBake.
    world.system<NavMesh>().setBaking(true);
    loadSceneText(world, text, dir);
    world.tick(1.f / 60.f);
    std::optional<BakedNavMesh> baked = world.system<NavMesh>().takeBake();
    if (!baked) throw std::runtime_error("the fixture gave no mesh");
    // write returns an empty string on success and otherwise the reason. Throwing stops the test
    // here, where going on would test a directory without a baked file.
    if (const std::string problem = baked->write(dir.path() / "scene.navmesh"); !problem.empty())
        throw std::runtime_error(problem);
    return *baked;
}

// Where each section of a Detour tile starts, to damage one field and seal the file again.
struct TileSections {
    size_t polys = 0, detailMeshes = 0, detailTris = 0, bvNodes = 0;
};

// Rounds up to a multiple of four, as Detour pads its sections: 13 becomes 16 and 12 stays 12.
size_t align4(size_t size) {
    return (size + 3) & ~size_t{3};
}

// Walks the sections in Detour's order: header, vertices, polygons, links, detail meshes, detail
// vertices, detail triangles, volume nodes. Each start is the previous start plus that section's
// padded size. The counts come from the tile's own header, so this has to run on a tile that is
// still sound.
TileSections sectionsOf(const std::vector<unsigned char>& tile) {
    dtMeshHeader h;
    std::memcpy(&h, tile.data(), sizeof h);
    TileSections at;
    // A vertex is three floats, hence 12 bytes; below, a detail triangle is four single bytes.
    at.polys = align4(sizeof h) + align4(12 * size_t(h.vertCount));
    const size_t links = at.polys + align4(sizeof(dtPoly) * size_t(h.polyCount));
    at.detailMeshes = links + align4(sizeof(dtLink) * size_t(h.maxLinkCount));
    const size_t detailVerts = at.detailMeshes + align4(sizeof(dtPolyDetail) * size_t(h.detailMeshCount));
    at.detailTris = detailVerts + align4(12 * size_t(h.detailVertCount));
    at.bvNodes = at.detailTris + align4(4 * size_t(h.detailTriCount));
    return at;
}

// T sets how many bytes are written, so callers name the field's type: a plain literal would be
// taken as an int and spill over the field after a short. The offset is not checked against the
// tile's size.
template <class T> void poke(std::vector<unsigned char>& tile, size_t offset, T value) {
    std::memcpy(tile.data() + offset, &value, sizeof value);
}

class BakedNavMeshTest : public ::testing::Test {
protected:
    // Loads the yard into a fresh world and lets its agent ask for the mesh.
    NavMesh& loadYard(const YardEdit& edit = {}) {
        // emplace destroys the previous world first, so references taken from an earlier loadYard
        // are dead after this call.
        world_.emplace();
        loadSceneText(*world_, yard(edit), dir);
        // The agent asks for the mesh during this tick; before it there may be nothing to inspect.
        world_->tick(1.f / 60.f);
        return world_->system<NavMesh>();
    }
    NavMeshAgent& walker() { return *objectAt(*world_, "Walker").getComponent<NavMeshAgent>(); }
    fs::path bakedFile() const { return dir.path() / "scene.navmesh"; }
    void writeBytes(const std::vector<unsigned char>& bytes) const {
        // Binary mode keeps the bytes as they are. The temporary stream closes at the end of the
        // statement, so the file is complete before the next load.
        std::ofstream(bakedFile(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Declared before world_, so the directory outlives the world that was loaded from it.
    TempDir dir;
    std::optional<World> world_;
    LogCapture log;
};

TEST_F(BakedNavMeshTest, AMatchingBakedMeshIsLoadedAndIsTheBuiltMeshByteForByte) {
    const BakedNavMesh baked = bakeInto(dir, yard());
    NavMesh& loaded = loadYard();
    ASSERT_TRUE(loaded.hasMesh());
    EXPECT_TRUE(loaded.meshWasBaked());
    EXPECT_TRUE(walker().isOnNavMesh());
    // Copied now, because the rebuild below replaces the tile these bytes belong to.
    const std::vector<unsigned char> loadedBytes = bytesOf(tileOf(loaded));
    const int loadedPolygons = loaded.polygonCount();

    ASSERT_TRUE(loaded.rebuild());
    EXPECT_FALSE(loaded.meshWasBaked());
    EXPECT_EQ(loadedPolygons, loaded.polygonCount());
    EXPECT_TRUE(loadedBytes == bytesOf(tileOf(loaded))) << "the loaded mesh differs from the built one";
    EXPECT_TRUE(log.warnings().empty());
    EXPECT_TRUE(log.errors().empty());

    // Paths on the loaded mesh are the built one's: the walker goes round the wall the same way.
    walker().setDestination({0.f, 0.f, 6.f});
    runFrames(*world_, 240);
    EXPECT_LT(glm::distance(walker().transform().position(), Vec3(0.f, 0.f, 6.f)), 0.5f);
}

// What the mesh was built from decides whether it is still good; the crowd's size does not.
TEST_F(BakedNavMeshTest, AnEditedSceneBuildsWithOneWarningNamingTheSceneAndWhy) {
    // Each edit names one field and leaves the others at their defaults, so a case differs from
    // the baked yard in that value alone.
    const struct {
        const char* name;
        YardEdit edit;
        bool stale;
    } cases[] = {
        {"the wall moved", {.wallX = "-1.5"}, true},
        {"a wider agent", {.radius = "0.5"}, true},
        {"a larger crowd", {.agents = "128"}, false},
    };
    // Baked once from the default yard. loadYard then changes only the scene, so the baked file
    // stays the same for every case.
    bakeInto(dir, yard());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        NavMesh& navigation = loadYard(c.edit);
        ASSERT_TRUE(navigation.hasMesh());
        EXPECT_EQ(navigation.meshWasBaked(), !c.stale);
        EXPECT_TRUE(walker().isOnNavMesh());
        EXPECT_TRUE(log.errors().empty());
        // The count is asserted so that the [0] below exists; a case that is not stale has no line
        // to look at.
        ASSERT_EQ(log.warnings().size(), c.stale ? 1u : 0u);
        if (!c.stale) continue;
        EXPECT_THAT(log.warnings()[0], testing::HasSubstr((dir.path() / "scene.json").string()));
        EXPECT_THAT(log.warnings()[0], testing::HasSubstr("was made from other geometry or settings"));
    }
}

TEST_F(BakedNavMeshTest, NoBakedFileBuildsSilently) {
    NavMesh& navigation = loadYard();
    EXPECT_TRUE(navigation.hasMesh());
    EXPECT_FALSE(navigation.meshWasBaked());
    // Looks at every captured line rather than only warnings and errors: a scene without a bake is
    // an ordinary case.
    EXPECT_TRUE(log.lines().empty());
}

// A damaged file is said in one error naming it and what is wrong; the mesh is then built.
TEST_F(BakedNavMeshTest, ADamagedOrTruncatedFileIsSaidAndTheMeshBuilt) {
    using Bytes = std::vector<unsigned char>;
    // Changes a sound tile and seals it again, so that only the tile check can see the fault.
    const auto resealed = [](std::function<void(Bytes&, const TileSections&)> damage) {
        // Parses the good file, damages its tile and serialises it again, which renews the
        // checksum. Without that, each of these cases would stop at \"its mesh does not match\"
        // and never reach the check it is meant for. The section offsets are worked out before the
        // damage, while the header still holds true counts.
        return [damage](Bytes& file) {
            std::string problem;
            BakedNavMesh baked = *BakedNavMesh::parse(file, problem);
            damage(baked.tile, sectionsOf(baked.tile));
            file = baked.serialise();
        };
    };
    // The first five cases change the raw file and fail while it is being parsed; the others pass
    // that stage and fail in the tile check. `said` is the text that must directly follow the
    // file's path in the error.
    const struct {
        const char* name;
        std::function<void(Bytes&)> damage;
        const char* said;
    } cases[] = {
        {"empty", [](Bytes& f) { f.clear(); }, "not a baked navigation mesh"},
        {"cut in its header", [](Bytes& f) { f.resize(20); }, "truncated: 20 bytes"},
        {"cut in its mesh", [](Bytes& f) { f.resize(f.size() / 2); }, "truncated: its mesh should hold"},
        {"a byte changed", [](Bytes& f) { f[f.size() / 2] ^= 0x10; }, "damaged: its mesh does not match"},
        {"a later format", [](Bytes& f) { f[8] = 9; }, "format version 9"},
        {"a vertex count past its data", resealed([](Bytes& t, const TileSections&) {
             int count = 0;
             std::memcpy(&count, t.data() + offsetof(dtMeshHeader, vertCount), sizeof count);
             // One vertex more than is stored makes the size worked out from the header 12 bytes
             // larger than the data.
             poke<int>(t, offsetof(dtMeshHeader, vertCount), count + 1);
         }),
         "unusable: its tile's size does not match its header"},
        {"a count beyond the file",
         resealed([](Bytes& t, const TileSections&) { poke<int>(t, offsetof(dtMeshHeader, polyCount), -1); }),
         "unusable: a count in its tile header is out of range"},
        {"a polygon corner past the vertices", resealed([](Bytes& t, const TileSections& at) {
             // Overwrites the first corner with index 65520, far beyond the vertices of this small
             // yard.
             poke<unsigned short>(t, at.polys + offsetof(dtPoly, verts), 0xfff0);
         }),
         "unusable: polygon 0 names a missing vertex"},
        {"a neighbour past the polygons", resealed([](Bytes& t, const TileSections& at) {
             // Detour marks a border edge with the bit 0x8000. 0x7000 leaves that bit clear, so
             // the value is taken as a neighbouring polygon's number.
             poke<unsigned short>(t, at.polys + offsetof(dtPoly, neis), 0x7000);
         }),
         "unusable: polygon 0 names a missing neighbour"},
        {"a detail triangle past its vertices",
         resealed([](Bytes& t, const TileSections& at) { t[at.detailTris] = 0xff; }),
         "unusable: the detail mesh of polygon 0 names a missing vertex"},
        // Detour's nearest-point search reads through a null pointer on a polygon whose detail mesh
        // gives it no edge to walk (found by the fuzzer).
        {"a detail mesh without triangles", resealed([](Bytes& t, const TileSections& at) {
             poke<unsigned char>(t, at.detailMeshes + offsetof(dtPolyDetail, triCount), 0);
         }),
         "unusable: the detail mesh of polygon 0 has no triangle"},
        {"a detail triangle with one corner twice",
         resealed([](Bytes& t, const TileSections& at) { t[at.detailTris + 1] = t[at.detailTris]; }),
         "unusable: the detail mesh of polygon 0 has a triangle without three corners"},
        {"a detail mesh past the triangles", resealed([](Bytes& t, const TileSections& at) {
             // Even with the largest triCount, 255, added, this base does not wrap round in 32
             // bits, so the sum still lies far past the triangles.
             poke<unsigned int>(t, at.detailMeshes + offsetof(dtPolyDetail, triBase), 0x7fffffff);
         }),
         "unusable: the detail mesh of polygon 0 runs past its tile"},
        {"a volume leaf past the polygons", resealed([](Bytes& t, const TileSections& at) {
             // A volume node with i of zero or more is a leaf naming a polygon; here it names
             // number 1048576.
             poke<int>(t, at.bvNodes + offsetof(dtBVNode, i), 1 << 20);
         }),
         "unusable: bounding-volume node 0 points outside its tile"},
        {"a volume skip past the nodes", resealed([](Bytes& t, const TileSections& at) {
             // A negative i tells the search how many nodes to skip when the box is missed, here
             // 1048576, well past the last node.
             poke<int>(t, at.bvNodes + offsetof(dtBVNode, i), -(1 << 20));
         }),
         "unusable: bounding-volume node 0 points outside its tile"},
        {"a vertex not a number", resealed([](Bytes& t, const TileSections&) {
             // The vertices start right after the padded header, so this is the x of vertex 0.
             poke<float>(t, align4(sizeof(dtMeshHeader)), std::numeric_limits<float>::quiet_NaN());
         }),
         "unusable: a vertex of its tile is not a finite point"},
        {"bounds turned inside out",
         resealed([](Bytes& t, const TileSections&) { poke<float>(t, offsetof(dtMeshHeader, bmax), -1e6f); }),
         "unusable: its tile's bounds are not a box"},
    };
    const Bytes good = bakeInto(dir, yard()).serialise();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Every case damages its own copy, so no fault carries over into the next.
        Bytes bytes = good;
        c.damage(bytes);
        writeBytes(bytes);
        NavMesh& navigation = loadYard();
        ASSERT_TRUE(navigation.hasMesh());
        EXPECT_FALSE(navigation.meshWasBaked());
        EXPECT_TRUE(walker().isOnNavMesh());
        // Exactly one error shows that the fault is reported once and that falling back to a built
        // mesh adds no second one.
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_THAT(log.errors()[0], testing::HasSubstr(bakedFile().string() + ": " + c.said));
        EXPECT_THAT(log.errors()[0], testing::HasSubstr("building the mesh instead"));
    }

    log.clear();
    // The file has to go first, because a directory cannot be created where a file of that name
    // stands.
    fs::remove(bakedFile());
    fs::create_directory(bakedFile());
    loadYard();
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_THAT(log.errors()[0], testing::HasSubstr(bakedFile().string() + ": not a regular file"));
}

TEST_F(BakedNavMeshTest, WritingReplacesTheFileWholeAndLeavesNothingBeside) {
    const BakedNavMesh first = bakeInto(dir, yard());
    // Another wall position gives another digest, which lets the read below tell the second bake
    // from a leftover of the first.
    const BakedNavMesh second = bakeInto(dir, yard({.wallX = "0"}));
    std::string problem;
    const std::optional<BakedNavMesh> read = BakedNavMesh::read(bakedFile(), problem);
    ASSERT_TRUE(read) << problem;
    EXPECT_EQ(read->digest, second.digest);
    EXPECT_NE(read->digest, first.digest);
    EXPECT_TRUE(read->tile == second.tile);
    EXPECT_FALSE(fs::exists(dir.path() / "scene.navmesh.partial"));

    // The directory \"gone\" is never created, so the write fails at its \".partial\" file, the
    // name it uses until the content is complete.
    const fs::path nowhere = dir.path() / "gone" / "scene.navmesh";
    EXPECT_THAT(second.write(nowhere), testing::HasSubstr("cannot write " + nowhere.string() + ".partial"));
}

// The shipped scenes' baked meshes are what `formshift bake` makes of them now.
TEST(ShippedBakedNavMeshTest, EveryBakedMeshIsCurrentRunFormshiftBakeAfterEditingAScene) {
    std::ostringstream out, err;
    EXPECT_EQ(app::runBakeCommand({"--check"}, sourceDir(), out, err), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    // Proves that the check really looked at the level's mesh, since a run that found nothing to
    // compare could also report no errors.
    EXPECT_THAT(out.str(), testing::HasSubstr("scenes/level.navmesh is current"));
}

TEST(ShippedBakedNavMeshTest, TheLevelSceneLoadsItsMeshAndItIsTheBuiltOneByteForByte) {
    LogCapture log;
    World world;
    world.scenes().setDataRoot(sourceDir());
    world.scenes().loadNow(levelScene);
    NavMesh& navigation = world.system<NavMesh>();
    // Asks for the mesh directly, so no frame has to run before it is there.
    ASSERT_TRUE(navigation.ensureBuilt());
    EXPECT_TRUE(navigation.meshWasBaked());
    const std::vector<unsigned char> loaded = bytesOf(tileOf(navigation));
    // Rebuilding from the scene as it is now gives the bytes to compare with; the loaded ones were
    // copied out before.
    ASSERT_TRUE(navigation.rebuild());
    EXPECT_FALSE(navigation.meshWasBaked());
    EXPECT_TRUE(loaded == bytesOf(tileOf(navigation))) << "the loaded mesh differs from the built one";
    EXPECT_EQ(log.count("Navigation:"), 0u);
}

// A data root like the source tree's but without the baked meshes, so that every mesh is built.
class UnbakedDataRoot {
public:
    UnbakedDataRoot() {
        for (const fs::directory_entry& entry : fs::directory_iterator(sourceDir()))
            if (entry.path().filename() != "scenes" && entry.is_directory())
                fs::create_directory_symlink(entry.path(), dir_.path() / entry.path().filename());
        fs::copy(sourceDir() / "scenes", dir_.path() / "scenes", fs::copy_options::recursive);
        // Runs after the copy and walks only the temporary directory.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_.path() / "scenes"))
            if (entry.path().extension() == ".navmesh") fs::remove(entry.path());
    }
    const fs::path& path() const { return dir_.path(); }

private:
    TempDir dir_;
};

// The parameter is the file name of a recording in the replays directory.
class BakedReplayTest : public testing::TestWithParam<const char*> {};

// The recorded wins of the levels whose enemies walk the mesh play back the same on a loaded mesh.
TEST_P(BakedReplayTest, TheRecordedWinGivesTheSameHashesOnTheLoadedMeshAsOnABuiltOne) {
    const TempDir dir;
    const UnbakedDataRoot unbaked;
    const fs::path recording = sourceDir() / "tests/scenarios/replays" / GetParam();
    // Both runs differ only in the data root, so any difference in the hashes comes from how the
    // mesh was obtained.
    const auto replay = [&](const fs::path& root) {
        return runBinary(dir, {"--replay", recording.string(), "--hash-every", "60"},
                         {"FORMSHIFT_DATA=" + root.string()});
    };
    const Outcome loaded = replay(sourceDir());
    const Outcome built = replay(unbaked.path());
    ASSERT_EQ(loaded.code, 0) << loaded.err;
    ASSERT_EQ(built.code, 0) << built.err;
    // A lower bound on the hash lines, as two empty lists would also compare equal.
    EXPECT_GE(hashLines(loaded.out).size(), 20u);
    EXPECT_EQ(hashLines(loaded.out), hashLines(built.out));
    EXPECT_THAT(loaded.out, testing::Not(testing::HasSubstr("Navigation:")));
}

INSTANTIATE_TEST_SUITE_P(WalkedLevels, BakedReplayTest, testing::Values("win_harbour.json", "win_ship.json"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so \"win_ship.json\" with its dot cannot be used as it
                             // stands.
                             return caseName(info.param);
                         });

} // namespace
