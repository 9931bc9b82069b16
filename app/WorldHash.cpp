#include "WorldHash.h"

#include "platform/core/World.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneDump.h"

#include <cstdio>
#include <random>

namespace app {

namespace {

// FNV-1a: stable across runs and machines of the same build.
void mix(uint64_t& hash, std::string_view text) {
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
}

} // namespace

uint64_t worldHash(engine::World& world) {
    uint64_t hash = 14695981039346656037ull;
    mix(hash, engine::dumpScene(world).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    // What the dump leaves out: the bodies' velocities and where the random sequence stands.
    world.forEachObject([&](engine::GameObject& object) {
        if (const auto* body = object.getComponent<engine::RigidBody>()) {
            const engine::Vec3 v = body->velocity();
            mix(hash, std::string_view(reinterpret_cast<const char*>(&v), sizeof v));
        }
    });
    std::mt19937_64 random = world.random().engine();
    mix(hash, std::to_string(random()));
    return hash;
}

std::string hashLine(uint64_t frame, uint64_t hash) {
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return "[hash] frame " + std::to_string(frame) + " " + digits;
}

} // namespace app
