/*
 * Turns the JSON of a scene or template into game objects in three passes. The constructor checks
 * the hierarchy, follows includes and flattens it into a list with parents before their children;
 * step() then creates the objects with their components, and once they all exist it reads the
 * component fields. That order lets a "#id" reference point to an object later in the file or in
 * another included file. The planned entries point into the JSON rather than copying it, and
 * planning_ names the file that errors are reported against, so each pass sets it before it can
 * fail. Templates are checked by building them once with a nested builder.
 */
#include "platform/scene/SceneBuilder.h"

#include "platform/core/FieldCodec.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneError.h"
#include "platform/scene/TemplateData.h"
#include "platform/scene/TemplateLibrary.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <optional>
#include <set>

namespace engine {
namespace {

// plan() refuses any other key, so a misspelt one is an error. "include" is absent because
// planList() handles it first; at the root of a single hierarchy, which goes straight to plan(),
// it is refused as unknown.
const std::set<std::string, std::less<>> objectKeys{
    "id", "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"};

// Included files nest at most this deep (a file including itself is refused before that).
constexpr size_t maxIncludeDepth = 16;
// What one scene may hold with all its included files; each file is also bounded by JsonLimits.
constexpr size_t maxIncludes = 256;
// Counted over the scene and its included files together, since they fill one list. Depth starts
// at 1 for a root, and an include entry adds no level of its own.
constexpr size_t maxObjects = 100'000;
constexpr size_t maxObjectDepth = 64;
// Templates that copy other templates, checked at load, chain at most this deep.
constexpr size_t maxTemplateChain = 16;

// An integer of `json` within [low, high], read without wrapping.
std::optional<int64_t> integerWithin(const Json& json, int64_t low, int64_t high) {
    if (!json.is_number_integer()) return std::nullopt;
    // Tested before the signed read, which would wrap: 18446744073709551615 would come out as -1
    // and could pass the range check. The cast needs `high` to be zero or more.
    if (json.is_number_unsigned() && json.get<uint64_t>() > static_cast<uint64_t>(high)) return std::nullopt;
    const int64_t value = json.get<int64_t>();
    if (value < low || value > high) return std::nullopt;
    return value;
}

// "level/harbour": letters, digits, '_', '-', '.', and '/' between names; never absolute or "..".
bool isIncludeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    size_t start = 0;
    // Checks one part per turn: "level/harbour" gives "level" (0 to 5), then "harbour" (6 to 13),
    // and start becomes 14, past the size of 13. "a//b" yields an empty part and is refused.
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
                return false;
        start = end + 1;
    }
    return true;
}

// Numbers and strings share one key space, so 12 and "12" are the same id. An empty result means
// the id is unusable: a fraction, a boolean, an empty string or a number beyond 64-bit signed
// range.
std::string idText(const Json& id) {
    if (id.is_number_integer()) {
        const auto value = integerWithin(id, INT64_MIN, INT64_MAX);
        return value ? std::to_string(*value) : std::string();
    }
    if (id.is_string()) return id.get<std::string>();
    return {};
}

// "#12" or "#12:Health" -> ("12", "Health").
std::pair<std::string, std::string> splitReference(const std::string& reference) {
    // An empty id tells the caller that the reference is malformed; "#:Health" ends up there too,
    // as nothing stands before the colon. "#12:" gives an empty class and so reads like "#12".
    if (reference.size() < 2 || reference[0] != '#') return {};
    const auto colon = reference.find(':');
    if (colon == std::string::npos) return {reference.substr(1), {}};
    return {reference.substr(1, colon - 1), reference.substr(colon + 1)};
}

// The class a reference names after its colon ("#12:Health"), which must exist.
const ClassInfo& namedClass(const std::string& typeName, const std::string& reference) {
    const ClassInfo* named = ClassRegistry::find(typeName);
    if (!named) throw FieldError("unknown component type \"" + typeName + "\" in " + reference);
    return *named;
}

} // namespace

