#include "world/SkyBoxChanger.h"

engine::Ref<SkyBoxChanger> SkyBoxChanger::instance;

void SkyBoxChanger::onStart() { instance = this; }

void SkyBoxChanger::reflect(engine::ClassBuilder<SkyBoxChanger>&) {}

ENGINE_REGISTER(SkyBoxChanger)
