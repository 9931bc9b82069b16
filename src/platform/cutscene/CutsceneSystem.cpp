/*
 * Keeps the lists of players and camera drivers, which join from their onCreate, moves the players
 * on in advance and lets the drivers act in present, where each asks steeringPlayer whom to
 * follow.
 */
#include "platform/cutscene/CutsceneSystem.h"

#include "platform/core/World.h"
#include "platform/cutscene/CutsceneCameraDriver.h"
#include "platform/cutscene/CutscenePlayer.h"

namespace engine {

void CutsceneSystem::add(CutscenePlayer& player) {
    players_.emplace_back(player);
}
void CutsceneSystem::add(CutsceneCameraDriver& driver) {
    drivers_.emplace_back(driver);
}

CutscenePlayer* CutsceneSystem::steeringPlayer() const {
    CutscenePlayer* latest = nullptr;
    for (const Ref<CutscenePlayer>& ref : players_) {
        CutscenePlayer* player = ref.get();
        if (!player || !player->isActiveAndEnabled() || !player->hasCameraTrack()) continue;
        // endedThisFrame stays set until the player's next advance, so the camera is let go one
        // frame after the end.
        if (!player->isPlaying() && !player->endedThisFrame()) continue;
        // The later start wins: of two players with orders 4 and 7, the one with 7 steers.
        if (!latest || player->startedOrder() > latest->startedOrder()) latest = player;
    }
    return latest;
}

void CutsceneSystem::advance(float deltaTime) {
    std::erase_if(players_, [](const Ref<CutscenePlayer>& p) { return p.isNone(); });
    // Tracks may activate objects whose players join the list; they start in the next frame.
    const std::vector<Ref<CutscenePlayer>> players = players_;
    for (const Ref<CutscenePlayer>& ref : players) {
        CutscenePlayer* player = ref.get();
        // Disabled players are skipped, not removed: only onCreate adds a player, so enabling one
        // again would not bring it back.
        if (!player || !player->isActiveAndEnabled()) continue;
        World::guard(*player, "advance", [&] { player->advance(deltaTime); });
    }
}

void CutsceneSystem::present() {
    std::erase_if(drivers_, [](const Ref<CutsceneCameraDriver>& d) { return d.isNone(); });
    for (const Ref<CutsceneCameraDriver>& ref : drivers_)
        if (CutsceneCameraDriver* driver = ref.get())
            World::guard(*driver, "steer", [&] { driver->steer(); });
}

} // namespace engine