// `objects` must outlive the builder's work, because the planned entries keep pointers into it
// until their fields are bound. Structural errors are thrown from here, before any object is made.
SceneBuilder::SceneBuilder(World& world, TemplateLibrary& templates, std::string file, const Json& objects,
                           std::string pointer)
    : world_(world), templates_(templates), file_(std::move(file)) {
    // The outermost file counts as open, so an include that leads back to it is recognised as a
    // cycle.
    includeStack_.push_back(std::filesystem::weakly_canonical(file_).string());
    if (objects.is_object()) {
        plan(objects, pointer, -1); // a single hierarchy (a template)
        return;
    }
    planList(objects, pointer, -1);
}

SceneBuilder::~SceneBuilder() = default;

// Reports against the file planning_ points to, so code that moves on to JSON from another file
// must switch planning_ first.
void SceneBuilder::fail(const std::string& pointer, const std::string& reason) const {
    throw SceneError(*planning_, pointer, reason);
}

// For errors in an included file while planning_ still names the file that includes it.
void SceneBuilder::failIn(const std::string& file, const std::string& pointer,
                          const std::string& reason) const {
    throw SceneError(file, pointer, reason);
}

// `parent` is an index into objects_, or -1 for objects that become roots.
void SceneBuilder::planList(const Json& objects, const std::string& pointer, int parent) {
    if (!objects.is_array())
        fail(pointer, "expected an array of objects, got " + std::string(objects.type_name()));
    for (size_t i = 0; i < objects.size(); ++i) {
        const std::string at = pointer + "/" + std::to_string(i);
        if (objects[i].is_object() && objects[i].contains("include"))
            planInclude(objects[i], at, parent);
        else
            plan(objects[i], at, parent);
    }
}

void SceneBuilder::planInclude(const Json& entry, const std::string& pointer, int parent) {
    if (entry.size() != 1) fail(pointer, "an include entry holds only \"include\"");
    const Json& name = entry["include"];
    if (!name.is_string() || !isIncludeName(name.get<std::string>()))
        fail(pointer + "/include",
             "expected a file name such as \"level/harbour\" (no \"..\", not absolute)");
    // The path is relative to the folder of the including file, not of the scene: "level/harbour"
    // in scenes/main.json reads scenes/level/harbour.json, and "boats" in that file reads
    // scenes/level/boats.json.
    const std::filesystem::path file =
        std::filesystem::path(*planning_).parent_path() / (name.get<std::string>() + ".json");
    // The canonical form makes different spellings of one path compare equal. The stack holds just
    // the files now open, so including a file twice side by side is not a cycle.
    const std::string canonical = std::filesystem::weakly_canonical(file).string();
    if (std::find(includeStack_.begin(), includeStack_.end(), canonical) != includeStack_.end())
        fail(pointer + "/include", "\"" + name.get<std::string>() + "\" includes itself");
    // The outermost file takes one place in the stack, which leaves room for 15 includes nested
    // below it.
    if (includeStack_.size() >= maxIncludeDepth)
        fail(pointer + "/include", "includes nested deeper than " + std::to_string(maxIncludeDepth));
    if (includes_.size() >= maxIncludes)
        fail(pointer + "/include", "more than " + std::to_string(maxIncludes) + " included files");

    // Planned objects keep pointers to this entry's file name and JSON, and nested includes append
    // while `document` is in use, so entries must stay in place until binding is over.
    Include& included = includes_.emplace_back(Include{file.string(), readJsonFile(file)});
    const Json& document = included.document;
    if (!document.is_object() || !document.contains("objects"))
        failIn(included.file, "", "an included file holds an object with \"objects\"");
    for (const auto& [key, value] : document.items())
        if (key != "objects") failIn(included.file, "/" + key, "unknown property \"" + key + "\"");

    const std::string* outer = planning_;
    planning_ = &included.file;
    includeStack_.push_back(canonical);
    // Pointers restart at "/objects" because errors now name the included file. The parent is
    // passed through, so the included objects become siblings of those around the include entry.
    planList(document["objects"], "/objects", parent);
    includeStack_.pop_back();
    planning_ = outer;
}

