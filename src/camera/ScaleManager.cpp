/*
 * Reads the hero's position once per frame and uses it both to size the aiming image and to turn
 * this object.
 */
#include "camera/ScaleManager.h"

#include "platform/core/GameObject.h"

void ScaleManager::onUpdate() {
    const engine::Vec3 hero = Player->transform().position();
    engine::Transform& image = shootingTarget->transform();
    // Taken per axis: hero (3, 1, 8) and image (1, 1, 2) give (2, 0, 6), which flattens the image
    // in y.
    distance = hero - image.position();
    // The raw offset, negative parts included; minScale and maxScale bound nothing.
    image.setLocalScale(distance);
    transform().lookAt(hero);
}

void ScaleManager::reflect(engine::ClassBuilder<ScaleManager>& c) {
    c.field("Player", &ScaleManager::Player);
    c.field("shootingTarget", &ScaleManager::shootingTarget);
    c.field("maxScale", &ScaleManager::maxScale);
    c.field("minScale", &ScaleManager::minScale);
}

ENGINE_REGISTER(ScaleManager)
