/*
 * Turns the "navigation" object of a scene's settings into a NavMeshSettings, starting from the
 * defaults so that a scene names only what it changes. NavMeshSettings::read walks the keys once
 * and hands each value to the check for its kind: a table of member pointers for the sizes,
 * readBounds for the box, the shared field codec for the layer mask. The first value that fails
 * stops the walk with a sentence in `problem` and no settings, so a half-read result does not get
 * out.
 */
#include "platform/navigation/NavMeshSettings.h"

#include "platform/core/FieldCodec.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

// Layer masks name no objects, so nothing is ever looked up.
class NoReferences : public ReadContext {
public:
    GameObject* findObject(const std::string&) override { return nullptr; }
    Component* findComponent(const std::string&, const ClassInfo&) override { return nullptr; }
    Prefab findPrefab(const std::string&) override { return {}; }
};

bool readPositive(const nlohmann::json& from, const std::string& key, float& out, std::string& problem) {
    const nlohmann::json& value = from.at(key);
    // The type test comes first because get<double>() throws on a value such as a string.
    if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() <= 0.0) {
        problem = "\"" + key + "\" must be a positive number";
        return false;
    }
    out = value.get<float>();
    return true;
}

// Components are written as they are read, so `out` may be partly filled when this returns false;
// readBounds therefore passes locals.
bool readPoint(const nlohmann::json& value, Vec3& out) {
    if (!value.is_array() || value.size() != 3) return false;
    for (size_t i = 0; i < 3; ++i) {
        if (!value[i].is_number() || !std::isfinite(value[i].get<double>())) return false;
        out[static_cast<int>(i)] = value[i].get<float>();
    }
    return true;
}

bool readBounds(const nlohmann::json& value, NavMeshSettings& settings, std::string& problem) {
    Vec3 lo(0.f), hi(0.f);
    // Two entries that include both names leave no room for a third, so a stray key is refused
    // too.
    if (!value.is_object() || value.size() != 2 || !value.contains("min") || !value.contains("max") ||
        !readPoint(value["min"], lo) || !readPoint(value["max"], hi)) {
        problem = "\"bounds\" must be {\"min\": [x, y, z], \"max\": [x, y, z]}";
        return false;
    }
    // Strict on each axis: min [0, 0, 0] with max [10, 0, 10] is refused, as such a box has no
    // height.
    if (!glm::all(glm::lessThan(lo, hi))) {
        problem = "\"bounds\": each of \"min\" must be below \"max\"";
        return false;
    }
    settings.boundsMin = lo;
    settings.boundsMax = hi;
    return true;
}

} // namespace

std::optional<NavMeshSettings> NavMeshSettings::read(const nlohmann::json& sceneSettings,
                                                     std::string& problem) {
    NavMeshSettings settings;
    // contains() is false for anything but an object, so settings of another type also give the
    // defaults.
    if (sceneSettings.is_null() || !sceneSettings.contains("navigation")) return settings;
    const nlohmann::json& nav = sceneSettings["navigation"];
    if (!nav.is_object()) {
        problem = "\"navigation\" must be an object";
        return std::nullopt;
    }
    const std::pair<const char*, float NavMeshSettings::*> sizes[] = {
        {"agentRadius", &NavMeshSettings::agentRadius}, {"agentHeight", &NavMeshSettings::agentHeight},
        {"agentClimb", &NavMeshSettings::agentClimb},   {"agentSlope", &NavMeshSettings::agentSlope},
        {"cellSize", &NavMeshSettings::cellSize},       {"cellHeight", &NavMeshSettings::cellHeight},
    };
    for (const auto& [key, value] : nav.items()) {
        bool known = false;
        for (const auto& [name, member] : sizes) {
            if (key != name) continue;
            known = true;
            if (!readPositive(nav, key, settings.*member, problem)) return std::nullopt;
        }
        if (key == "maxAgents") {
            known = true;
            // Compared as long long before narrowing, since 4294967297 would turn into 1 as an
            // int. 1024.0 is refused, being a floating-point number in JSON.
            if (!value.is_number_integer() || value.get<long long>() < 1 || value.get<long long>() > 65535) {
                problem = "\"maxAgents\" must be a whole number from 1 to 65535";
                return std::nullopt;
            }
            settings.maxAgents = value.get<int>();
        }
        if (key == "layers") {
            known = true;
            try {
                NoReferences context;
                FieldCodec<LayerMask>::read(value, settings.layers, context);
            } catch (const std::exception& e) {
                problem = std::string("\"layers\": ") + e.what();
                return std::nullopt;
            }
        }
        if (key == "bounds") {
            known = true;
            if (!readBounds(value, settings, problem)) return std::nullopt;
        }
        // Refusing unknown names keeps a misspelt key from silently leaving its default in place.
        if (!known) {
            problem = "unknown navigation setting \"" + key + "\"";
            return std::nullopt;
        }
    }
    if (settings.agentSlope >= 90.f) {
        problem = "\"agentSlope\" must be below 90 degrees";
        return std::nullopt;
    }
    return settings;
}

} // namespace engine