void SceneBuilder::plan(const Json& object, std::string pointer, int parent) {
    if (!object.is_object()) fail(pointer, "expected an object, got " + std::string(object.type_name()));
    for (const auto& [key, value] : object.items())
        if (!objectKeys.contains(key)) fail(pointer + "/" + key, "unknown object property \"" + key + "\"");
    const size_t depth = parent < 0 ? 1 : objects_[static_cast<size_t>(parent)].depth + 1;
    if (depth > maxObjectDepth) fail(pointer, "objects nested deeper than " + std::to_string(maxObjectDepth));
    if (objects_.size() >= maxObjects) fail(pointer, "more than " + std::to_string(maxObjects) + " objects");
    // Children name their parent by index, which stays right while the list grows. Adding the
    // parent before descending is what lets createObject() find it already built.
    const int index = static_cast<int>(objects_.size());
    objects_.push_back({&object, planning_, pointer, parent, depth});
    if (!object.contains("children")) return;
    planList(object["children"], pointer + "/children", index);
}

// The budget counts objects created plus components bound. With 3 objects, 4 components and a
// budget of 5, the first call creates 3 and binds 2; the second binds the other 2 and returns
// true. An empty scene is finished at once.
bool SceneBuilder::step(size_t budget) {
    size_t done = 0;
    while (created_ < objects_.size() && done < budget) {
        createObject(objects_[created_++]);
        ++done;
    }
    while (created_ == objects_.size() && bound_ < components_.size() && done < budget) {
        bindFields(components_[bound_++]);
        ++done;
    }
    return created_ == objects_.size() && bound_ == components_.size();
}

float SceneBuilder::progress() const {
    // Binding is counted per object too, so progress does not stall on component-heavy files.
    const size_t total = objects_.size() * 2;
    if (total == 0) return 1.f;
    // Scales the bound components to the object count: with 10 objects created and 20 of 40
    // components bound, this is 20 * 10 / 40 = 5, and progress is 15 / 20 = 0.75. Without
    // components, this half is filled when the last object is created.
    const size_t bindDone = components_.empty() ? (created_ == objects_.size() ? objects_.size() : 0)
                                                : bound_ * objects_.size() / components_.size();
    return static_cast<float>(created_ + bindDone) / static_cast<float>(total);
}

