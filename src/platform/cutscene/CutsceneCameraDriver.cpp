/*
 * Overrides the pose and field of view of the camera on its object while CutsceneSystem names a
 * steering player, and hands the field of view back once it names none.
 */
#include "platform/cutscene/CutsceneCameraDriver.h"

#include "platform/core/World.h"
#include "platform/cutscene/CutscenePlayer.h"
#include "platform/cutscene/CutsceneSystem.h"
#include "platform/render/Camera.h"

namespace engine {

void CutsceneCameraDriver::onCreate() {
    gameObject().world().system<CutsceneSystem>().add(*this);
}

void CutsceneCameraDriver::onDisable() {
    release();
}

void CutsceneCameraDriver::steer() {
    CutscenePlayer* player = gameObject().world().system<CutsceneSystem>().steeringPlayer();
    if (!player || !isActiveAndEnabled()) {
        release();
        return;
    }
    // steeringPlayer returns only players with a camera track, so the pose is present here.
    const std::optional<CutscenePose> pose = player->cameraPose();
    Camera* camera = gameObject().getComponent<Camera>();
    // Saved only on the step that takes over; a later save would store the cut-scene's value as
    // the camera's own.
    if (!steering_ && camera) ownFieldOfView_ = camera->fieldOfView;
    steering_ = true;
    gameObject().transform().setPosition(pose->position);
    if (pose->rotation) gameObject().transform().setRotation(*pose->rotation);
    if (camera) camera->fieldOfView = pose->fieldOfView.value_or(ownFieldOfView_);
}

void CutsceneCameraDriver::release() {
    // Without this test an idle driver would overwrite the camera's field of view every frame.
    if (!steering_) return;
    steering_ = false;
    if (Camera* camera = gameObject().getComponent<Camera>()) camera->fieldOfView = ownFieldOfView_;
}

void CutsceneCameraDriver::reflect(ClassBuilder<CutsceneCameraDriver>& c) {
    c.field("steering", &CutsceneCameraDriver::steering_);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::CutsceneCameraDriver, "CutsceneCameraDriver")
