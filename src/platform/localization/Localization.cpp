/*
 * Looks up phrases by name in JSON tables that are read on demand and kept, one per language
 * index. The current language is not held here: each lookup asks the settings store for the saved
 * index and checks it against the language list. Labels register through add, and setLanguage
 * saves the new index and then has each live label fetch its text again. Files that can't be read
 * lead to warnings and fallbacks instead of exceptions reaching the caller.
 */
#include "platform/localization/Localization.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/localization/LocalizedText.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneError.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"

namespace engine {

namespace {
constexpr const char* languagesFile = "languages.json";
} // namespace

Localization::Localization(World& world) : world_(world) {}

// Drops everything read from the former directory, including the record of warnings, so the next
// lookup reads the new files. Labels keep the text they show until they are refreshed.
void Localization::setDirectory(std::filesystem::path directory) {
    directory_ = std::move(directory);
    languages_.reset();
    tables_.clear();
    warned_.clear();
}

const std::filesystem::path& Localization::directory() const {
    if (directory_) return *directory_;
    // Worked out on each call, so it follows the data root if that changes; the member exists so
    // that a reference can be returned.
    defaultDirectory_ = world_.scenes().dataRoot() / "assets" / "phrases";
    return defaultDirectory_;
}

void Localization::readLanguages() {
    // The list exists from here on even if reading fails, so a bad file is read and reported once,
    // not on each call.
    languages_.emplace();
    const std::filesystem::path file = directory() / languagesFile;
    try {
        const nlohmann::json document = readJsonFile(file);
        const nlohmann::json& list = document.at("languages");
        for (size_t i = 0; i < list.size(); ++i) {
            const nlohmann::json& entry = list.at(i);
            languages_->push_back({entry.at("code").get<std::string>(), entry.at("name").get<std::string>()});
        }
    } catch (const SceneError& e) {
        Log::warning(std::string("localisation: ") + e.what());
    } catch (const nlohmann::json::exception& e) {
        Log::warning("localisation: " + file.string() +
                     ": expected {\"languages\": [{\"code\", \"name\"}...]} (" + e.what() + ")");
        // A bad entry may come after good ones. With a fault in the third entry, the two already
        // added are dropped as well, so the list is never half of the file.
        languages_->clear();
    }
    // Keeps the list from being empty, so that index 0, the fallback of currentLanguage, can be
    // used without a check.
    if (languages_->empty()) languages_->push_back({"en", "English"});
}

const std::vector<Localization::Language>& Localization::languages() {
    if (!languages_) readLanguages();
    return *languages_;
}

int Localization::currentLanguage() {
    const int saved = world_.settings().getInt(languageKey, 0);
    return saved >= 0 && saved < static_cast<int>(languages().size()) ? saved : 0;
}

void Localization::setLanguage(int index) {
    if (index < 0 || index >= static_cast<int>(languages().size())) {
        Log::warning("localisation: there is no language " + std::to_string(index) + "; the language stays " +
                     languages()[static_cast<size_t>(currentLanguage())].name);
        return;
    }
    // Must come before the labels are refreshed, because their lookups read the language back from
    // the settings.
    world_.settings().setInt(languageKey, index);
    world_.settings().save();
    // Works on a copy, because a label that registers during a refresh would change labels_
    // through add and invalidate the loop.
    const std::vector<Ref<LocalizedText>> labels = labels_;
    for (const Ref<LocalizedText>& label : labels)
        if (LocalizedText* live = label.get()) live->refresh();
    // Labels destroyed since they registered are dropped here and in add, so the list does not
    // keep growing with dead references.
    std::erase_if(labels_, [](const Ref<LocalizedText>& label) { return label.isNone(); });
}

Localization::Table Localization::readTable(const Language& language) const {
    Table table;
    const std::filesystem::path file = directory() / (language.code + ".json");
    try {
        const nlohmann::json document = readJsonFile(file);
        const nlohmann::json& phrases = document.at("phrases");
        if (!phrases.is_object()) {
            Log::warning("localisation: " + file.string() + ": /phrases: expected an object of NAME: TEXT; " +
                         language.name + " phrases show their names");
            return table;
        }
        for (const auto& [name, text] : phrases.items()) {
            if (!text.is_string()) {
                Log::warning("localisation: " + file.string() + ": phrase \"" + name +
                             "\" is not a string; skipped");
                continue;
            }
            table.phrases.emplace(name, text.get<std::string>());
        }
        // Set only once the phrases have been taken over. A table returned earlier stays
        // unreadable, which keeps text() from warning again for each phrase after the file itself
        // was reported.
        table.readable = true;
    } catch (const SceneError& e) {
        Log::warning(std::string("localisation: ") + e.what() + "; " + language.name +
                     " phrases show their names");
    } catch (const nlohmann::json::exception& e) {
        Log::warning("localisation: " + file.string() + ": expected {\"phrases\": {NAME: TEXT...}} (" +
                     e.what() + "); " + language.name + " phrases show their names");
    }
    return table;
}

// A table that failed to load is kept too, so its file is not tried again until setDirectory
// clears the tables. The index must be valid for languages(), as currentLanguage() ensures.
// References into the map survive later insertions.
const Localization::Table& Localization::table(int language) {
    auto found = tables_.find(language);
    if (found == tables_.end())
        found = tables_.emplace(language, readTable(languages()[static_cast<size_t>(language)])).first;
    return found->second;
}

bool Localization::has(const std::string& phraseName) {
    const Table& t = table(currentLanguage());
    return t.phrases.find(phraseName) != t.phrases.end();
}

std::string Localization::text(const std::string& phraseName) {
    const int language = currentLanguage();
    const Table& t = table(language);
    if (auto found = t.phrases.find(phraseName); found != t.phrases.end()) return found->second;
    // An unreadable table was reported when it was read; a missing phrase once per language.
    if (t.readable && warned_.emplace(language, phraseName).second)
        Log::warning("localisation: no " + languages()[static_cast<size_t>(language)].name + " phrase \"" +
                     phraseName + "\"; the label shows its name");
    return phraseName;
}

void Localization::add(LocalizedText& label) {
    std::erase_if(labels_, [](const Ref<LocalizedText>& l) { return l.isNone(); });
    labels_.emplace_back(label);
}

} // namespace engine