void SceneBuilder::createObject(PendingObject& pending) {
    const Json& json = *pending.json;
    const std::string& at = pending.pointer;
    planning_ = pending.file; // errors name the file that holds the object
    auto readString = [&](const char* key, std::string fallback) {
        if (!json.contains(key)) return fallback;
        if (!json[key].is_string())
            fail(at + "/" + key, "expected a string, got " + std::string(json[key].type_name()));
        return json[key].get<std::string>();
    };
    auto readVector = [&](const char* key, Vec3 fallback) {
        if (!json.contains(key)) return fallback;
        Vec3 value;
        try {
            FieldCodec<Vec3>::read(json[key], value, *this);
        } catch (const FieldError& e) {
            // A FieldError knows just the path inside the value; the file and the object's pointer
            // are added here.
            fail(at + "/" + key + e.path, e.what());
        }
        return value;
    };

    // The object is owned here until it is placed at the end. If a check below throws, it is
    // destroyed while byId_ and components_ may still point to it, so a builder that has thrown
    // must not be stepped again.
    std::unique_ptr<GameObject> made = world_.makeStagedObject(readString("name", "GameObject"));
    GameObject& object = *made;
    object.setTag(readString("tag", "Untagged"));
    if (json.contains("layer")) {
        const Json& layer = json["layer"];
        const auto number = integerWithin(layer, 0, 31);
        if (!number) fail(at + "/layer", "expected a layer number 0 to 31");
        object.setLayer(static_cast<int>(*number));
    }
    if (json.contains("active")) {
        if (!json["active"].is_boolean()) fail(at + "/active", "expected a boolean");
        object.setActive(json["active"].get<bool>());
    }
    object.transform().setLocalPosition(readVector("position", Vec3(0.f)));
    object.transform().setLocalEulerAngles(readVector("rotation", Vec3(0.f)));
    object.transform().setLocalScale(readVector("scale", Vec3(1.f)));

    if (json.contains("id")) {
        const std::string id = idText(json["id"]);
        if (id.empty()) fail(at + "/id", "expected an id (a 64-bit whole number or a non-empty string)");
        // One map serves the scene and its includes, so ids must differ across files; a file whose
        // objects have ids cannot be included twice.
        if (byId_.contains(id)) fail(at + "/id", "id " + id + " is used twice");
        byId_[id] = &object;
        object.setSceneId(id);
    }

    if (json.contains("components")) {
        const Json& components = json["components"];
        if (!components.is_array()) fail(at + "/components", "expected an array");
        for (size_t i = 0; i < components.size(); ++i) {
            const std::string cat = at + "/components/" + std::to_string(i);
            const Json& c = components[i];
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                fail(cat, "a component needs a \"type\"");
            const std::string typeName = c["type"].get<std::string>();
            const ClassInfo* type = ClassRegistry::find(typeName);
            if (!type) fail(cat + "/type", "unknown component type \"" + typeName + "\"");
            if (!type->create) fail(cat + "/type", "component type \"" + typeName + "\" cannot be created");
            Component& component = object.addComponent(*type);
            if (auto* behaviour = dynamic_cast<Behaviour*>(&component); behaviour && c.contains("enabled")) {
                if (!c["enabled"].is_boolean()) fail(cat + "/enabled", "expected a boolean");
                behaviour->setEnabled(c["enabled"].get<bool>());
            }
            // Only noted here: the fields keep their defaults until bindFields(), when the objects
            // they may refer to exist.
            components_.push_back({&component, &c, pending.file, cat});
        }
    }

    pending.built = &object;
    if (pending.parent < 0) {
        roots_.push_back(std::move(made));
    } else {
        world_.place(std::move(made), objects_[static_cast<size_t>(pending.parent)].built);
    }
}

void SceneBuilder::bindFields(const PendingComponent& pending) {
    const ClassInfo& type = pending.component->classInfo();
    planning_ = pending.file;
    // findPrefab() needs to know which object holds the field being read.
    binding_ = pending.component;
    for (const auto& [key, value] : pending.json->items()) {
        // "enabled" is the behaviour switch; other components (an image, say) may have a field of that name.
        if (key == "type" || (key == "enabled" && dynamic_cast<Behaviour*>(pending.component))) continue;
        const std::string at = pending.pointer + "/" + key;
        const FieldInfo* field = type.findField(key);
        if (!field) fail(at, "unknown field \"" + key + "\" of " + type.name);
        currentPointer_ = at;
        try {
            field->read(*pending.component, value, *this);
        } catch (const FieldError& e) {
            fail(at + e.path, e.what());
        } catch (const SceneError&) {
            // Comes from checking a template and already names that template's file and pointer,
            // so it passes unchanged.
            throw;
        } catch (const std::exception& e) {
            fail(at, e.what());
        }
    }
}

GameObject& SceneBuilder::objectFor(const std::string& reference) {
    const auto [id, type] = splitReference(reference);
    if (id.empty()) throw FieldError("expected a reference \"#id\", got \"" + reference + "\"");
    auto it = byId_.find(id);
    if (it == byId_.end()) throw FieldError("dangling reference " + reference + ": no object with id " + id);
    return *it->second;
}

