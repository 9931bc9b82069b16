#pragma once

#include "platform/core/Reflect.h"

// A button target that loads a scene by build index.
class SceneLoader : public engine::Behaviour {
public:
    void loadScene(int index);
    static void reflect(engine::ClassBuilder<SceneLoader>& c);
};
