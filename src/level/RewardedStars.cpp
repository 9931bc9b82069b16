/*
 * Turns the share of health left into stars. The maximum is taken at start, StarAcheived picks the
 * outcome, and the routines reveal stars a second apart, so `stars` needs three entries in order
 * of appearance.
 */
#include "level/RewardedStars.h"

void RewardedStars::onStart() {
    Health = playerhealth->maxHealth;
}

void RewardedStars::StarAcheived() {
    // Uses the maximum read at start: 40 left of 80 gives 50, which lights one star at once, with
    // no routine.
    const float percent = playerhealth->currentHealth / Health * 100.f;
    if (percent >= 33.f && percent < 66.f) {
        stars.at(0)->setActive(true);
    } else if (percent > 66.f && percent < 70.f) {
        startRoutine(TwoStars(), "TwoStars");
    } else {
        // Below 33 %, exactly 66 % and 70 % or more all earn three stars.
        startRoutine(ThreeStars(), "ThreeStars");
    }
}

engine::Routine RewardedStars::TwoStars() {
    stars.at(0)->setActive(true);
    co_await engine::waitSeconds(1.f);
    stars.at(1)->setActive(true);
}

engine::Routine RewardedStars::ThreeStars() {
    stars.at(0)->setActive(true);
    co_await engine::waitSeconds(1.f);
    stars.at(1)->setActive(true);
    co_await engine::waitSeconds(1.f);
    stars.at(2)->setActive(true);
}

void RewardedStars::reflect(engine::ClassBuilder<RewardedStars>& c) {
    c.field("stars", &RewardedStars::stars);
    c.field("Health", &RewardedStars::Health);
    c.field("playerhealth", &RewardedStars::playerhealth);
    c.method("StarAcheived", &RewardedStars::StarAcheived);
}

ENGINE_REGISTER(RewardedStars)
