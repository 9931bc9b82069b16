#pragma once

#include <SDL.h>

namespace engine {
class World;
}

namespace app {

// Turns the window's events into the world's input: the keyboard and the right-button mouse look
// into axes, keys and weapon buttons; the primary pointer (mouse, or a finger through SDL's touch
// mouse) into the interface's pointer routing and the input's pointer state.
class InputMapper {
public:
    explicit InputMapper(engine::World& world) : world_(world) {}

    // Call once per frame before the events of that frame.
    void beginFrame();
    // Returns false when the event asks the game to close.
    bool handle(const SDL_Event& event);
    // Sets the axes that come from what is held and what moved during the frame.
    void endFrame();

    // The window's size in pixels changed (also at start).
    void resized(int width, int height);

private:
    engine::World& world_;
    float mouseX_ = 0.f;
    float mouseY_ = 0.f;
    float wheel_ = 0.f;
    bool mouseFiring_ = false; // the left button went down on the world, not on a control
};

} // namespace app
