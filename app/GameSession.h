#pragma once

#include "InputRecorder.h"
#include "ReplayInputs.h"
#include "Scenario.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>

namespace engine {
class SettingsStore;
class World;
} // namespace engine

namespace app {

struct GameSessionOptions {
    // The folder with scenes/build.json, scenes/ and templates/.
    std::filesystem::path dataRoot;
    // Where the saved settings live; empty: a store in memory, which the player's progress never sees.
    std::filesystem::path dataDir;
    // Set in the store before the world is made (a replay's recorded settings).
    std::map<std::string, int> settings;
    // A build-list name or index, or a scene file; empty: the first scene of the build list.
    std::string scene;
    // Stored as the current level before the scene loads, as the level selection does.
    std::optional<int> level;
    // Timed steps played during the run.
    std::filesystem::path scenario;
    // When set, every input of the run is kept and written here at the end.
    std::filesystem::path record;
    // The simulation's random seed; unset: the engine's fixed default.
    std::optional<uint64_t> seed;
    // Writes "[hash] frame N H" to the log after every N frames and after the last one.
    std::optional<int> hashEvery;
    // The last frame's hash is written even without hashEvery (a replay always ends with it).
    bool hashLastFrame = false;
};

// The session options that a front end's own options name alike: the scene, the level, the scenario,
// the recording, the seed and the hash lines; the data folders come from the front end.
template <class FrontEndOptions>
GameSessionOptions sessionOptionsFrom(const FrontEndOptions& options, std::filesystem::path dataRoot,
                                      std::filesystem::path dataDir) {
    GameSessionOptions session;
    session.dataRoot = std::move(dataRoot);
    session.dataDir = std::move(dataDir);
    session.scene = options.scene;
    session.level = options.level;
    session.scenario = options.scenario;
    session.record = options.record;
    session.seed = options.seed;
    session.hashEvery = options.hashEvery;
    return session;
}

// One run of the game, whatever shows it: the store, the world, the scene, the scenario or the
// recorder, the hash lines and the save at the end. A front end makes it, sets up its own devices,
// loads the scene, then calls frame() once per frame it plays and finish() when the run ends.
class GameSession {
public:
    explicit GameSession(GameSessionOptions options);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Reads the scenario before anything is touched; false (the reason on `err`) when it cannot be used.
    bool readScenario(std::ostream& err);
    // Opens the store and makes the world: seeded, on the data root, the level stored, the recorder
    // ready. False (the reason on `err`) when the scenario cannot be given to the recorder.
    bool open(std::ostream& err);
    // A replay's recorded inputs, played at their frames instead of a scenario.
    void replay(ReplayInputs inputs) { replay_.emplace(std::move(inputs)); }
    // What the front end gives before the scene loads (the screen's size, its safe area); a
    // recorder keeps it as the recording's start.
    void startWith(const nlohmann::json& input);
    // False (the reason on `err`) when the scene, its build list or its templates cannot be used.
    bool loadScene(std::ostream& err);

    // Plays one frame: the steps due at its start, then a tick of `length()` seconds, the recorder's
    // frame and the hash line. The length is asked for after the steps, which may change the frame
    // rate. False (the reason on `err`) when a step cannot do what it says.
    template <class Length> bool frame(Length&& length, std::ostream& err) {
        if (!runStepsDue(err)) return false;
        tick(length());
        return true;
    }
    // The frame rate to step at: `fixed` when given, else the game's target frame rate.
    int frameRate(std::optional<int> fixed) const;

    // Ends the run: the last hash line, the steps that never came due, and the save. Returns 0, or 1
    // when the settings or a dump step could not be written.
    int finish(std::ostream& err);
    // Writes a snapshot of the scene to `file`; false (the reason on `err`) when it cannot.
    bool writeDump(const std::filesystem::path& file, std::ostream& err);
    // Says on `err` why the dump file cannot be written; false when there is a `reason`.
    static bool reportDumpFailure(const std::filesystem::path& file, const std::string& reason,
                                  std::ostream& err);
    // Writes the recording, when there is one, as the last thing a run does (it may fail on its own).
    bool writeRecording(std::ostream& err);

    engine::World& world() { return *world_; }
    engine::SettingsStore& store() { return *store_; }
    // The recorder when the run is recorded, else null: input devices hand it their inputs.
    InputRecorder* recorder() { return recorder_ ? &*recorder_ : nullptr; }
    uint64_t framesPlayed() const { return played_; }
    double elapsed() const { return elapsed_; }

private:
    bool runStepsDue(std::ostream& err);
    void tick(float seconds);
    void writeHash() const;
    size_t pendingSteps() const;
    size_t failedDumps() const;

    GameSessionOptions options_;
    std::optional<Scenario> scenario_;
    std::unique_ptr<engine::SettingsStore> store_;
    std::unique_ptr<engine::World> world_;
    std::optional<InputRecorder> recorder_;
    std::optional<ReplayInputs> replay_;
    uint64_t played_ = 0;
    double elapsed_ = 0.0;
};

} // namespace app
