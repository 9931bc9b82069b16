#include "InputMapper.h"

#include "platform/core/World.h"
#include "platform/input/InputState.h"
#include "platform/ui/UiSystem.h"

#include <string>

namespace app {
namespace {

// Mouse look feels right at a tenth of an axis unit per pixel of movement.
constexpr float mouseSensitivity = 0.1f;

float heldAxis(const Uint8* keys, SDL_Scancode plusA, SDL_Scancode plusB, SDL_Scancode minusA,
               SDL_Scancode minusB) {
    const bool plus = keys[plusA] || keys[plusB];
    const bool minus = keys[minusA] || keys[minusB];
    return static_cast<float>(plus) - static_cast<float>(minus);
}

} // namespace

void InputMapper::beginFrame() {
    mouseX_ = 0.f;
    mouseY_ = 0.f;
    wheel_ = 0.f;
}

void InputMapper::resized(int width, int height) {
    if (width > 0 && height > 0)
        world_.system<engine::UiSystem>().setScreenSize(
            {static_cast<float>(width), static_cast<float>(height)});
}

bool InputMapper::handle(const SDL_Event& event) {
    engine::InputState& input = world_.system<engine::InputState>();
    engine::UiSystem& ui = world_.system<engine::UiSystem>();
    switch (event.type) {
    case SDL_QUIT:
        return false;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            resized(event.window.data1, event.window.data2);
        // Keys held while the window lost focus would otherwise stay down for ever.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.releaseAll();
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (event.key.repeat) break;
        const bool down = event.type == SDL_KEYDOWN;
        const SDL_Keycode key = event.key.keysym.sym;
        if (key == SDLK_q || key == SDLK_TAB) {
            const engine::Key which = key == SDLK_q ? engine::Key::Q : engine::Key::Tab;
            down ? input.pressKey(which) : input.releaseKey(which);
        } else if (key == SDLK_SPACE || key == SDLK_f) {
            const std::string fire(engine::InputState::fireButton);
            down ? input.pressButton(fire) : input.releaseButton(fire);
        } else if (key >= SDLK_1 && key <= SDLK_9) {
            const std::string name = "Weapon " + std::to_string(key - SDLK_1 + 1);
            down ? input.pressButton(name) : input.releaseButton(name);
        }
        break;
    }
    case SDL_MOUSEMOTION: {
        const glm::vec2 at(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        input.setPointerPosition(at);
        ui.pointerMove(at);
        if (event.motion.state & SDL_BUTTON_RMASK) {
            mouseX_ += static_cast<float>(event.motion.xrel) * mouseSensitivity;
            // Screen y grows downwards; looking up is positive.
            mouseY_ -= static_cast<float>(event.motion.yrel) * mouseSensitivity;
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.button != SDL_BUTTON_LEFT) break;
        const glm::vec2 at(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        input.setPointerPosition(at);
        const std::string fire(engine::InputState::fireButton);
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            input.pressPointer();
            // A click on the world, not on a control, fires until the button comes up.
            if (!ui.pointerDown(at)) {
                input.pressButton(fire);
                mouseFiring_ = true;
            }
        } else {
            input.releasePointer();
            ui.pointerUp(at);
            if (mouseFiring_) input.releaseButton(fire);
            mouseFiring_ = false;
        }
        break;
    }
    case SDL_MOUSEWHEEL:
        wheel_ += event.wheel.preciseY;
        break;
    default:
        break;
    }
    return true;
}

void InputMapper::endFrame() {
    engine::InputState& input = world_.system<engine::InputState>();
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    input.setAxis("Horizontal",
                  heldAxis(keys, SDL_SCANCODE_D, SDL_SCANCODE_RIGHT, SDL_SCANCODE_A, SDL_SCANCODE_LEFT));
    input.setAxis("Vertical",
                  heldAxis(keys, SDL_SCANCODE_W, SDL_SCANCODE_UP, SDL_SCANCODE_S, SDL_SCANCODE_DOWN));
    input.setAxis("Mouse X", mouseX_);
    input.setAxis("Mouse Y", mouseY_);
    input.setAxis("Mouse ScrollWheel", wheel_);
}

} // namespace app
