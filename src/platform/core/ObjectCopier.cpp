/*
 * Copies an object tree in two passes. cloneStaged() first builds all objects and components
 * recursively and records which copy belongs to which original; copy() then copies the registered
 * fields, passing itself as the context whose map() looks up those records. Both records are
 * cleared at the start, so one copier can be used repeatedly.
 */
#include "platform/core/ObjectCopier.h"

#include "platform/core/World.h"

namespace engine {

std::unique_ptr<GameObject> ObjectCopier::copy(const GameObject& original) {
    copies_.clear();
    components_.clear();
    std::unique_ptr<GameObject> root = cloneStaged(original);
    // Fields wait until the whole tree exists, because a field may refer to an object or component
    // that is cloned later than its owner.
    for (const auto& [from, to] : components_)
        for (const FieldInfo* field : from->classInfo().allFields()) field->copy(*from, *to, *this);
    return root;
}

std::unique_ptr<GameObject> ObjectCopier::cloneStaged(const GameObject& original) {
    std::unique_ptr<GameObject> made = world_.makeStagedObject(original.name());
    GameObject& copy = *made;
    copies_[&original] = &copy;
    copy.setTag(original.tag());
    copy.setLayer(original.layer());
    copy.setActive(original.activeSelf());
    copy.transform().setLocalPosition(original.transform().localPosition());
    copy.transform().setLocalRotation(original.transform().localRotation());
    copy.transform().setLocalScale(original.transform().localScale());
    for (const auto& component : original.components()) {
        // A component whose class has no create function is left out of both records.
        if (!component->classInfo().create) continue;
        Component& added = copy.addComponent(component->classInfo());
        if (auto* from = dynamic_cast<const Behaviour*>(component.get()))
            static_cast<Behaviour&>(added).setEnabled(from->enabled());
        copies_[component.get()] = &added;
        components_.emplace_back(component.get(), &added);
    }
    for (const auto& child : original.children()) world_.place(cloneStaged(*child), &copy);
    return made;
}

Object* ObjectCopier::map(Object* original) const {
    auto it = copies_.find(original);
    // An object outside the copied tree has no record and is returned unchanged.
    return it == copies_.end() ? original : it->second;
}

} // namespace engine
