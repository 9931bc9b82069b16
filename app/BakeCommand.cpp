/*
 * Turns the words after `bake` into a list of scenes, plays the first frame of each one and writes
 * the navigation mesh caught there, or compares it with the file on disk. Each scene is baked in
 * an engine::World of its own, so nothing loaded for one is left over for the next. A scene that
 * fails sets the exit code to 1 and the loop goes on, while a SceneError ends the run with 3. The
 * log is captured throughout, and after each scene its navigation problems are copied to the error
 * stream.
 */
#include "BakeCommand.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/navigation/BakedNavMesh.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/scene/SceneError.h"
#include "platform/scene/SceneManager.h"

#include <charconv>
#include <optional>

namespace app {
namespace {

namespace fs = std::filesystem;
using engine::BakedNavMesh;

constexpr const char* usageText =
    "usage: formshift bake [--check] [SCENE ...]\n"
    "Builds the navigation mesh of every scene of the build list (or of each SCENE: a build-list name,\n"
    "a build index, or a scene file) as the game builds it in the scene's first frame, and writes it\n"
    "beside the scene file (scenes/level.json: scenes/level.navmesh). Scenes without navigation agents\n"
    "get none. The game loads a baked mesh while it matches the scene and builds the mesh otherwise.\n"
    "options:\n"
    "  --check   write nothing; exit 1 when a baked mesh is missing or was made from another scene\n"
    "  --help    print this text\n";

// A scene as the headless runner names it; `label` is what the report calls it.
struct SceneChoice {
    // load() tries `index`, then `file`, then `name`; choiceOf() fills one of the three and leaves
    // the others empty.
    std::optional<int> index;
    std::string name;
    fs::path file;
    std::string label;
};

// The whole text has to be the number: "12" gives 12, while "12a", an empty word or a value too
// large for an int gives nothing.
std::optional<int> wholeNumber(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// The order of the tests decides: "3" is a build index even if a scene bears that name,
// "level.json" and "scenes/level" are files, and "Menu" is a name.
SceneChoice choiceOf(const std::string& word) {
    if (const std::optional<int> index = wholeNumber(word)) return {index, {}, {}, word};
    if (word.ends_with(".json") || word.find('/') != std::string::npos) return {{}, {}, word, word};
    return {{}, word, {}, word};
}

void load(engine::World& world, const SceneChoice& scene) {
    if (scene.index)
        world.scenes().loadNow(*scene.index);
    else if (!scene.file.empty())
        world.scenes().loadFileNow(scene.file);
    else
        world.scenes().loadNow(scene.name);
}

bool holdsAgents(engine::World& world) {
    bool found = false;
    world.forEachObject([&](engine::GameObject& object) {
        // The callback cannot end the walk, but after the first agent the short circuit skips the
        // component lookup for the other objects.
        found = found || object.getComponent<engine::NavMeshAgent>() != nullptr;
    });
    return found;
}

// The scene's mesh as its first frame builds it; nothing for a scene without agents or without a mesh.
std::optional<BakedNavMesh> bakeOf(engine::World& world, const SceneChoice& scene) {
    engine::NavMesh& navigation = world.system<engine::NavMesh>();
    // Has to come before load() and the tick, because the build to be captured happens during
    // them.
    navigation.setBaking(true);
    load(world, scene);
    world.tick(1.f / 60.f);
    std::optional<BakedNavMesh> baked = navigation.takeBake();
    // A scene whose agents wake later than its first frame.
    if (!baked && holdsAgents(world) && !navigation.hasMesh()) {
        // The first takeBake() had nothing to give, so the mesh is built on demand and asked for
        // again. Scenes without agents don't get here and stay without a mesh.
        navigation.ensureBuilt();
        baked = navigation.takeBake();
    }
    return baked;
}

// What the baked file beside the scene says against a fresh bake: empty when it is current.
std::string staleness(const fs::path& file, const BakedNavMesh& fresh) {
    std::string problem;
    const std::optional<BakedNavMesh> stored = BakedNavMesh::read(file, problem);
    // An empty `problem` with no mesh counts as a file that isn't there; otherwise the reader's
    // own text says why it failed.
    if (!stored) return problem.empty() ? "missing" : problem;
    // The digest is compared first because a different one already explains a different mesh. Only
    // with equal digests does a differing tile mean that the same input now builds something else.
    if (stored->digest != fresh.digest) return "stale: made from other geometry or settings";
    if (stored->tile != fresh.tile) return "stale: the same scene now gives a different mesh";
    return {};
}

// The console is the bake's report; the log goes quiet while it runs and speaks again afterwards.
struct ConsoleSilenced {
    ConsoleSilenced() { engine::Log::setConsole(engine::Log::Console::None); }
    // Done in the destructor so that the console comes back on every way out of runBakeCommand(),
    // an exception included.
    ~ConsoleSilenced() { engine::Log::setConsole(engine::Log::Console::StandardError); }
    // A copy's destructor would switch the console on while the bake is still running.
    ConsoleSilenced(const ConsoleSilenced&) = delete;
    ConsoleSilenced& operator=(const ConsoleSilenced&) = delete;
};

void passNavigationLines(engine::LogCapture& log, std::ostream& err) {
    for (const engine::LogLine& line : log.lines())
        if (line.level != engine::LogLevel::Message && line.text.starts_with("Navigation:"))
            err << engine::Log::format(line) << '\n';
    // Without this the next scene's call would print these lines again.
    log.clear();
}

struct Invocation {
    bool check = false;
    bool help = false;
    std::vector<SceneChoice> scenes;
};

// Returns what is wrong, or an empty string. `--help` does not end the loop, so an unknown option
// after it is still reported as wrong usage.
std::string parse(const std::vector<std::string>& args, Invocation& invocation) {
    for (const std::string& arg : args) {
        if (arg == "--check")
            invocation.check = true;
        else if (arg == "--help")
            invocation.help = true;
        else if (arg.starts_with("--"))
            return "unknown option '" + arg + "'";
        else
            invocation.scenes.push_back(choiceOf(arg));
    }
    return {};
}

// The world here serves only to read the build list. Entries are chosen by index, with the name as
// a mere label, so two scenes of the same name are both baked.
std::vector<SceneChoice> buildListScenes(const fs::path& dataRoot) {
    engine::World world;
    world.scenes().setDataRoot(dataRoot);
    std::vector<SceneChoice> scenes;
    const engine::BuildList& list = world.scenes().buildList();
    for (int i = 0; i < list.size(); ++i)
        scenes.push_back({i, {}, {}, list.at(i)->name});
    return scenes;
}

// Bakes (or checks) one scene; returns false when its mesh is not written (or not current).
bool bakeScene(const SceneChoice& scene, const fs::path& dataRoot, bool check, std::ostream& out,
               std::ostream& err) {
    engine::World world;
    world.scenes().setDataRoot(dataRoot);
    const std::optional<BakedNavMesh> baked = bakeOf(world, scene);
    // No mesh has two meanings: with agents in the scene it is a failure, without them it is a
    // normal result that counts as done.
    if (!baked && holdsAgents(world)) {
        err << "formshift bake: " << scene.label
            << ": its agents need a navigation mesh that cannot be built\n";
        return false;
    }
    if (!baked) {
        out << scene.label << ": no navigation agents, no mesh to bake\n";
        return true;
    }
    // Asked of the world after loading, so the path is known even when the scene was chosen by
    // index or name.
    const fs::path file = BakedNavMesh::fileFor(world.scenes().activeSceneFile());
    const std::string size = std::to_string(baked->tile.size()) + " bytes";
    if (check) {
        const std::string problem = staleness(file, *baked);
        if (problem.empty())
            out << scene.label << ": " << file.string() << " is current (" << size << ")\n";
        else
            err << "formshift bake: " << file.string() << ": " << problem
                << " (formshift bake makes it anew)\n";
        return problem.empty();
    }
    if (const std::string problem = baked->write(file); !problem.empty()) {
        err << "formshift bake: " << problem << '\n';
        return false;
    }
    out << scene.label << ": wrote " << file.string() << " (" << size << ")\n";
    return true;
}

} // namespace

int runBakeCommand(const std::vector<std::string>& args, const fs::path& dataRoot, std::ostream& out,
                   std::ostream& err) {
    Invocation invocation;
    if (const std::string problem = parse(args, invocation); !problem.empty()) {
        err << "formshift bake: " << problem << '\n' << usageText;
        return 2;
    }
    if (invocation.help) {
        out << usageText;
        return 0;
    }
    // The scenes' own log lines are not the bake's output; navigation's problems are.
    engine::LogCapture log;
    const ConsoleSilenced silenced;
    int code = 0;
    try {
        // Inside the try block so that a build list that cannot be used gives exit code 3 as well.
        if (invocation.scenes.empty()) invocation.scenes = buildListScenes(dataRoot);
        for (const SceneChoice& scene : invocation.scenes) {
            const bool done = bakeScene(scene, dataRoot, invocation.check, out, err);
            passNavigationLines(log, err);
            if (!done) code = 1;
        }
    } catch (const engine::SceneError& e) {
        err << e.what() << '\n';
        // Replaces a 1 left by an earlier scene. The scenes after the failing one are not tried,
        // and meshes already written stay on disk.
        code = 3;
    }
    return code;
}

} // namespace app
