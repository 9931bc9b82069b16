// The game in a browser page: the window's game driven by the page's animation frames, its store on
// the browser's persistent storage (mounted by page.js before main runs and written back after each
// save), a hidden page taken for a lost focus.

#include "../window/WindowedGame.h"
#include "BrowserPage.h"
#include "StoreWriteBack.h"
#include "platform/core/World.h"
#include "platform/store/SettingsStore.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<app::WindowedGame> game;
std::unique_ptr<app::StoreWriteBack> storeWriteBack;
app::BrowserPage page;

void endGame() {
    emscripten_cancel_main_loop();
    const int code = game->finish();
    storeWriteBack->check();
    game.reset();
    page.ended(code);
}

void playFrameNow() {
    const bool goesOn = game->frame();
    storeWriteBack->check();
    page.frameDrawn(game->world());
    if (!goesOn) endGame();
}

void playFrame() {
    if (page.frameDue(game->world())) playFrameNow();
}

// A lost focus played at once, whether or not a frame is due: the page may get no frame after it.
void pauseNow() {
    page.pushFocusLoss();
    playFrameNow();
}

EM_BOOL visibilityChanged(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    // The page gets no animation frames while hidden: the pause (and its save) happens now.
    if (event->hidden && game) pauseNow();
    return EM_FALSE;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::optional<app::WindowedGameOptions> options = app::BrowserPage::options(args, std::cerr);
    if (!options) {
        page.failed(2);
        return 2;
    }
    storeWriteBack = std::make_unique<app::StoreWriteBack>(options->dataDir);
    game = std::make_unique<app::WindowedGame>(std::move(*options));
    if (!game->start(std::cerr)) {
        page.failed(game->startFailure().value_or(1));
        return 1;
    }
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, visibilityChanged);
    emscripten_set_main_loop(playFrame, 0, EM_FALSE);
    return 0;
}

// Where a widget is on the screen, for the page's tests: "x y w h" in CSS pixels, or "" when absent.
extern "C" EMSCRIPTEN_KEEPALIVE const char* formshift_widget_rect(const char* path) {
    static std::string answer;
    answer = game ? app::BrowserPage::widgetRect(*game->world(), path) : "";
    return answer.c_str();
}

// The last frame's input and the state of the sticks and sliders at `paths`, for the page's tests.
extern "C" EMSCRIPTEN_KEEPALIVE const char* formshift_input(const char* paths) {
    static std::string answer;
    answer = game ? app::BrowserPage::inputReport(*game->world(), paths) : "";
    return answer.c_str();
}

// The page can show the game no longer (its graphics were taken away): the level pauses and saves
// as on a lost focus, and no frame runs after it.
extern "C" EMSCRIPTEN_KEEPALIVE void formshift_halt() {
    if (!game) return;
    pauseNow();
    emscripten_pause_main_loop();
}

// The page turned: new safe-area insets, in CSS pixels.
extern "C" EMSCRIPTEN_KEEPALIVE void formshift_set_safe_area(int left, int top, int right, int bottom) {
    if (game) game->setSafeArea({left, top, right, bottom});
}

// A saved setting of the running game ("LevelComplete"), for the page's tests; -1 when not set.
extern "C" EMSCRIPTEN_KEEPALIVE int formshift_setting(const char* key) {
    engine::World* world = game ? game->world() : nullptr;
    return world && world->settings().hasKey(key) ? world->settings().getInt(key) : -1;
}
