/*
 * Finds the audio source on its own object at the start and plays one-shot steps through it. A
 * step that comes while either source is busy is dropped, not queued.
 */
#include "player/Footsteps.h"

void Footsteps::onStart() {
    source = getComponent<engine::AudioSource>();
}

void Footsteps::onTriggerLeft(engine::Collider&) {
    if (other->isPlaying() || source->isPlaying()) return;
    source->playOneShot(Move);
}

void Footsteps::reflect(engine::ClassBuilder<Footsteps>& c) {
    c.field("Move", &Footsteps::Move);
    c.field("land", &Footsteps::land);
    c.field("source", &Footsteps::source);
    c.field("other", &Footsteps::other);
}

ENGINE_REGISTER(Footsteps)
