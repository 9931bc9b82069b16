#include "platform/scene/SceneDump.h"

#include "platform/core/FieldCodec.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"

namespace engine {
namespace {

nlohmann::json dumpComponent(const Component& component) {
    nlohmann::json fields = nlohmann::json::object();
    for (const FieldInfo* field : component.classInfo().allFields()) fields[field->name] = field->write(component);
    nlohmann::json out{{"type", component.classInfo().name}, {"fields", std::move(fields)}};
    if (auto* behaviour = dynamic_cast<const Behaviour*>(&component)) out["enabled"] = behaviour->enabled();
    return out;
}

nlohmann::json dumpObject(const GameObject& object) {
    nlohmann::json components = nlohmann::json::array();
    for (const auto& component : object.components()) components.push_back(dumpComponent(*component));
    return {
        {"path", object.path()},
        {"name", object.name()},
        {"tag", object.tag()},
        {"layer", object.layer()},
        {"activeSelf", object.activeSelf()},
        {"activeInScene", object.activeInHierarchy()},
        {"position", FieldCodec<Vec3>::write(object.transform().position())},
        {"rotation", FieldCodec<Quat>::write(object.transform().rotation())},
        {"components", std::move(components)},
    };
}

} // namespace

nlohmann::json dumpScene(World& world) {
    nlohmann::json objects = nlohmann::json::array();
    world.forEachObject([&](GameObject& object) { objects.push_back(dumpObject(object)); });
    const Clock& clock = world.clock();
    return {
        {"scene", {{"name", world.scenes().activeSceneName()}, {"index", world.scenes().activeSceneIndex()}}},
        {"frameCount", clock.frameCount()},
        {"time", clock.time()},
        {"timeScale", jsonNumber(clock.timeScale())},
        {"physicsStep", jsonNumber(clock.physicsStep())},
        {"targetFrameRate", clock.targetFrameRate()},
        {"objects", std::move(objects)},
    };
}

} // namespace engine
