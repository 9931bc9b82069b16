/*
 * Carries out one step on the live world. ScenarioRunner::run visits the step's action with a
 * StepRunner, whose overload for that action finds the target and drives the engine system
 * concerned. Failures take two ways: problem() logs an error and lets the scenario go on, while
 * fail() throws SceneError, which run passes to its caller. The setField, setPosition and similar
 * steps use fail(); calls, messages, widgets, touches and dumps use problem().
 */
#include "ScenarioRunner.h"

#include "DumpFile.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputState.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneDump.h"
#include "platform/scene/SceneError.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widget.h"

#include <optional>

namespace app {
namespace {

using engine::Component;
using engine::GameObject;
using engine::Log;
using engine::World;

// By scene id ("#12"), by name, or by path from the scene root; active objects first, as the
// scene's own searches do.
GameObject* findObject(World& world, const std::string& nameOrPath) {
    // A lone "#" is too short to be an id and is searched for as a name. Once taken as an id, the
    // text is not tried as a name, even if no object matches.
    if (nameOrPath.size() > 1 && nameOrPath.front() == '#') {
        const std::string id = nameOrPath.substr(1);
        GameObject* active = nullptr;
        GameObject* any = nullptr;
        world.forEachObject([&](GameObject& object) {
            // Several objects may share an id. The first active one wins, and the first of all
            // serves only when none is active.
            if (object.sceneId() != id) return;
            if (!active && object.activeInHierarchy()) active = &object;
            if (!any) any = &object;
        });
        return active ? active : any;
    }
    if (GameObject* active = world.find(nameOrPath)) return active;
    // The leading slash is dropped for the path comparison only: "/Room/Door" matches the path
    // "Room/Door", while a name must equal the text as written.
    const std::string_view path =
        nameOrPath.starts_with('/') ? std::string_view(nameOrPath).substr(1) : std::string_view(nameOrPath);
    GameObject* found = nullptr;
    // Reached when the world's own search finds nothing. It takes the first match in visiting
    // order without looking at whether the object is active.
    world.forEachObject([&](GameObject& object) {
        if (!found && (object.name() == nameOrPath || object.path() == path)) found = &object;
    });
    return found;
}

Component* componentOf(const GameObject& object, const engine::ClassInfo& type) {
    // isA lets a component of a derived class stand for its base; with several matches the first
    // in the object's list is taken.
    for (const auto& component : object.components())
        if (component->classInfo().isA(type)) return component.get();
    return nullptr;
}

Component* firstComponent(World& world, const engine::ClassInfo& type) {
    Component* active = nullptr;
    Component* any = nullptr;
    world.forEachObject([&](GameObject& object) {
        // The visit itself cannot be broken off, so the remaining objects are skipped here once an
        // active match is known.
        if (active) return;
        Component* found = componentOf(object, type);
        if (!found) return;
        if (object.activeInHierarchy()) active = found;
        if (!any) any = found;
    });
    return active ? active : any;
}

// References in a value a step sets: "#id" (an object's id in its scene file), an object's path or
// name, either followed by ":Class" for a component, or "template:Name".
class LiveReferences : public engine::ReadContext {
public:
    explicit LiveReferences(World& world) : world_(world) {}

    GameObject* findObject(const std::string& reference) override {
        GameObject* found = app::findObject(world_, reference);
        // Thrown instead of returning null, so that the setField step can report the failure under
        // its "value".
        if (!found) throw engine::FieldError("no object \"" + reference + "\"");
        return found;
    }

    Component* findComponent(const std::string& reference, const engine::ClassInfo& type) override {
        std::string objectPart = reference;
        const engine::ClassInfo* wanted = &type;
        // Without ":Class" the field's own type is looked for. With it, "Room/Lamp:Light" asks for
        // a Light on "Room/Lamp", and that class must be the field's type or derive from it.
        if (const auto colon = reference.rfind(':'); colon != std::string::npos && colon > 0) {
            const std::string typeName = reference.substr(colon + 1);
            wanted = engine::ClassRegistry::find(typeName);
            if (!wanted) throw engine::FieldError("unknown class \"" + typeName + "\" in " + reference);
            if (!wanted->isA(type)) throw engine::FieldError(reference + " is not a " + type.name);
            objectPart = reference.substr(0, colon);
        }
        // The member findObject throws when there is no such object, so its result can be
        // dereferenced directly.
        Component* found = componentOf(*findObject(objectPart), *wanted);
        if (!found) throw engine::FieldError("\"" + objectPart + "\" has no " + wanted->name);
        return found;
    }

