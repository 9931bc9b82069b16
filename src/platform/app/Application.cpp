/*
 * Forwards static calls to the systems and clock of the world that is current at the time of the
 * call. Quitting only sets a flag, which stays set until it is cleared.
 */
#include "platform/app/Application.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/InputState.h"

#include <string>

namespace engine {

void Application::quit() {
    World::current().system<Application>().requestQuit();
}

bool Application::quitRequested() {
    return World::current().system<Application>().isQuitRequested();
}

void Application::setCursorVisible(bool visible) {
    World::current().system<InputState>().setCursorVisible(visible);
}

bool Application::cursorVisible() {
    return World::current().system<InputState>().cursorVisible();
}

void Application::setTargetFrameRate(int rate) {
    // Zero and negative rates return early, so the previous rate stays in force.
    if (rate < 1) {
        Log::warning("Application: ignored target frame rate " + std::to_string(rate));
        return;
    }
    World::current().clock().setTargetFrameRate(rate);
}

int Application::targetFrameRate() {
    return World::current().clock().targetFrameRate();
}

} // namespace engine
