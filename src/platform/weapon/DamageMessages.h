#pragma once

namespace engine {

// The named messages through which a weapon's hit reaches a health component: each with the negated
// damage as its float argument. The game's health classes bind methods of these names.
struct DamageMessages {
    static constexpr const char* changeHealth = "ChangeHealth";
    static constexpr const char* changePlayerHealth = "ChangePlayerHealth";
};

} // namespace engine
