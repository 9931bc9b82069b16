#include "InputMapper.h"

#include "AdOverlay.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/InputState.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace app {
namespace {

// Mouse look feels right at a tenth of an axis unit per pixel of movement.
constexpr float mouseSensitivity = 0.1f;
// A swipe turns the view by the same part of a turn on any screen: axis units per pixel of a
// 720-pixel-high screen.
constexpr float swipeSensitivity = 0.15f;
constexpr float referenceHeight = 720.f;
// Controller sticks rest a little off centre.
constexpr float stickDeadZone = 0.2f;
// Axis units per frame at full right-stick deflection.
constexpr float stickLookSpeed = 6.f;
const std::string fireButton(engine::InputState::fireButton);

float heldAxis(const Uint8* keys, SDL_Scancode plusA, SDL_Scancode plusB, SDL_Scancode minusA,
               SDL_Scancode minusB) {
    const bool plus = keys[plusA] || keys[plusB];
    const bool minus = keys[minusA] || keys[minusB];
    return static_cast<float>(plus) - static_cast<float>(minus);
}

// The first active object of that name with a component of type T that can react, else null.
template <typename T> T* activeWith(engine::World& world, std::string_view name) {
    T* found = nullptr;
    world.forEachObject([&](engine::GameObject& object) {
        if (found || object.name() != name || !object.activeInHierarchy()) return;
        auto* component = object.getComponent<T>();
        if (component && component->isActiveAndEnabled() && component->interactable) found = component;
    });
    return found;
}

} // namespace

InputMapper::InputMapper(engine::World& world, SDL_Window* window) : world_(world), window_(window) {
    // Fingers arrive as finger events; SDL's mouse copies of them would press everything twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i))
            if (SDL_GameController* pad = SDL_GameControllerOpen(i))
                controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
}

