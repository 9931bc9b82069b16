#pragma once

#include "CommandLine.h"
#include "GameSession.h"

#include <cstdint>
#include <filesystem>
#include <ostream>

namespace app {

class DumpLines;

// Runs one scene without a window for a fixed number of frames: opens the data directory's store and
// log, loads the scene, plays the scenario, and at the end saves the settings and writes the dump.
class HeadlessRunner {
public:
    // How long a run lasts when neither --frames nor --seconds is given.
    static constexpr double defaultSeconds = 10.0;

    HeadlessRunner(Options options, std::filesystem::path dataRoot);

    // Returns the exit code: 0 done, 1 the settings or the dump could not be written, 3 the scene (or its
    // build list or templates) or the scenario cannot be used. Problems are described on `err`; the
    // debug log goes to standard output and to formshift.log in the data directory.
    int run(std::ostream& err);

private:
    std::filesystem::path dataDirectory() const;
    GameSessionOptions sessionOptions() const;
    int64_t frameCount(const GameSession& session) const;
    // Plays the frames with the dumps between them; false when a step could not run.
    bool play(GameSession& session, int64_t frames, DumpLines& dumpLines, std::ostream& err) const;

    Options options_;
    std::filesystem::path dataRoot_;
};

} // namespace app
