#include "InputMapper.h"

#include "../InputRecorder.h"
#include "../WindowInput.h"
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
// endFrame() scales swipes to this height. On a 1440-pixel-high screen a 100-pixel swipe counts as
// 50 pixels, which gives 50 * 0.15 = 7.5 axis units.
constexpr float referenceHeight = 720.f;
// Controller sticks rest a little off centre.
constexpr float stickDeadZone = 0.2f;
// Axis units per frame at full right-stick deflection.
constexpr float stickLookSpeed = 6.f;
const std::string fireButton(engine::InputState::fireButton);

// The name of the first object whose widget of type T carries the shortcut and passes `accepts`,
// else "": the window maps its keys to actions, and the scene says which widget does each.
template <typename T, typename Accept>
std::string objectWithShortcut(engine::World& world, std::string_view shortcut, Accept accepts) {
    std::string found;
    world.forEachObject([&](engine::GameObject& object) {
        if (!found.empty()) return;
        const T* widget = object.getComponent<T>();
        if (widget && widget->shortcut == shortcut && accepts(object, *widget)) found = object.name();
    });
    return found;
}

template <typename T> std::string reachableWithShortcut(engine::World& world, std::string_view shortcut) {
    return objectWithShortcut<T>(world, shortcut, [](const engine::GameObject& object, const T& widget) {
        return object.activeInHierarchy() && widget.isActiveAndEnabled() && widget.interactable;
    });
}

// The widget a key works: the one that can react, else any carrying the shortcut (the world then
// ignores the input, but a recording keeps what the player pressed).
template <typename T> std::string widgetFor(engine::World& world, std::string_view shortcut) {
    const std::string reachable = reachableWithShortcut<T>(world, shortcut);
    return reachable.empty()
               ? objectWithShortcut<T>(world, shortcut, [](const auto&, const auto&) { return true; })
               : reachable;
}

// A button held down is let go even when it was hidden meanwhile.
std::string pressedWithShortcut(engine::World& world, std::string_view shortcut) {
    return objectWithShortcut<engine::Button>(
        world, shortcut,
        [](const engine::GameObject&, const engine::Button& button) { return button.isPressed(); });
}

} // namespace

InputMapper::InputMapper(engine::World& world, SDL_Window* window) : world_(world), window_(window) {
    // Fingers arrive as finger events; SDL's mouse copies of them would press everything twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Without the controller subsystem the map of controllers stays empty, so controllerAxis()
    // yields 0 and the other devices work as usual.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i))
            if (SDL_GameController* pad = SDL_GameControllerOpen(i))
                controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
}

