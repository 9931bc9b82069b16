#pragma once

#include "platform/core/World.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzzing {

// The input as text, for the readers.
inline std::string_view textOf(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Runs a few frames, so that what the loaded data starts (hooks, copies, routines) runs too.
inline void runFrames(engine::World& world, int frames) {
    for (int i = 0; i < frames; ++i)
        world.tick(1.f / 30.f);
}

// Quiets the debug log: every rejected input would otherwise print a line to the console.
void quietLog();

} // namespace fuzzing
