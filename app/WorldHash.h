#pragma once

#include <cstdint>
#include <string>

namespace engine {
class World;
}

namespace app {

// A 64-bit hash of the world's whole state as the scene dump sees it (every object's flags, pose and
// component fields, the time, the time scale): two runs that agree on it agree on everything the
// dump shows.
uint64_t worldHash(engine::World& world);

// "[hash] frame N XXXXXXXXXXXXXXXX", the line a run prints after frame N (the Nth frame played).
std::string hashLine(uint64_t frame, uint64_t hash);

} // namespace app
