#pragma once

#include "platform/core/Reflect.h"
#include "platform/render/Camera.h"

#include <vector>

// Moves its object to the screen point of each enemy in turn every frame, so that it ends the frame
// on the last enemy found.
class TargetController : public engine::Behaviour {
public:
    static engine::Ref<TargetController> instance;
    engine::Ref<engine::Camera> cam;
    std::vector<engine::Ref<engine::GameObject>> TargetList;
    int index = 0;

    void onStart() override;
    void onUpdate() override;

    static void reflect(engine::ClassBuilder<TargetController>& c);

private:
    void UpdateEnemyList();
};
