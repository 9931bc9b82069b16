#pragma once

#include "combat/MarkerParts.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflect.h"
#include "platform/weapon/Weapon.h"

#include <vector>

// Tells the player that a shot of the hero's struck an enemy: the hit marker over the reticle for a
// moment, a tick on `sound`, and the damage rising and fading over the enemy (one of `numbers`,
// objects with a 3D text, used in turn). It only watches the guns: what the shot does is theirs.
class HitFeedback : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::Weapon>> weapons;
    engine::Ref<engine::GameObject> hitMarker;
    engine::Ref<engine::AudioSource> sound;
    std::vector<engine::Ref<engine::GameObject>> numbers;
    float markerSeconds = 0.2f;
    float numberSeconds = 0.8f;
    float numberRise = 1.5f; // metres over the number's time

    void onStart() override;
    void onLateUpdate() override;

    int hitsShown() const { return hitsShown_; }

    static void reflect(engine::ClassBuilder<HitFeedback>& c);

private:
    struct Rising {
        engine::Vec3 from{0.f};
        float shownAt = -1.f;
    };
    void watch(size_t index, const engine::Weapon& weapon);
    void showHit(const engine::GameObject& struck, float damage);
    void showNumber(const engine::Vec3& at, float damage);
    void fadeNumbers(float now);
    void bindMarkers();
    combat::MarkerParts& bindNumber(size_t slot);

    std::vector<int> shotsSeen_;
    std::vector<Rising> rising_;
    combat::MarkerParts hitMarker_;
    std::vector<combat::MarkerParts> numbers_;
    size_t nextNumber_ = 0;
    float markerShownAt_ = -1e9f;
    int hitsShown_ = 0;
};