InputMapper::~InputMapper() {
    // The controllers are closed before the subsystem that owns them is shut down.
    for (auto& [id, pad] : controllers_)
        SDL_GameControllerClose(pad);
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Only the per-frame sums are cleared. What is held (keys, fingers, fire holders) carries over,
// because its release may come many frames later.
void InputMapper::beginFrame() {
    mouseX_ = 0.f;
    mouseY_ = 0.f;
    wheel_ = 0.f;
}

// The one way from this class to the world's inputs. Anything that bypassed it would be absent
// from a recorded run.
void InputMapper::send(nlohmann::json input) {
    if (recorder_)
        recorder_->apply(std::move(input));
    else
        applyInput(world_, input, "window input");
}

void InputMapper::setAxis(std::string_view name, float value) {
    send({{"axis", name}, {"value", value}});
}

void InputMapper::switchButton(std::string_view name, bool down) {
    send({{down ? "pressButton" : "releaseButton", name}});
}

void InputMapper::switchKey(engine::Key key, bool down) {
    send({{down ? "pressKey" : "releaseKey", engine::keyName(key)}});
}

void InputMapper::clickButton(std::string_view shortcut) {
    if (const std::string name = widgetFor<engine::Button>(world_, shortcut); !name.empty())
        send({{"clickButton", name}});
}

void InputMapper::resized(int width, int height) {
    // A size with a zero or negative side is dropped, so the world keeps the last usable screen
    // size.
    if (width > 0 && height > 0) send({{"screenSize", {width, height}}});
}

// Counts the devices that hold fire and sends the resulting state, not the single event. With F
// and the left mouse button both down the count is 2; letting go of the mouse leaves 1 and fire
// stays pressed, and letting go of F makes it 0 and releases it. The floor at 0 matters after
// focusLost() has reset the count: a release that arrives late would otherwise make it -1 and
// swallow the next press.
void InputMapper::fire(bool down) {
    fireHolders_ = std::max(fireHolders_ + (down ? 1 : -1), 0);
    switchButton(fireButton, fireHolders_ > 0);
}

// Holds or lets go of an on-screen button by the keyboard or a controller, as a finger would.
void InputMapper::holdButton(std::string_view shortcut, bool down) {
    std::string name = down ? std::string() : pressedWithShortcut(world_, shortcut);
    if (name.empty()) name = widgetFor<engine::Button>(world_, shortcut);
    if (!name.empty()) send({{"holdButton", name}, {"down", down}});
}

void InputMapper::togglePause() {
    for (const char* shortcut : {"resume", "pause"})
        if (!reachableWithShortcut<engine::Button>(world_, shortcut).empty()) {
            clickButton(shortcut);
            return;
        }
}

// In a level the form slider is moved and let go; in the menu the form's button is clicked.
void InputMapper::chooseForm(float sliderValue, std::string_view form) {
    if (const std::string slider = reachableWithShortcut<engine::Slider>(world_, "form"); !slider.empty())
        send({{"moveSlider", slider}, {"value", sliderValue}});
    else
        clickButton(form);
}

void InputMapper::toggleFullscreen() {
    // SDL_WINDOW_FULLSCREEN_DESKTOP consists of more than one bit and includes that of
    // SDL_WINDOW_FULLSCREEN, so a non-zero result means either kind of fullscreen.
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void InputMapper::focusLost() {
    // Keys and fingers held while the window lost focus would otherwise stay down for ever, and a
    // level left in the background pauses, as on a phone when a call comes in.
    send({{"releaseAll", true}});
    send({{"cancelPointers", true}});
    held_.fill(false);
    fireHolders_ = 0;
    mouseFires_ = false;
    if (!reachableWithShortcut<engine::Button>(world_, "pause").empty()) clickButton("pause");
}

void InputMapper::key(const SDL_KeyboardEvent& event) {
    if (event.repeat) return;
    const bool down = event.type == SDL_KEYDOWN;
    if (event.keysym.scancode >= 0 && event.keysym.scancode < SDL_NUM_SCANCODES)
        held_[event.keysym.scancode] = down;
    if (overlay_ && overlay_->covers()) {
        if (down && event.keysym.sym == SDLK_ESCAPE) overlay_->back();
        return;
    }
    const SDL_Keycode key = event.keysym.sym;
    switch (key) {
    case SDLK_q:
    case SDLK_TAB: {
        switchKey(key == SDLK_q ? engine::Key::Q : engine::Key::Tab, down);
        return;
    }
    case SDLK_f:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        fire(down);
        return;
    case SDLK_SPACE:
        holdButton("rise", down);
        return;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        holdButton("sink", down);
        return;
    default:
        break;
    }
    if (key >= SDLK_1 && key <= SDLK_9) {
        switchButton("Weapon " + std::to_string(key - SDLK_1 + 1), down);
        return;
    }
    if (!down) return;
    if (key == SDLK_ESCAPE || key == SDLK_p) togglePause();
    if (key == SDLK_z) chooseForm(1.f, "person");
    if (key == SDLK_x) chooseForm(0.f, "fish");
    if (key == SDLK_c) chooseForm(0.5f, "bee");
    if (key == SDLK_b) clickButton("bomb");
    if (key == SDLK_F11 || (key == SDLK_RETURN && (event.keysym.mod & KMOD_ALT))) toggleFullscreen();
}

void InputMapper::controllerButton(const SDL_ControllerButtonEvent& event) {
    const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
    switch (event.button) {
    case SDL_CONTROLLER_BUTTON_A:
        holdButton("rise", down);
        break;
    case SDL_CONTROLLER_BUTTON_B:
        holdButton("sink", down);
        break;
    case SDL_CONTROLLER_BUTTON_X:
        if (down) clickButton("bomb");
        break;
    case SDL_CONTROLLER_BUTTON_Y:
        switchKey(engine::Key::Tab, down);
        break;
    case SDL_CONTROLLER_BUTTON_BACK:
        switchKey(engine::Key::Q, down);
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
        if (down) chooseForm(1.f, "person");
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        if (down) chooseForm(0.f, "fish");
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        if (down) chooseForm(0.5f, "bee");
        break;
    default:
        break;
    }
}

void InputMapper::mouseButton(const SDL_MouseButtonEvent& event) {
    // Mouse events that SDL makes from touches are dropped even if the hint set in the constructor
    // has no effect; finger() handles those touches itself.
    if (event.which == SDL_TOUCH_MOUSEID || event.button != SDL_BUTTON_LEFT) return;
    const glm::vec2 at(static_cast<float>(event.x), static_cast<float>(event.y));
    // The overlay takes presses only. A release still goes on to the world, so a button pressed
    // before the overlay appeared does not stay down.
    if (event.type == SDL_MOUSEBUTTONDOWN && overlay_ && overlay_->covers()) {
        overlay_->tap(at);
        return;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        // The press is sent before isLooking() is asked, because it is the routing of this press
        // that decides whether the pointer landed on open view or on a widget.
        send({{"pointerDown", {at.x, at.y}}});
        // The mouse on open view is the desktop's trigger finger.
        if (world_.system<engine::UiSystem>().isLooking(engine::UiSystem::primaryPointer) && !mouseFires_) {
            mouseFires_ = true;
            fire(true);
        }
        return;
    }
    send({{"pointerUp", {at.x, at.y}}});
    // Fire is released only if this mouse press started it. Letting go after a click on a widget
    // must not take away a hold that belongs to the keyboard or the controller.
    if (mouseFires_) {
        mouseFires_ = false;
        fire(false);
    }
}

void InputMapper::finger(const SDL_TouchFingerEvent& event) {
    const glm::vec2 screen = world_.system<engine::UiSystem>().screenSize();
    // SDL reports touches as fractions of the window, so they are scaled to pixels: 0.5 across a
    // 1280-pixel-wide screen is 640.
    const glm::vec2 at(event.x * screen.x, event.y * screen.y);
    if (event.type == SDL_FINGERDOWN && overlay_ && overlay_->covers()) {
        overlay_->tap(at);
        return;
    }
    if (event.type == SDL_FINGERDOWN) {
        // SDL's finger ids are swapped for small numbers that count up and are not used again, so
        // a new touch is not mistaken for an earlier one.
        const engine::PointerId pointer = nextFinger_++;
        fingers_[event.fingerId] = pointer;
        send({{"touch", "down"}, {"finger", pointer}, {"at", {at.x, at.y}}});
        // The first finger is also the primary pointer that game code may read.
        if (fingers_.size() == 1) send({{"pointerHeld", {at.x, at.y}}});
        return;
    }
    const auto known = fingers_.find(event.fingerId);
    // A finger whose touch-down went to the overlay was not entered in the map, so its later
    // movement and release are ignored.
    if (known == fingers_.end()) return;
    if (event.type == SDL_FINGERMOTION) {
        send({{"touch", "move"}, {"finger", known->second}, {"at", {at.x, at.y}}});
        return;
    }
    send({{"touch", "up"}, {"finger", known->second}, {"at", {at.x, at.y}}});
    fingers_.erase(known);
    // The primary pointer is let go when the last finger lifts, even if the finger that first set
    // it left earlier.
    if (fingers_.empty()) send({{"pointerHeld", false}});
}

bool InputMapper::handle(const SDL_Event& event) {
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
        send({{"pointerMove", {event.motion.x, event.motion.y}}});
        // Several motion events can arrive in one frame, so they are added up: 10 and then 20
        // pixels to the right give 3 axis units. Without the right button the pointer moves but
        // the view does not.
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
        // For a removal SDL gives the instance id, which is the key of this map; for an added
        // device the same field holds a device index, which is why that case looks the id up
        // first.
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
        // The controllers compete and are not summed, so two pads pushed halfway do not make a
        // full deflection.
        if (std::abs(value) > std::abs(strongest)) strongest = value;
    }
    if (std::abs(strongest) < stickDeadZone) return 0.f;
    // The rest of the range is stretched back to full, so the value rises from 0 at the edge of
    // the dead zone instead of jumping: 0.6 becomes (0.6 - 0.2) / 0.8 = 0.5. The clamp is for
    // SDL's lowest value, -32768, which divided by 32767 falls slightly below -1.
    return std::clamp((strongest - std::copysign(stickDeadZone, strongest)) / (1.f - stickDeadZone), -1.f,
                      1.f);
}

// Either key of a pair counts once, and opposite keys cancel to 0.
float InputMapper::heldAxis(SDL_Scancode plusA, SDL_Scancode plusB, SDL_Scancode minusA,
                            SDL_Scancode minusB) const {
    const bool plus = held_[plusA] || held_[plusB];
    const bool minus = held_[minusA] || held_[minusB];
    return static_cast<float>(plus) - static_cast<float>(minus);
}

void InputMapper::endFrame() {
    engine::UiSystem& ui = world_.system<engine::UiSystem>();
    // Keyboard and stick are added and then limited, so D together with a half-pushed stick gives
    // 1 and not 1.5.
    const float h =
        std::clamp(heldAxis(SDL_SCANCODE_D, SDL_SCANCODE_RIGHT, SDL_SCANCODE_A, SDL_SCANCODE_LEFT) +
                       controllerAxis(SDL_CONTROLLER_AXIS_LEFTX),
                   -1.f, 1.f);
    // Controller y grows downwards.
    const float v = std::clamp(heldAxis(SDL_SCANCODE_W, SDL_SCANCODE_UP, SDL_SCANCODE_S, SDL_SCANCODE_DOWN) -
                                   controllerAxis(SDL_CONTROLLER_AXIS_LEFTY),
                               -1.f, 1.f);
    const bool steering = h != 0.f || v != 0.f;
    // After letting go, one more frame sends the zeros. From then on nothing is sent, so the
    // values of the on-screen joystick are not overwritten.
    if (steering || steeredLastFrame_) {
        setAxis("Horizontal", h);
        setAxis("Vertical", v);
    }
    steeredLastFrame_ = steering;

    const glm::vec2 swipe = ui.takeLookSwipe() * (referenceHeight / std::max(ui.screenSize().y, 1.f));
    // The look and wheel axes are sent every frame, zeros included, so that one frame's movement
    // does not carry on into the next.
    setAxis("Mouse X", mouseX_ + swipe.x * swipeSensitivity +
                           controllerAxis(SDL_CONTROLLER_AXIS_RIGHTX) * stickLookSpeed);
    setAxis("Mouse Y", mouseY_ - swipe.y * swipeSensitivity -
                           controllerAxis(SDL_CONTROLLER_AXIS_RIGHTY) * stickLookSpeed);
    setAxis("Mouse ScrollWheel", wheel_);

    // The right trigger fires while it is pulled past half way.
    static constexpr float triggerPull = 0.5f;
    // controllerAxis() has already removed the dead zone, so 0.5 here matches a raw pull of 0.6.
    const bool trigger = controllerAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > triggerPull;
    // fire() is called on a change only; calling it each frame would add a holder every time.
    if (trigger != triggerFires_) {
        triggerFires_ = trigger;
        fire(trigger);
    }
}

} // namespace app
