/*
 * Carries one run of the game from its options to its saved results. open() builds the store and
 * then the world on top of it; both pointers are null until then, so startWith, loadScene and the
 * frames have to come after it. A frame plays the steps due, from the replay, the recorder or the
 * scenario, and then ticks the world; played_ and elapsed_ tell the next frame's steps where the
 * run stands. A SceneError caught here becomes a false return with its text on the caller's
 * stream.
 */
#include "GameSession.h"

#include "DumpFile.h"
#include "WindowInput.h"
#include "WorldHash.h"
#include "level/LevelManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneDump.h"
#include "platform/scene/SceneError.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"

#include <charconv>

namespace app {
namespace {

using engine::Log;

// The whole text has to be a number that fits an int: "12" gives 12, while "12b" stops early and
// gives nothing, as does a number too large. The caller then tries the text as a file or a name.
std::optional<int> buildIndexOf(const std::string& scene) {
    int value = 0;
    const char* end = scene.data() + scene.size();
    const auto [stop, error] = std::from_chars(scene.data(), end, value, 10);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// A build index, a scene file (.json or a path), or a build-list name; empty is the first scene.
void loadSceneNamed(engine::World& world, const std::string& scene) {
    // The number is tried before the name, so "2" means build index 2 even if a scene has that
    // name.
    if (scene.empty())
        world.scenes().loadNow(0);
    else if (const std::optional<int> index = buildIndexOf(scene))
        world.scenes().loadNow(*index);
    else if (scene.ends_with(".json") || scene.find('/') != std::string::npos)
        world.scenes().loadFileNow(scene);
    else
        world.scenes().loadNow(scene);
}

} // namespace

GameSession::GameSession(GameSessionOptions options) : options_(std::move(options)) {}

// Defined here because the header only forward-declares SettingsStore and World, and unique_ptr
// needs the complete types to delete them.
GameSession::~GameSession() = default;

bool GameSession::readScenario(std::ostream& err) {
    if (options_.scenario.empty()) return true;
    try {
        scenario_ = Scenario::read(options_.scenario);
    } catch (const engine::SceneError& e) {
        err << e.what() << '\n';
        return false;
    }
    return true;
}

bool GameSession::open(std::ostream& err) {
    store_ = options_.dataDir.empty() ? std::make_unique<engine::SettingsStore>()
                                      : std::make_unique<engine::SettingsStore>(options_.dataDir);
    for (const auto& [key, value] : options_.settings)
        store_->setInt(key, value);
    // The world is handed a plain pointer to the store. store_ is declared before world_ in the
    // class, so it is destroyed after it; keep that order.
    world_ = std::make_unique<engine::World>(store_.get());
    world_->random().seed(options_.seed.value_or(engine::Random::defaultSeed));
    world_->scenes().setDataRoot(options_.dataRoot);
    if (options_.level) LevelManager::storeLevel(*options_.level);

    // A recorded run plays its scenario through the recorder, which keeps each step with its frame.
    if (options_.record.empty()) return true;
    // Made after the seed, settings and level are in place, because its constructor copies the
    // seed and settings as they are now. An empty scene is recorded as "0", the index
    // loadSceneNamed uses for it.
    recorder_.emplace(*world_, options_.scene.empty() ? "0" : options_.scene, options_.level);
    if (!scenario_) return true;
    try {
        // The file is read again as plain JSON because the recorder keeps the text of each step,
        // which scenario_ does not give it.
        recorder_->useScenario(engine::readJsonFile(options_.scenario), options_.scenario.string());
    } catch (const engine::SceneError& e) {
        err << e.what() << '\n';
        return false;
    }
    return true;
}

void GameSession::startWith(const nlohmann::json& input) {
    if (recorder_)
        recorder_->applyBeforeScene(input);
    else
        applyWindowInput(*world_, input);
}

bool GameSession::loadScene(std::ostream& err) {
    try {
        loadSceneNamed(*world_, options_.scene);
    } catch (const engine::SceneError& e) {
        err << e.what() << '\n';
        return false;
    }
    return true;
}

bool GameSession::runStepsDue(std::ostream& err) {
    try {
        // A replay takes the place of both the recorder's steps and the scenario's. The app:: is
        // needed because this method's own name hides the free function.
        if (replay_)
            replay_->playDue(*world_, played_);
        else
            app::runStepsDue(recorder(), scenario_ ? &*scenario_ : nullptr, *world_, played_, elapsed_);
    } catch (const engine::SceneError& e) {
        err << e.what() << '\n';
        return false;
    }
    return true;
}

// The counters move after the world's tick, so during a frame's steps played_ is that frame's
// index, from 0. The hash check comes after the increment: with hashEvery 10 the first line
// follows the tenth frame. The recorder's own frame count advances here too, which keeps it equal
// to played_.
void GameSession::tick(float seconds) {
    world_->tick(seconds);
    elapsed_ += seconds;
    ++played_;
    if (recorder_) recorder_->endFrame(seconds);
    if (options_.hashEvery && played_ % static_cast<uint64_t>(*options_.hashEvery) == 0) writeHash();
}

int GameSession::frameRate(std::optional<int> fixed) const {
    if (fixed) return *fixed;
    const int rate = world_->clock().targetFrameRate();
    return rate > 0 ? rate : 30;
}

void GameSession::writeHash() const {
    Log::message(hashLine(played_, worldHash(*world_)));
}

size_t GameSession::pendingSteps() const {
    // The recorder is asked first: on a recorded run scenario_ is set too, but its steps are not
    // the ones being run, so it would report them all as pending.
    return recorder_ ? recorder_->pendingSteps() : scenario_ ? scenario_->pendingCount() : 0;
}

size_t GameSession::failedDumps() const {
    if (replay_) return replay_->failedDumps();
    return recorder_   ? recorder_->failedDumps()
           : scenario_ ? static_cast<size_t>(scenario_->failedDumps())
                       : 0;
}

bool GameSession::writeDump(const std::filesystem::path& file, std::ostream& err) {
    return reportDumpFailure(file, writeDumpFile(file, engine::dumpScene(*world_)), err);
}

bool GameSession::reportDumpFailure(const std::filesystem::path& file, const std::string& reason,
                                    std::ostream& err) {
    if (reason.empty()) return true;
    err << "formshift: cannot write the dump file " << file.string() << " (" << reason << ")\n";
    return false;
}

int GameSession::finish(std::ostream& err) {
    // The last frame's hash too, unless the last frame already wrote it.
    const bool hashed = options_.hashEvery && played_ % static_cast<uint64_t>(*options_.hashEvery) == 0;
    // With hashEvery 10, a run of 25 frames still needs its last hash, while one of 30 had it from
    // tick(). At zero frames the remainder is also 0 though nothing was written, hence the played_
    // > 0 test for hashLastFrame.
    if (options_.hashLastFrame ? !(hashed && played_ > 0) : options_.hashEvery && !hashed) writeHash();
    if (const size_t pending = pendingSteps(); pending > 0)
        Log::warning("scenario: " + std::to_string(pending) + " step(s) were not due within " +
                     std::to_string(played_) + " frames and did not run");

    int code = 0;
    // The game saves its settings when it quits.
    if (!store_->save()) {
        err << "formshift: could not save the settings to " << store_->path().string() << " (see the log)\n";
        code = 1;
    }
    // Checked even when the save failed, so that one run reports both problems.
    if (const size_t failed = failedDumps(); failed > 0) {
        err << "formshift: " << failed << " dump step(s) could not be written (see the log)\n";
        code = 1;
    }
    return code;
}

bool GameSession::writeRecording(std::ostream& err) {
    if (!recorder_) return true;
    // Drops the inputs of a frame that was not played. It leaves the frame count alone, so the
    // test below still tells whether a frame was completed.
    recorder_->finish();
    if (recorder_->frame() == 0) {
        err << "formshift: nothing to record in " << options_.record.string()
            << ": the game ended before its first frame\n";
        return false;
    }
    return recorder_->recording().write(options_.record, err);
}

} // namespace app
