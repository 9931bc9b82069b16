/*
 * Sets off a blast in three steps: the sound, the effect copy, then the damage. Colliders found
 * around the centre are reduced to distinct objects, held as references, and each one still alive
 * when its turn comes is sent the negated damage.
 */
#include "platform/weapon/Explosion.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/weapon/DamageMessages.h"

#include <algorithm>
#include <vector>

namespace engine {

void Explosion::detonate(const Vec3& center, float radius, float damage, LayerMask mask, const Prefab& effect,
                         const std::string& sound) {
    World::current().system<AudioSystem>().play(
        {.clip = sound, .spatial = true, .at = center, .nearDistance = 10.f, .farDistance = 150.f});
    if (effect) {
        GameObject& made = effect.instantiate();
        made.transform().setPosition(center);
    }
    // The sound and effect come before this exit, so a blast with radius 0 is still heard and
    // seen. The negated test also stops a NaN radius.
    if (!(radius > 0.f) || damage == 0.f) return;
    std::vector<GameObject*> struck;
    for (Collider* collider : Physics::overlapSphere(center, radius, mask)) {
        GameObject* object = &collider->gameObject();
        if (std::find(struck.begin(), struck.end(), object) == struck.end()) struck.push_back(object);
    }
    // References, not pointers: a message may switch objects off or destroy them.
    std::vector<Ref<GameObject>> targets(struck.begin(), struck.end());
    for (const Ref<GameObject>& target : targets)
        if (GameObject* object = target.get())
            object->sendMessageUpwards(DamageMessages::changeHealth, Arg(-damage));
}

} // namespace engine
