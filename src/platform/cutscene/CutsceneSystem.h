#pragma once

#include "platform/core/EngineSystem.h"
#include "platform/core/Ref.h"

#include <vector>

namespace engine {

class CutscenePlayer;
class CutsceneCameraDriver;
class World;

// Advances the world's cut-scene players once a frame on scaled time, after the routines (the
// systems' advance step), and lets the camera drivers steer after the late updates.
class CutsceneSystem : public EngineSystem {
public:
    explicit CutsceneSystem(World&) {}

    void add(CutscenePlayer& player);
    void add(CutsceneCameraDriver& driver);

    // The playing cut-scene with a camera track that started last (counting one that reached its
    // end in this frame, whose last pose is still to be shown), or null.
    CutscenePlayer* steeringPlayer() const;

    void advance(float deltaTime) override;
    void present() override;

private:
    std::vector<Ref<CutscenePlayer>> players_;
    std::vector<Ref<CutsceneCameraDriver>> drivers_;
};

} // namespace engine
