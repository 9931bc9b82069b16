#include "BrowserPage.h"

#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/UiSystem.h"

#include <SDL.h>
#include <charconv>
#include <cstdio>
#include <emscripten.h>
#include <optional>
#include <string>

namespace app {
namespace {

std::optional<int> number(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// "A<sep>B<sep>..." as exactly `count` numbers.
std::optional<std::vector<int>> numbers(const std::string& text, char separator, size_t count) {
    std::vector<int> values;
    size_t start = 0;
    while (values.size() < count) {
        const size_t stop = std::min(text.find(separator, start), text.size());
        const std::optional<int> value = number(text.substr(start, stop - start));
        if (!value) return std::nullopt;
        values.push_back(*value);
        start = stop + 1;
        if (stop == text.size()) break;
    }
    if (values.size() != count || start <= text.size()) return std::nullopt;
    return values;
}

EM_JS(void, tellPage, (const char* what, const char* detail), {
    const page = globalThis.formshiftPage;
    if (page && page[UTF8ToString(what)]) page[UTF8ToString(what)](UTF8ToString(detail));
});

} // namespace

WindowedGameOptions BrowserPage::options(const std::vector<std::string>& args) {
    WindowedGameOptions options;
    options.dataRoot = "/game";
    options.dataDir = "/store/formshift";
    options.paced = false;
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
        const std::string& flag = args[i];
        const std::string& value = args[i + 1];
        if (flag == "--scene") options.scene = value;
        if (flag == "--level") options.level = number(value);
        if (flag == "--replay") options.replay = value;
        if (flag == "--size")
            if (const auto size = numbers(value, 'x', 2)) options.size = {(*size)[0], (*size)[1]};
        if (flag == "--safe-area")
            if (const auto insets = numbers(value, ',', 4))
                options.safeArea = {(*insets)[0], (*insets)[1], (*insets)[2], (*insets)[3]};
    }
    return options;
}

std::string BrowserPage::widgetRect(engine::World& world, const std::string& path) {
    const engine::GameObject* object = world.find(path);
    if (!object || !object->activeInHierarchy()) return "";
    const std::optional<engine::ScreenRect> rect = world.system<engine::UiSystem>().rectOf(*object);
    if (!rect) return "";
    char text[96];
    std::snprintf(text, sizeof text, "%.1f %.1f %.1f %.1f", rect->centre.x - rect->halfSize.x,
                  rect->centre.y - rect->halfSize.y, 2.f * rect->halfSize.x, 2.f * rect->halfSize.y);
    return text;
}

bool BrowserPage::frameDue(engine::World* world) {
    const int rate = world && world->clock().targetFrameRate() > 0 ? world->clock().targetFrameRate() : 30;
    const double now = emscripten_get_now();
    // A little early still counts: animation frames come at the display's rate, not exactly on time.
    if (lastFrame_ > 0.0 && now - lastFrame_ < 1000.0 / rate - 4.0) return false;
    lastFrame_ = now;
    return true;
}

void BrowserPage::frameDrawn(engine::World* world) {
    if (!drawn_) tellPage("firstFrame", "");
    drawn_ = true;
    if (!world || world->scenes().activeSceneName() == scene_) return;
    scene_ = world->scenes().activeSceneName();
    tellPage("sceneStarted", scene_.c_str());
}

void BrowserPage::pushFocusLoss() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    if (SDL_Window* window = SDL_GL_GetCurrentWindow()) event.window.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&event);
}

void BrowserPage::failed(int code) {
    tellPage("failed", std::to_string(code).c_str());
}

void BrowserPage::ended(int code) {
    tellPage("ended", std::to_string(code).c_str());
}

} // namespace app