    engine::Prefab findPrefab(const std::string& reference) override {
        static constexpr std::string_view prefix = "template:";
        // Without the prefix the reference names an object in the scene, and the prefab is made
        // from that object.
        if (!reference.starts_with(prefix)) return engine::Prefab::fromObject(*findObject(reference));
        try {
            return engine::Prefab::fromTemplate(
                world_.scenes().templates().get(reference.substr(prefix.size())));
        } catch (const engine::SceneError& e) {
            // Turned into a FieldError so that the message is reported at the step's "value" like
            // any other bad reference.
            throw engine::FieldError(e.what());
        }
    }

private:
    World& world_;
};

class StepRunner {
public:
    // Holds only references and is made for a single step, so the world, the file name, the step
    // and the counter must outlive it.
    StepRunner(World& world, const std::string& file, const ScenarioStep& step, int& failedDumps)
        : world_(world), file_(file), step_(step), failedDumps_(failedDumps) {}

    void operator()(const CallAction& call) const {
        Component* target = nullptr;
        if (!call.object.empty()) {
            GameObject* object = findObject(world_, call.object);
            if (!object) return problem("no object \"" + call.object + "\"");
            target = componentOf(*object, *call.type);
            if (!target) return problem("\"" + call.object + "\" has no " + call.type->name + " component");
        } else {
            target = firstComponent(world_, *call.type);
            if (!target) return problem("no object has a " + call.type->name + " component");
        }
        // Looked up on the component's own class, which may derive from the class the step names.
        const engine::MethodInfo* method = target->classInfo().findMethod(call.method);
        if (engine::Trace::on())
            engine::Trace::record("call", &target->gameObject(), method->name, nullptr,
                                  target->classInfo().name);
        World::guard(*target, method->name.c_str(), [&] { method->call(*target, call.arg); });
    }

    void operator()(const MessageAction& message) const {
        GameObject* object = findObject(world_, message.object);
        if (!object) return problem("no object \"" + message.object + "\"");
        object->sendMessageUpwards(message.message, message.arg);
    }

    void operator()(const SetAction& set) const {
        world_.settings().setInt(set.key, set.value);
        world_.settings().save();
    }

    void operator()(const AxisAction& axis) const {
        world_.system<engine::InputState>().setAxis(axis.axis, axis.value);
    }

    void operator()(const InputSwitchAction& input) const {
        auto& state = world_.system<engine::InputState>();
        if (input.kind == InputSwitchAction::Kind::Button) {
            input.down ? state.pressButton(input.name) : state.releaseButton(input.name);
            return;
        }
        // Dereferenced without a test: the scenario reader has already refused key names that
        // keyFromName does not know.
        const engine::Key key = *engine::keyFromName(input.name);
        input.down ? state.pressKey(key) : state.releaseKey(key);
    }

    void operator()(const WidgetAction& widget) const {
        GameObject* object = findObject(world_, widget.widget);
        if (!object) return problem("no widget \"" + widget.widget + "\"");
        auto& ui = world_.system<engine::UiSystem>();
        bool done = false;
        switch (widget.kind) {
        case WidgetAction::Kind::Press:
            done = ui.press(*object);
            break;
        case WidgetAction::Kind::Release:
            done = ui.release(*object);
            break;
        case WidgetAction::Kind::Click:
            done = ui.click(*object);
            break;
        case WidgetAction::Kind::Slide:
            // A slide is a drag followed by a release. If the drag fails, the release is skipped
            // and the step counts as not having reacted.
            done = ui.dragSlider(*object, widget.value) && ui.releaseSlider(*object);
            break;
        }
        // A widget that exists but does not react gives only a warning, while a missing one is
        // logged as an error above.
        if (!done)
            Log::warning("scenario: step " + step_.pointer + ": \"" + widget.widget + "\" did not react");
    }

    void operator()(const DumpAction& dump) const {
        // writeDumpFile returns the reason for a failure, and an empty string when the file was
        // written.
        const std::string reason = writeDumpFile(dump.file, engine::dumpScene(world_));
        if (reason.empty()) return;
        ++failedDumps_;
        problem("cannot write the dump file " + dump.file.string() + " (" + reason + ")");
    }

    void operator()(const SetFieldAction& set) const {
        GameObject& object = requireObject(set.object);
        Component* target = componentOf(object, *set.type);
        if (!target) fail("", "\"" + set.object + "\" has no " + set.type->name + " component");
        LiveReferences references(world_);
        try {
            set.field->read(*target, set.value, references);
        } catch (const engine::FieldError& e) {
            // The codec's path goes below "/value", so a bad second element in step 2 is reported
            // at "/2/value/1".
            fail("/value" + e.path, set.type->name + "." + set.field->name + ": " + e.what());
        }
        // A static collider's fields are otherwise compared only a few colliders a step.
        if (auto* collider = dynamic_cast<engine::Collider*>(target)) collider->markShapeChanged();
    }

