/*
 * Passes the index unchanged to the world's scene manager, and registers that method by name for
 * reflection.
 */
#include "level/SceneLoader.h"

#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"

void SceneLoader::loadScene(int index) {
    world().scenes().loadScene(index);
}

void SceneLoader::reflect(engine::ClassBuilder<SceneLoader>& c) {
    c.method("loadScene", &SceneLoader::loadScene);
}

ENGINE_REGISTER(SceneLoader)
