#pragma once

#include <string>
#include <vector>

namespace engine {

class World;

// The consistency checks of a world between frames: its frame lists against the behaviours' own
// state, its tag index against a walk of the scene, and each system's own check. The validation
// build (FORMSHIFT_VALIDATE) runs them at the end of every frame.
class WorldValidator {
public:
    explicit WorldValidator(const World& world) : world_(world) {}

    // Every broken rule found, one line each; empty when all hold.
    std::vector<std::string> problems() const;

private:
    void checkLists(std::vector<std::string>& problems) const;
    void checkBehaviours(std::vector<std::string>& problems) const;
    void checkTagIndex(std::vector<std::string>& problems) const;

    const World& world_;
};

} // namespace engine
