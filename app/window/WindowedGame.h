#pragma once

#include "../CommandLine.h"
#include "../GameSession.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace engine {
class World;
}

namespace app {

class InputRecording;

struct WindowedGameOptions {
    // The folder with scenes/build.json, scenes/ and templates/.
    std::filesystem::path dataRoot;
    // The saved settings and formshift.log.
    std::filesystem::path dataDir;
    // When set, the back buffer is written to this PNG after `frames` frames and the game ends.
    std::filesystem::path screenshot;
    // Ends the game after this many frames; unset: runs until closed or quit.
    std::optional<int> frames;
    // The scene to start with (a build-list name or index, or a scene file); empty: the first one.
    std::string scene;
    // Stored as the current level before the scene loads, as the level selection does.
    std::optional<int> level;
    // Timed steps played during the run, as in a headless run.
    std::filesystem::path scenario;
    // A fixed frame rate; unset: the game's target frame rate.
    std::optional<int> fps;
    WindowSize size;
    SafeInsets safeArea;
    // When set, every input of the run is written here, with its frame, when the game ends; the
    // simulation then runs one fixed step of the frame rate per drawn frame.
    std::filesystem::path record;
    // The simulation's random seed; unset: the engine's fixed default.
    std::optional<uint64_t> seed;
    // Writes "[hash] frame N H" to the log after every N frames and after the last one.
    std::optional<int> hashEvery;
    // When set, a recording played in the window at its recorded steps: its scene, seed and settings
    // (on the player's own store), then its inputs at their frames; the player plays on after them.
    std::filesystem::path replay;
    // Called at the start of each frame, before the window's events are read (tests push events).
    std::function<void(int frame)> beforeFrame;
    // Frames wait for their turn at the frame rate; off, each starts as the last one ends (tests).
    bool paced = true;
};

// The game in a window: a resizable, high-DPI SDL window with a GL 3.3 core context, the chosen
// scene, one world tick per drawn frame, paced to the game's target frame rate. Frames last their
// real elapsed time, except when a screenshot is taken or the run is recorded: then each lasts one
// step of the frame rate, so the picture shows the same moment every time and a replay of the
// recording, played at the same steps, is the same run.
class WindowedGame {
public:
    explicit WindowedGame(WindowedGameOptions options);
    ~WindowedGame();
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    // Opens the window and loads the scene. False when the game cannot start: startFailure() then
    // gives the exit code, or none when no window or GL context could be made (the reason is on
    // `err`, which takes every later problem of the run too).
    bool start(std::ostream& err);
    std::optional<int> startFailure() const { return startFailure_; }
    // One frame: the window's events, one simulation frame, the picture. False once the game ends
    // (closed, quit, --frames reached or a step that cannot run); finish() then ends it.
    bool frame();
    // Waits until the next frame is due at the game's frame rate; a browser paces frames itself.
    void pace();
    // Saves the settings and writes the recording; returns the exit code.
    int finish();

    // The world while the game runs, else null (a browser page asks it where widgets are).
    engine::World* world();
    // The phone's safe area changed (the page turned): the controls keep clear of the new insets.
    void setSafeArea(const SafeInsets& insets);

    // The desktop game: start, frames paced until it ends, finish. The exit code, or none when no
    // window or GL context could be made, so that the caller can go on without one.
    std::optional<int> run(std::ostream& err);

private:
    struct Running;

    GameSessionOptions sessionOptions() const;
    bool readReplay(std::ostream& err);
    bool fail(std::optional<int> code);
    void startWithScreen();
    bool readEvents();
    void updateBanner(float step);
    void draw();

    WindowedGameOptions options_;
    std::unique_ptr<Running> running_;
    std::unique_ptr<InputRecording> replay_;
    std::optional<int> startFailure_;
    std::ostream* err_ = nullptr;
    int code_ = 0;
};

} // namespace app
