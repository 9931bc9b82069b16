#pragma once

#include "platform/core/EngineSystem.h"

namespace engine {

class World;

// Application services of the current world for game code: quitting, the cursor and the frame
// rate. The front end and the headless runner read the quit request at the end of a frame.
class Application : public EngineSystem {
public:
    explicit Application(World&) {}

    static void quit();
    static bool quitRequested();
    static void setCursorVisible(bool visible);
    static bool cursorVisible();
    // Frames per second the front end paces to; values below 1 are ignored with a warning.
    static void setTargetFrameRate(int rate);
    static int targetFrameRate();

    // The same for a world the caller holds.
    void requestQuit() { quitRequested_ = true; }
    bool isQuitRequested() const { return quitRequested_; }
    void clearQuitRequest() { quitRequested_ = false; }

private:
    bool quitRequested_ = false;
};

} // namespace engine
