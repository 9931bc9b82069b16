/*
 * Defines the static instance, which onStart points at the latest component to start, and
 * registers the two fields.
 */
#include "player/ChangePlayerPosition.h"

engine::Ref<ChangePlayerPosition> ChangePlayerPosition::instance;

void ChangePlayerPosition::reflect(engine::ClassBuilder<ChangePlayerPosition>& c) {
    c.field("Player", &ChangePlayerPosition::Player);
    c.field("currentPos", &ChangePlayerPosition::currentPos);
}

ENGINE_REGISTER(ChangePlayerPosition)
