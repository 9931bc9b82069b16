#pragma once

#include "platform/core/PrefabSource.h"
#include "platform/core/Ref.h"

#include <memory>
#include <string>

namespace engine {

class GameObject;

// Something scene objects can be copied from: a template (a source the file layers define), or an
// object of the scene.
// Copies get the whole hierarchy with components and field values; references inside the copied
// hierarchy point into the copy, others stay as they were.
class Prefab {
public:
    Prefab() = default;
    static Prefab fromTemplate(std::shared_ptr<const PrefabSource> source);
    static Prefab fromObject(GameObject& original);

    bool isNone() const;
    explicit operator bool() const { return !isNone(); }
    // "template:Name", the object's path, or empty.
    std::string describe() const;

    // A live copy under `parent` (the scene root if null); its hooks run at once.
    // Throws MissingReferenceError when the prefab is none.
    GameObject& instantiate(GameObject* parent = nullptr) const;

    const std::shared_ptr<const PrefabSource>& source() const { return template_; }
    const Ref<GameObject>& original() const { return original_; }

private:
    std::shared_ptr<const PrefabSource> template_;
    Ref<GameObject> original_;
};

} // namespace engine
