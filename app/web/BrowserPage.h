#pragma once

#include "../window/WindowedGame.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace app {

// What the game says to the page (page.js) and asks of it: the start options from the page's URL,
// the frames the browser's animation frames give at the game's rate, the end of the run.
class BrowserPage {
public:
    // The page's arguments: --scene S, --level N, --replay FILE, --size WxH, --safe-area L,T,R,B.
    // The game's files are at /game, the store on the mounted browser storage at /store.
    // None (the reason on `err`) when they are not what the window's command line takes.
    static std::optional<WindowedGameOptions> options(std::vector<std::string> args, std::ostream& err);
    // "x y w h" of the interface object at `path` in CSS pixels (origin top-left), or "" while it is
    // not shown.
    static std::string widgetRect(engine::World& world, const std::string& path);
    // What the last frame's input was, as JSON: the frame, the walking axes, whether Fire is held,
    // and for each object at one of the newline-separated `paths` whether its stick is held or
    // where its slider stands (the page's tests check that every finger reached the same frame).
    static std::string inputReport(engine::World& world, const std::string& paths);

    // Whether this animation frame plays a game frame: the game runs at its own 30 or 60 fps
    // whatever rate the display refreshes at.
    bool frameDue(engine::World* world);
    // Tells the page once that the first picture is on the screen, and of each scene that starts.
    void frameDrawn(engine::World* world);
    // A hidden page is a lost focus for the game, as a window's is.
    void pushFocusLoss();
    void failed(int code);
    void ended(int code);

private:
    double lastFrame_ = 0.0;
    bool drawn_ = false;
    std::string scene_;
};

} // namespace app