InputMapper::~InputMapper() {
    for (auto& [id, pad] : controllers_)
        SDL_GameControllerClose(pad);
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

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

void InputMapper::fire(bool down) {
    engine::InputState& input = world_.system<engine::InputState>();
    fireHolders_ = std::max(fireHolders_ + (down ? 1 : -1), 0);
    fireHolders_ > 0 ? input.pressButton(fireButton) : input.releaseButton(fireButton);
}

// Holds or lets go of an on-screen button by the keyboard or a controller, as a finger would.
void InputMapper::holdButton(std::string_view object, bool down) {
    if (down) {
        if (auto* button = activeWith<engine::Button>(world_, object)) button->press();
        return;
    }
    world_.forEachObject([&](engine::GameObject& o) {
        if (o.name() != object) return;
        if (auto* button = o.getComponent<engine::Button>(); button && button->isPressed()) button->release();
    });
}

void InputMapper::togglePause() {
    for (const char* name : {"ResumeButton", "PauseButton"})
        if (auto* button = activeWith<engine::Button>(world_, name)) {
            button->click();
            return;
        }
}

// In a level the form slider is moved and let go; in the menu the form's button is clicked.
void InputMapper::chooseForm(float sliderValue, std::string_view menuButton) {
    if (auto* slider = activeWith<engine::Slider>(world_, "PlayerSlider")) {
        if (slider->beginDrag() && slider->drag(sliderValue)) slider->release();
        return;
    }
    if (auto* button = activeWith<engine::Button>(world_, menuButton)) button->click();
}

void InputMapper::toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void InputMapper::focusLost() {
    // Keys and fingers held while the window lost focus would otherwise stay down for ever, and a
    // level left in the background pauses, as on a phone when a call comes in.
    world_.system<engine::InputState>().releaseAll();
    world_.system<engine::UiSystem>().cancelPointers();
    fireHolders_ = 0;
    mouseFires_ = false;
    if (auto* pause = activeWith<engine::Button>(world_, "PauseButton")) pause->click();
}

void InputMapper::key(const SDL_KeyboardEvent& event) {
    if (event.repeat) return;
    if (overlay_ && overlay_->covers()) {
        if (event.type == SDL_KEYDOWN && event.keysym.sym == SDLK_ESCAPE) overlay_->back();
        return;
    }
    engine::InputState& input = world_.system<engine::InputState>();
    const bool down = event.type == SDL_KEYDOWN;
    const SDL_Keycode key = event.keysym.sym;
    switch (key) {
    case SDLK_q:
    case SDLK_TAB: {
        const engine::Key which = key == SDLK_q ? engine::Key::Q : engine::Key::Tab;
        down ? input.pressKey(which) : input.releaseKey(which);
        return;
    }
    case SDLK_f:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        fire(down);
        return;
    case SDLK_SPACE:
        holdButton("UpButton", down);
        return;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        holdButton("DownButton", down);
        return;
    default:
        break;
    }
    if (key >= SDLK_1 && key <= SDLK_9) {
        const std::string name = "Weapon " + std::to_string(key - SDLK_1 + 1);
        down ? input.pressButton(name) : input.releaseButton(name);
        return;
    }
    if (!down) return;
    if (key == SDLK_ESCAPE || key == SDLK_p) togglePause();
    if (key == SDLK_z) chooseForm(1.f, "PersonButton");
    if (key == SDLK_x) chooseForm(0.f, "FishButton");
    if (key == SDLK_c) chooseForm(0.5f, "BeeButton");
    if (key == SDLK_b)
        if (auto* bomb = activeWith<engine::Button>(world_, "BombButton")) bomb->click();
    if (key == SDLK_F11 || (key == SDLK_RETURN && (event.keysym.mod & KMOD_ALT))) toggleFullscreen();
}

void InputMapper::controllerButton(const SDL_ControllerButtonEvent& event) {
    engine::InputState& input = world_.system<engine::InputState>();
    const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
    switch (event.button) {
    case SDL_CONTROLLER_BUTTON_A:
        holdButton("UpButton", down);
        break;
    case SDL_CONTROLLER_BUTTON_B:
        holdButton("DownButton", down);
        break;
    case SDL_CONTROLLER_BUTTON_X:
        if (down)
            if (auto* bomb = activeWith<engine::Button>(world_, "BombButton")) bomb->click();
        break;
    case SDL_CONTROLLER_BUTTON_Y:
        down ? input.pressKey(engine::Key::Tab) : input.releaseKey(engine::Key::Tab);
        break;
    case SDL_CONTROLLER_BUTTON_BACK:
        down ? input.pressKey(engine::Key::Q) : input.releaseKey(engine::Key::Q);
        break;
    case SDL_CONTROLLER_BUTTON_START:
        if (down) togglePause();
        break;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        // The shoulders step through the weapons as the wheel does.
        if (down) wheel_ += event.button == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER ? 1.f : -1.f;
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        if (down) chooseForm(1.f, "PersonButton");
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        if (down) chooseForm(0.f, "FishButton");
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        if (down) chooseForm(0.5f, "BeeButton");
        break;
    default:
        break;
    }
}

void InputMapper::mouseButton(const SDL_MouseButtonEvent& event) {
    if (event.which == SDL_TOUCH_MOUSEID || event.button != SDL_BUTTON_LEFT) return;
    engine::InputState& input = world_.system<engine::InputState>();
    engine::UiSystem& ui = world_.system<engine::UiSystem>();
    const glm::vec2 at(static_cast<float>(event.x), static_cast<float>(event.y));
    input.setPointerPosition(at);
    if (event.type == SDL_MOUSEBUTTONDOWN && overlay_ && overlay_->covers()) {
        overlay_->tap(at);
        return;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        input.pressPointer();
        ui.pointerDown(engine::UiSystem::primaryPointer, at);
        // The mouse on open view is the desktop's trigger finger.
        if (ui.isLooking(engine::UiSystem::primaryPointer) && !mouseFires_) {
            mouseFires_ = true;
            fire(true);
        }
        return;
    }
    input.releasePointer();
    ui.pointerUp(engine::UiSystem::primaryPointer, at);
    if (mouseFires_) {
        mouseFires_ = false;
        fire(false);
    }
}

void InputMapper::finger(const SDL_TouchFingerEvent& event) {
    engine::UiSystem& ui = world_.system<engine::UiSystem>();
    const glm::vec2 at(event.x * ui.screenSize().x, event.y * ui.screenSize().y);
    if (event.type == SDL_FINGERDOWN && overlay_ && overlay_->covers()) {
        overlay_->tap(at);
        return;
    }
    if (event.type == SDL_FINGERDOWN) {
        const engine::PointerId pointer = nextFinger_++;
        fingers_[event.fingerId] = pointer;
        ui.pointerDown(pointer, at);
        // The first finger is also the primary pointer that game code may read.
        if (fingers_.size() == 1) {
            engine::InputState& input = world_.system<engine::InputState>();
            input.setPointerPosition(at);
            input.pressPointer();
        }
        return;
    }
    const auto known = fingers_.find(event.fingerId);
    if (known == fingers_.end()) return;
    if (event.type == SDL_FINGERMOTION) {
        ui.pointerMove(known->second, at);
        return;
    }
    ui.pointerUp(known->second, at);
    fingers_.erase(known);
    if (fingers_.empty()) world_.system<engine::InputState>().releasePointer();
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
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
            event.window.event == SDL_WINDOWEVENT_MINIMIZED)
            focusLost();
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        key(event.key);
        break;
    case SDL_MOUSEMOTION: {
        if (event.motion.which == SDL_TOUCH_MOUSEID) break;
        const glm::vec2 at(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        input.setPointerPosition(at);
        ui.pointerMove(engine::UiSystem::primaryPointer, at);
        if (event.motion.state & SDL_BUTTON_RMASK) {
            mouseX_ += static_cast<float>(event.motion.xrel) * mouseSensitivity;
            // Screen y grows downwards; looking up is positive.
            mouseY_ -= static_cast<float>(event.motion.yrel) * mouseSensitivity;
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        mouseButton(event.button);
        break;
    case SDL_MOUSEWHEEL:
        wheel_ += event.wheel.preciseY;
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        finger(event.tfinger);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which))
            controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (const auto pad = controllers_.find(event.cdevice.which); pad != controllers_.end()) {
            SDL_GameControllerClose(pad->second);
            controllers_.erase(pad);
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        controllerButton(event.cbutton);
        break;
    default:
        break;
    }
    return true;
}

// The strongest deflection of that axis over the connected controllers, -1 ... 1, dead zone removed.
float InputMapper::controllerAxis(SDL_GameControllerAxis axis) const {
    float strongest = 0.f;
    for (const auto& [id, pad] : controllers_) {
        const float value = static_cast<float>(SDL_GameControllerGetAxis(pad, axis)) / 32767.f;
        if (std::abs(value) > std::abs(strongest)) strongest = value;
    }
    if (std::abs(strongest) < stickDeadZone) return 0.f;
    return std::clamp((strongest - std::copysign(stickDeadZone, strongest)) / (1.f - stickDeadZone), -1.f,
                      1.f);
}

void InputMapper::endFrame() {
    engine::InputState& input = world_.system<engine::InputState>();
    engine::UiSystem& ui = world_.system<engine::UiSystem>();
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    const float h =
        std::clamp(heldAxis(keys, SDL_SCANCODE_D, SDL_SCANCODE_RIGHT, SDL_SCANCODE_A, SDL_SCANCODE_LEFT) +
                       controllerAxis(SDL_CONTROLLER_AXIS_LEFTX),
                   -1.f, 1.f);
    // Controller y grows downwards.
    const float v =
        std::clamp(heldAxis(keys, SDL_SCANCODE_W, SDL_SCANCODE_UP, SDL_SCANCODE_S, SDL_SCANCODE_DOWN) -
                       controllerAxis(SDL_CONTROLLER_AXIS_LEFTY),
                   -1.f, 1.f);
    const bool steering = h != 0.f || v != 0.f;
    if (steering || steeredLastFrame_) {
        input.setAxis("Horizontal", h);
        input.setAxis("Vertical", v);
    }
    steeredLastFrame_ = steering;

    const glm::vec2 swipe = ui.takeLookSwipe() * (referenceHeight / std::max(ui.screenSize().y, 1.f));
    input.setAxis("Mouse X", mouseX_ + swipe.x * swipeSensitivity +
                                 controllerAxis(SDL_CONTROLLER_AXIS_RIGHTX) * stickLookSpeed);
    input.setAxis("Mouse Y", mouseY_ - swipe.y * swipeSensitivity -
                                 controllerAxis(SDL_CONTROLLER_AXIS_RIGHTY) * stickLookSpeed);
    input.setAxis("Mouse ScrollWheel", wheel_);

    // The right trigger fires while it is pulled past half way.
    static constexpr float triggerPull = 0.5f;
    const bool trigger = controllerAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > triggerPull;
    if (trigger != triggerFires_) {
        triggerFires_ = trigger;
        fire(trigger);
    }
}

} // namespace app
