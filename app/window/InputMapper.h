#pragma once

#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"

#include <SDL.h>
#include <array>
#include <map>
#include <nlohmann/json.hpp>
#include <string_view>

namespace engine {
class World;
}

namespace app {

class AdOverlay;
class InputRecorder;

// Turns the window's events into the world's input. Everything it does to the world is one of the
// inputs of WindowInput.h, handed to the world, or to a recorder that keeps it, so that a replay of
// a recorded run sees exactly what the window did.
// - Touch: every finger goes to the interface's pointer routing (buttons, sliders, the joystick),
//   and a finger that lands on open view swipes to look around. The mouse is one more finger.
// - Keyboard: WASD or the arrows walk and steer, F or Ctrl fires, Esc or P pauses and resumes,
//   Tab targets, 1-9 choose weapons, Q slows time, Z/X/C choose person, fish and bee, Space and
//   Shift rise and sink, B drops a bomb, F11 or Alt+Enter toggles fullscreen.
// - Mouse: the left button on open view fires and drags the view, the right button drags the view,
//   the wheel changes weapons.
// - Game controllers (SDL's controller API): the left stick walks, the right stick looks, the right
//   trigger fires, A and B rise and sink, X bombs, Y targets, the shoulders change weapons, Start
//   pauses, Back slows time, the pad's left, up and right choose person, fish and bee.
class InputMapper {
public:
    InputMapper(engine::World& world, SDL_Window* window);
    ~InputMapper();
    InputMapper(const InputMapper&) = delete;
    InputMapper& operator=(const InputMapper&) = delete;

    // Call once per frame before the events of that frame.
    void beginFrame();
    // Returns false when the event asks the game to close.
    bool handle(const SDL_Event& event);
    // Sets the axes that come from what is held and what moved during the frame.
    void endFrame();

    // The window's size in pixels changed (also at start).
    void resized(int width, int height);
    // While it covers the screen, taps and keys go to it.
    void setOverlay(AdOverlay* overlay) { overlay_ = overlay; }
    // While set, every input goes through it.
    void setRecorder(InputRecorder* recorder) { recorder_ = recorder; }

private:
    void send(nlohmann::json input);
    void setAxis(std::string_view name, float value);
    void switchButton(std::string_view name, bool down);
    void switchKey(engine::Key key, bool down);
    // The first reachable button whose shortcut is `shortcut`; none: nothing happens.
    void clickButton(std::string_view shortcut);
    void key(const SDL_KeyboardEvent& event);
    void controllerButton(const SDL_ControllerButtonEvent& event);
    void mouseButton(const SDL_MouseButtonEvent& event);
    void finger(const SDL_TouchFingerEvent& event);
    void focusLost();
    void fire(bool down);
    void holdButton(std::string_view shortcut, bool down);
    float heldAxis(SDL_Scancode plusA, SDL_Scancode plusB, SDL_Scancode minusA, SDL_Scancode minusB) const;
    void togglePause();
    void chooseForm(float sliderValue, std::string_view form);
    void toggleFullscreen();
    float controllerAxis(SDL_GameControllerAxis axis) const;

    engine::World& world_;
    SDL_Window* window_;
    AdOverlay* overlay_ = nullptr;
    InputRecorder* recorder_ = nullptr;
    // The keys held, as the key events of this window told (synthetic events too).
    std::array<bool, SDL_NUM_SCANCODES> held_{};
    float mouseX_ = 0.f;
    float mouseY_ = 0.f;
    float wheel_ = 0.f;
    // Fire is held by the keyboard, the mouse and the controller independently.
    int fireHolders_ = 0;
    bool mouseFires_ = false;
    bool triggerFires_ = false;
    // Whether the keyboard or a controller moved the hero last frame: once they let go they set
    // the walk axes back to 0, and until then they leave them to the on-screen joystick.
    bool steeredLastFrame_ = false;
    std::map<SDL_FingerID, engine::PointerId> fingers_;
    engine::PointerId nextFinger_ = 1;
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
};

} // namespace app
