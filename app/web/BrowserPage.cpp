/*
 * Carries data between the game and the page around it: arguments become start options, named
 * calls go out to a JavaScript object, and widget and input state is returned as text. The static
 * functions keep nothing between calls. The frame functions share the object's memory of the last
 * played frame and the last reported scene, so one instance has to serve the whole run. Each
 * animation frame asks frameDue first, and frameDrawn follows the played frame, when a scene
 * change can be seen.
 */
#include "BrowserPage.h"

#include "platform/core/World.h"
#include "platform/input/InputState.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiSystem.h"

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <emscripten.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

namespace app {
namespace {

// The handler is looked up by name on each call, and a page without it ignores the message. Both
// strings are copied into JavaScript before the call returns, so a temporary's c_str() is enough.
EM_JS(void, tellPage, (const char* what, const char* detail), {
    const page = globalThis.formshiftPage;
    if (page && page[UTF8ToString(what)]) page[UTF8ToString(what)](UTF8ToString(detail));
});

} // namespace

std::optional<WindowedGameOptions> BrowserPage::options(std::vector<std::string> args, std::ostream& err) {
    // A recording to play is the page's own; the rest is checked as the window's command line is.
    std::filesystem::path replay;
    // A trailing --replay with no value stays in the list for parseCommandLine to judge.
    if (const auto flag = std::find(args.begin(), args.end(), "--replay");
        flag != args.end() && flag + 1 != args.end()) {
        replay = *(flag + 1);
        args.erase(flag, flag + 2);
    }
    const ParsedCommandLine parsed = parseCommandLine(args);
    if (!parsed.options) {
        err << "formshift: " << parsed.error << '\n';
        return std::nullopt;
    }
    const Options& given = *parsed.options;
    WindowedGameOptions options;
    options.dataRoot = "/game";
    options.dataDir = "/store/formshift";
    options.paced = false;
    options.scene = given.scene;
    options.level = given.level;
    options.replay = replay;
    if (given.windowSize) options.size = *given.windowSize;
    if (given.safeArea) options.safeArea = *given.safeArea;
    return options;
}

std::string BrowserPage::widgetRect(engine::World& world, const std::string& path) {
    const engine::GameObject* object = world.find(path);
    if (!object || !object->activeInHierarchy()) return "";
    const std::optional<engine::ScreenRect> rect = world.system<engine::UiSystem>().rectOf(*object);
    if (!rect) return "";
    char text[96];
    // Centre and half size become a corner and full size: centre (100, 50) with half size (40, 10)
    // gives "60.0 40.0 80.0 20.0".
    std::snprintf(text, sizeof text, "%.1f %.1f %.1f %.1f", rect->centre.x - rect->halfSize.x,
                  rect->centre.y - rect->halfSize.y, 2.f * rect->halfSize.x, 2.f * rect->halfSize.y);
    return text;
}

std::string BrowserPage::inputReport(engine::World& world, const std::string& paths) {
    const engine::InputState& input = world.system<engine::InputState>();
    nlohmann::json report = {{"frame", world.clock().frameCount()},
                             {"horizontal", input.axis("Horizontal")},
                             {"vertical", input.axis("Vertical")},
                             {"fire", input.button("Fire")},
                             {"widgets", nlohmann::json::object()}};
    std::istringstream lines(paths);
    for (std::string path; std::getline(lines, path);) {
        const engine::GameObject* object = world.find(path);
        if (!object) continue;
        nlohmann::json& widget = report["widgets"][path];
        // Set first so that an object with neither a stick nor a slider reports {} instead of
        // null.
        widget = nlohmann::json::object();
        if (const auto* stick = object->getComponent<engine::Joystick>()) widget["held"] = stick->isHeld();
        if (const auto* slider = object->getComponent<engine::Slider>()) {
            widget["value"] = slider->value;
            widget["dragging"] = slider->isDragging();
        }
    }
    return report.dump();
}

// At 30 fps the threshold is 29.3 ms: on a 60 Hz display the callback after 16.7 ms is skipped and
// the one after 33.3 ms plays.
bool BrowserPage::frameDue(engine::World* world) {
    const int rate = world && world->clock().targetFrameRate() > 0 ? world->clock().targetFrameRate() : 30;
    const double now = emscripten_get_now();
    // A little early still counts: animation frames come at the display's rate, not exactly on time.
    if (lastFrame_ > 0.0 && now - lastFrame_ < 1000.0 / rate - 4.0) return false;
    // Skipped callbacks leave this time alone, so their waits add up until a frame is due.
    lastFrame_ = now;
    return true;
}

void BrowserPage::frameDrawn(engine::World* world) {
    if (!drawn_) tellPage("firstFrame", "");
    drawn_ = true;
    // Compares names only, so restarting the same scene sends nothing.
    if (!world || world->scenes().activeSceneName() == scene_) return;
    scene_ = world->scenes().activeSceneName();
    tellPage("sceneStarted", scene_.c_str());
}

void BrowserPage::pushFocusLoss() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    if (SDL_Window* window = SDL_GL_GetCurrentWindow()) event.window.windowID = SDL_GetWindowID(window);
    // SDL copies the event into its queue; it takes effect when a later frame reads it.
    SDL_PushEvent(&event);
}

void BrowserPage::failed(int code) {
    tellPage("failed", std::to_string(code).c_str());
}

void BrowserPage::ended(int code) {
    tellPage("ended", std::to_string(code).c_str());
}

} // namespace app
