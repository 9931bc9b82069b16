#pragma once

#include "platform/core/Reflect.h"

namespace engine {

class Camera;

// Lets a playing cut-scene steer the camera on its object. While the driver is enabled, the camera
// takes the pose (and field of view) of the camera track of the cut-scene started last among those
// playing; it runs after every late update, so it has the last word over the follow cameras. When no
// cut-scene steers it the camera is left where it stands and gets its own field of view back.
class CutsceneCameraDriver : public Behaviour {
public:
    // Whether a cut-scene steered the camera in the last frame.
    bool isSteering() const { return steering_; }

    // The CutsceneSystem calls it once a frame.
    void steer();

    void onCreate() override;
    void onDisable() override;
    static void reflect(ClassBuilder<CutsceneCameraDriver>& c);

private:
    void release();

    bool steering_ = false;
    float ownFieldOfView_ = 60.f;
};

} // namespace engine
