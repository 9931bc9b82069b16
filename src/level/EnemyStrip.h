#pragma once

#include "platform/core/Reflect.h"
#include "platform/ui/Widget.h"

#include <vector>

class EnemyStatsLabel;

// The enemy list as a compact strip: of the entries under this object, the nearest `shown` living
// enemies are in view, nearest first, each with the picture of its kind, its health bar (which
// its health fills) and its distance from the hero in metres, one row each down from this object's
// position. The rest wait switched off.
class EnemyStrip : public engine::Behaviour {
public:
    int shown = 4;
    glm::vec2 rowSize{210.f, 58.f}; // canvas units
    float spacing = 4.f;
    // Enemies below the water line fight in the water; those well above it fly.
    float waterLine = 60.f;
    float airAbove = 6.f;

    void onUpdate() override;

    // "12 m" for 12.4 metres.
    static std::string distanceText(float metres);

    static void reflect(engine::ClassBuilder<EnemyStrip>& c);

private:
    struct Near {
        EnemyStatsLabel* entry;
        float distance;
    };
    const char* kindOf(const engine::GameObject& enemy) const;
    void arrange();

    std::vector<Near> living_;
    std::vector<EnemyStatsLabel*> inView_;
    // Every entry has started and stands where the last arrangement put it.
    bool settled_ = false;
};