GameObject* SceneBuilder::findObject(const std::string& reference) {
    const auto [id, type] = splitReference(reference);
    // A class after the id asks for a component, which a field holding an object cannot take.
    if (!type.empty()) throw FieldError("expected an object reference \"#id\", got \"" + reference + "\"");
    return &objectFor(reference);
}

Component* SceneBuilder::findComponent(const std::string& reference, const ClassInfo& type) {
    GameObject& object = objectFor(reference);
    const auto [id, typeName] = splitReference(reference);
    // Without a class in the reference, the field's own type is looked up. A named class narrows
    // the search and must be that type or derive from it.
    const ClassInfo* wanted = &type;
    if (!typeName.empty()) {
        wanted = &namedClass(typeName, reference);
        if (!wanted->isA(type)) throw FieldError(reference + " is not a " + type.name);
    }
    Component* found = object.getComponent(*wanted);
    if (!found) throw FieldError("object #" + id + " (\"" + object.name() + "\") has no " + wanted->name);
    return found;
}

Prefab SceneBuilder::findPrefab(const std::string& reference) {
    static constexpr std::string_view prefix = "template:";
    if (reference.starts_with(prefix)) {
        std::shared_ptr<const TemplateData> data = templates_.get(reference.substr(prefix.size()));
        checkTemplate(world_, templates_, *data);
        return Prefab::fromTemplate(std::move(data));
    }
    // The original exists by now, but its own fields may still be waiting for their turn in
    // bindFields().
    GameObject& original = objectFor(reference);
    // A copy is of the whole object; a class after the id is only checked to exist.
    if (const auto [id, typeName] = splitReference(reference); !typeName.empty())
        namedClass(typeName, reference);
    // A copy holds this field too, remapped to the copy: it would copy itself again, without end.
    for (const GameObject* holder = binding_ ? &binding_->gameObject() : nullptr; holder;
         holder = holder->parent())
        if (holder == &original)
            throw FieldError("the copy of " + reference + " (\"" + original.name() +
                             "\") would contain this field and copy itself without end");
    return Prefab::fromObject(original);
}

void SceneBuilder::checkTemplate(World& world, TemplateLibrary& templates, const TemplateData& data) {
    using Check = TemplateLibrary::Check;
    // The library's state is shared by nested builders, which is how cycles show: if A copies B
    // and B copies A, checking A starts B, whose field asks for A again and finds it Running.
    switch (templates.check(data.name)) {
    case Check::Passed:
        return;
    case Check::Running:
        throw FieldError("template \"" + data.name +
                         "\" contains a copy of itself, which would copy without end");
    case Check::Pending:
        break;
    }
    if (templates.checksRunning() >= maxTemplateChain)
        throw FieldError("templates copy each other deeper than " + std::to_string(maxTemplateChain));
    // A trial build, thrown away, refuses at load what the first copy would meet during play: unknown
    // component classes, bad fields, a template that copies itself.
    templates.startCheck(data.name);
    try {
        buildObject(world, templates, data.file.string(), data.object, "/object");
    } catch (...) {
        // Ends the check on failure too; left Running, the next use of this template would be
        // reported as a copy of itself.
        templates.endCheck(data.name, false);
        throw;
    }
    templates.endCheck(data.name, true);
}

// Hands over ownership and leaves roots_ empty. Take the roots after step() has returned true, as
// binding still writes to their components.
std::vector<std::unique_ptr<GameObject>> SceneBuilder::takeRoots() {
    return std::move(roots_);
}

std::unique_ptr<GameObject> SceneBuilder::buildObject(World& world, TemplateLibrary& templates,
                                                      const std::string& file, const Json& object,
                                                      const std::string& pointer) {
    // `object` must be a JSON object, which plans exactly one root for front() below; an array
    // could plan none or several. The separate builder also keeps a template's ids apart from the
    // scene's.
    SceneBuilder builder(world, templates, file, object, pointer);
    builder.buildAll();
    auto built = builder.takeRoots();
    return std::move(built.front());
}

} // namespace engine
