#pragma once

#include <vector>

#include "combat/Health.h"
#include "platform/core/Reflect.h"

// The star rating of a won level, by the player's remaining health.
class RewardedStars : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> stars;
    float Health = 0.f; // the player's maximum health, read before the first frame
    engine::Ref<::Health> playerhealth;

    void onStart() override;
    void StarAcheived(); // the unusual spelling is the established name
    engine::Routine TwoStars();
    engine::Routine ThreeStars();

    static void reflect(engine::ClassBuilder<RewardedStars>& c);
};
