/*
 * Gives static access to the clock of whichever world is current; the setters change that clock
 * and store nothing in this class.
 */
#pragma once

#include <cstdint>

namespace engine {

// The current world's clock, for game code.
class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static double unscaledTime();
    static uint64_t frameCount();
    static float timeScale();
    static void setTimeScale(float scale);
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float step);
    static int targetFrameRate();
    static void setTargetFrameRate(int rate);
};

} // namespace engine
