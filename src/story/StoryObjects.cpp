/*
 * Finds the camera's cut-scene driver at each call and enables or disables that component, leaving
 * the camera object itself active.
 */
#include "story/StoryObjects.h"

#include "platform/cutscene/CutsceneCameraDriver.h"

namespace story {

void setCutsceneCamera(const engine::Ref<engine::GameObject>& camera, bool enabled) {
    auto* driver = camera->getComponent<engine::CutsceneCameraDriver>();
    if (!driver)
        throw engine::MissingReferenceError("\"" + camera->name() + "\" carries no CutsceneCameraDriver");
    driver->setEnabled(enabled);
}

} // namespace story
