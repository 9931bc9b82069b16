#pragma once

#include "platform/core/Color.h"
#include "platform/core/Reflect.h"

#include <string>
#include <vector>

namespace engine {

// A drawn effect of small see-through puffs around its object, with no bodies and no part in the
// simulation: the puffs follow from the time since the effect was switched on, so headless runs and
// the window agree without storing anything.
// - "explosion": `count` puffs burst out to `radius` and fade over `duration` seconds, from a white
//   flash through `color` to smoke; switched on again, it bursts again.
// - "bubbles": `count` bubbles rise `radius` above the object, each every `duration` seconds, for as
//   long as the effect is on.
class ParticleEffect : public Behaviour {
public:
    std::string kind = "explosion";
    Color color{1.f, 0.55f, 0.15f, 1.f};
    int count = 24;
    float size = 0.6f;    // a puff's width
    float radius = 3.f;   // how far the puffs go
    float duration = 1.f; // seconds of a burst, or of one bubble's rise

    // One puff in the effect's own space.
    struct Puff {
        Vec3 offset{0.f};
        float width = 0.f;
        Color color;
    };
    // The puffs `age` seconds after the effect was switched on (none once a burst is over, or for an
    // unknown kind).
    void puffsAt(float age, std::vector<Puff>& out) const;
    // Seconds (scaled game time) since it was last switched on.
    float age() const;

    void onEnable() override;
    static void reflect(ClassBuilder<ParticleEffect>& c);

private:
    void burst(float age, std::vector<Puff>& out) const;
    void bubbles(float age, std::vector<Puff>& out) const;
    float startedAt_ = 0.f;
};

} // namespace engine
