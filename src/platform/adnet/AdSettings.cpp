/*
 * Turns a JSON document into the settings of the simulated ad networks, falling back to defaults
 * piece by piece. Reading a file leads to parsing its root, which starts from a
 * default-constructed AdSettings and passes each network's part to a reader that overwrites only
 * the values it accepts. The reader holds nothing but the label for its warnings; results go out
 * through reference parameters. An object's shape has to be checked before its members are read,
 * since the member readers look keys up in it directly.
 */
#include "platform/adnet/AdSettings.h"

#include "platform/core/Log.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneError.h"

#include <algorithm>
#include <initializer_list>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

using Json = nlohmann::json;

// Reads one JSON object of the file; every problem is one warning and leaves the value untouched.
class SettingsReader {
public:
    explicit SettingsReader(std::string file) : file_(std::move(file)) {}

    // An empty pointer means the document root and is printed as "/". Callers pass "" rather than
    // "/" so that appending "/" and a key gives "/networkA", not "//networkA".
    void warn(const std::string& pointer, const std::string& problem) const {
        Log::warning(file_ + ": at " + (pointer.empty() ? "/" : pointer) + ": " + problem +
                     "; the default is used");
    }

    // Whether `value` is an object; warns about any key not in `known`.
    bool object(const Json& value, const std::string& pointer,
                std::initializer_list<const char*> known) const {
        if (!value.is_object()) {
            warn(pointer, "expected an object");
            return false;
        }
        // An unknown key is only reported; the result stays true, so the known keys beside it are
        // still read.
        for (const auto& item : value.items()) {
            const std::string& key = item.key();
            if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; }))
                warn(pointer + "/" + key, "unknown setting");
        }
        return true;
    }

    // An absent key returns silently and `out` keeps what it held, which is how the defaults
    // survive. The type is tested before get, because the JSON library throws on a mismatch.
    void flag(const Json& parent, const std::string& pointer, const char* key, bool& out) const {
        if (!parent.contains(key)) return;
        const Json& value = parent.at(key);
        if (value.is_boolean())
            out = value.get<bool>();
        else
            warn(pointer + "/" + key, "expected true or false");
    }

    void seconds(const Json& parent, const std::string& pointer, const char* key, float& out) const {
        if (!parent.contains(key)) return;
        const Json& value = parent.at(key);
        // Within a float's range: a larger number would become an endless delay.
        if (value.is_number() && value.get<double>() >= 0.0 && value.get<double>() <= 1e6)
            out = value.get<float>();
        else
            warn(pointer + "/" + key, "expected a number of seconds, 0 to 1000000");
    }

    // The two values stand alone: {"fills": "no", "loadDelay": 2} under banner warns at
    // /networkA/banner/fills, keeps fills true and still sets the delay to 2.
    void format(const Json& parent, const std::string& pointer, const char* key,
                AdSettings::Format& out) const {
        if (!parent.contains(key)) return;
        const std::string at = pointer + "/" + key;
        const Json& value = parent.at(key);
        if (!object(value, at, {"fills", "loadDelay"})) return;
        flag(value, at, "fills", out.fills);
        seconds(value, at, "loadDelay", out.loadDelay);
    }

    void networkA(const Json& root, AdSettings::NetworkA& out) const {
        if (!root.contains("networkA")) return;
        const Json& value = root.at("networkA");
        if (!object(value, "/networkA", {"banner", "interstitial", "rewardedVideo"})) return;
        format(value, "/networkA", "banner", out.banner);
        format(value, "/networkA", "interstitial", out.interstitial);
        format(value, "/networkA", "rewardedVideo", out.rewardedVideo);
    }

    void networkB(const Json& root, AdSettings::NetworkB& out) const {
        if (!root.contains("networkB")) return;
        const Json& value = root.at("networkB");
        const std::string at = "/networkB";
        if (!object(value, at,
                    {"initializes", "gameId", "defaultPlacementReady", "placements", "videoResult"}))
            return;
        flag(value, at, "initializes", out.initializes);
        flag(value, at, "defaultPlacementReady", out.defaultPlacementReady);
        if (value.contains("gameId")) {
            const Json& id = value.at("gameId");
            // The id has to be a JSON string: the number 3456789 is refused, while "3456789" is
            // accepted.
            if (id.is_string() && isDigits(id.get<std::string>()))
                out.gameId = id.get<std::string>();
            else
                warn(at + "/gameId", "expected a text of decimal digits");
        }
        if (value.contains("placements")) {
            const Json& placements = value.at("placements");
            if (!placements.is_object()) {
                warn(at + "/placements", "expected an object of placement names and true or false");
            } else {
                // Placement names are free, so none is reported as unknown. An entry with a wrong
                // value is not stored, and placementReady() then treats it as unlisted, hence
                // ready.
                for (const auto& [name, ready] : placements.items()) {
                    if (ready.is_boolean())
                        out.placements[name] = ready.get<bool>();
                    else
                        warn(at + "/placements/" + name, "expected true or false");
                }
            }
        }
        if (value.contains("videoResult")) {
            const Json& result = value.at("videoResult");
            bool known = false;
            // Matching against showResultName() keeps the accepted spellings equal to the enum's
            // names, case included: "finished" is refused.
            for (ShowResult r : {ShowResult::Failed, ShowResult::Skipped, ShowResult::Finished}) {
                if (result.is_string() && result.get<std::string>() == showResultName(r)) {
                    out.videoResult = r;
                    known = true;
                }
            }
            if (!known) warn(at + "/videoResult", "expected \"Failed\", \"Skipped\" or \"Finished\"");
        }
    }

private:
    static bool isDigits(const std::string& text) {
        // all_of is true for an empty range, so empty text needs its own test.
        return !text.empty() &&
               std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    }

    std::string file_;
};

} // namespace

bool AdSettings::NetworkB::placementReady(const std::string& placement) const {
    const auto found = placements.find(placement);
    // Only a placement listed as false is not ready.
    return found == placements.end() || found->second;
}

AdSettings AdSettings::read(const std::filesystem::path& file) {
    AdSettings settings;
    std::error_code ignored;
    // With the error_code overload a failed check does not throw; it counts as a missing file and
    // gives the defaults without a warning.
    if (!std::filesystem::exists(file, ignored)) return settings;
    Json root;
    try {
        root = readJsonFile(file);
    } catch (const SceneError& e) {
        Log::warning(std::string(e.what()) + "; the default ad settings are used");
        return settings;
    }
    return parse(root, file.string());
}

AdSettings AdSettings::parse(const Json& root, const std::string& name) {
    AdSettings settings;
    const SettingsReader reader(name);
    // A root that is not an object ends here with one warning and all defaults.
    if (!reader.object(root, "", {"networkA", "networkB"})) return settings;
    reader.networkA(root, settings.networkA);
    reader.networkB(root, settings.networkB);
    return settings;
}

} // namespace engine