    void operator()(const SetStateAction& set) const {
        using Kind = SetStateAction::Kind;
        GameObject& object = requireObject(set.object);
        switch (set.kind) {
        case Kind::Position:
            object.transform().setPosition(set.vector);
            break;
        case Kind::Rotation:
            object.transform().setRotation(set.rotation);
            break;
        case Kind::Active:
            object.setActive(set.flag);
            break;
        case Kind::Enabled: {
            // The cast relies on the reader having checked that the class is a behaviour. A
            // missing component stays null through it and is caught on the next line.
            auto* behaviour = static_cast<engine::Behaviour*>(componentOf(object, *set.type));
            if (!behaviour) fail("", "\"" + set.object + "\" has no " + set.type->name + " component");
            behaviour->setEnabled(set.flag);
            break;
        }
        case Kind::Velocity:
        case Kind::AngularVelocity: {
            // Both velocities need a RigidBody on the object itself; without one the step ends the
            // run.
            auto* body = object.getComponent<engine::RigidBody>();
            if (!body) fail("", "\"" + set.object + "\" has no RigidBody");
            set.kind == Kind::Velocity ? body->setVelocity(set.vector) : body->setAngularVelocity(set.vector);
            break;
        }
        }
    }

    void operator()(const TimeScaleAction& time) const { world_.clock().setTimeScale(time.scale); }

    void operator()(const TouchAction& touch) const {
        auto& ui = world_.system<engine::UiSystem>();
        glm::vec2 at(touch.x, touch.y);
        if (!touch.widget.empty()) {
            GameObject* object = findObject(world_, touch.widget);
            // A missing object and an object without a Widget both end in null here, and so share
            // one message. Past the check below, object is known not to be null.
            const engine::Widget* widget = object ? object->getComponent<engine::Widget>() : nullptr;
            if (!widget) return problem("no widget \"" + touch.widget + "\"");
            const std::optional<engine::ScreenRect> rect = ui.screenRect(*widget);
            const engine::Canvas* canvas = object->getComponentInParent<engine::Canvas>();
            if (!rect || !canvas) return problem("\"" + touch.widget + "\" is not on a canvas");
            const float scale = canvas->scaleFactor(ui.screenSize());
            // The offset is in canvas units with y pointing the other way from the screen's. With
            // the centre at (400, 300) and a scale of 2, an "at" of [10, 5] touches (420, 290).
            at = rect->centre + glm::vec2(touch.x, -touch.y) * scale;
        }
        switch (touch.phase) {
        case TouchAction::Phase::Down:
            ui.pointerDown(touch.finger, at);
            break;
        case TouchAction::Phase::Move:
            ui.pointerMove(touch.finger, at);
            break;
        case TouchAction::Phase::Up:
            ui.pointerUp(touch.finger, at);
            break;
        }
    }

    // Public because ScenarioRunner::run also reports through it when a step throws.
    void problem(const std::string& what) const {
        Log::error("scenario: step " + step_.pointer + ": " + what);
    }

private:
    // Returns a reference because fail() does not return, so callers need no null check.
    GameObject& requireObject(const std::string& nameOrPath) const {
        GameObject* object = findObject(world_, nameOrPath);
        if (!object) fail("", "no object \"" + nameOrPath + "\"");
        return *object;
    }

    // Ends the run: a step that cannot set what it names would make the rest test something else.
    [[noreturn]] void fail(const std::string& below, const std::string& reason) const {
        throw engine::SceneError(file_, step_.pointer + below, reason);
    }

    World& world_;
    const std::string& file_;
    const ScenarioStep& step_;
    // Refers to the ScenarioRunner's own counter, so the count outlasts this object and can be
    // raised from a const call operator.
    int& failedDumps_;
};

} // namespace

void ScenarioRunner::run(World& world, const ScenarioStep& step) {
    const StepRunner runner(world, file_, step, failedDumps_);
    try {
        // The visitor needs an overload for each alternative of the action, so a new kind of
        // action does not compile until StepRunner handles it.
        std::visit(runner, step.action);
    } catch (const engine::SceneError&) {
        // Caught first so that the handlers below do not turn it into a log line: this is the
        // error that has to stop the run.
        throw;
    } catch (const std::exception& e) {
        // Other exceptions cost only the step that raised them; they are logged with its pointer,
        // and the steps after it still run.
        runner.problem(e.what());
    } catch (...) {
        runner.problem("unknown exception");
    }
}

} // namespace app
