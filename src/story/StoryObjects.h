#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/cutscene/CutscenePlayer.h"
#include "platform/physics/Collider.h"

// Small questions the story scripts ask of the scene objects they hold.
namespace story {

// Active in the scene: its own flag and its parents'. An object that was destroyed is gone too.
inline bool isActiveInScene(const engine::Ref<engine::GameObject>& object) {
    return object && object->activeInHierarchy();
}

// The story's triggers react to the hero's forms only.
inline bool isHero(const engine::Collider& other) {
    return other.gameObject().compareTag("Player");
}

// Whether the cut-scene player of a cut-scene object is still playing.
inline bool isPlaying(const engine::Ref<engine::GameObject>& cutscene) {
    auto* player = cutscene->getComponent<engine::CutscenePlayer>();
    if (!player)
        throw engine::MissingReferenceError("\"" + cutscene->name() + "\" carries no CutscenePlayer");
    return player->isPlaying();
}

// Switches the cut-scene camera driver on a camera object.
void setCutsceneCamera(const engine::Ref<engine::GameObject>& camera, bool enabled);

} // namespace story
