#pragma once

#include "platform/core/EngineSystem.h"
#include "platform/core/Ref.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine {

class LocalizedText;
class World;

// The phrase tables of the game and the current language. The languages are listed, in a fixed
// order, in assets/phrases/languages.json; each has its table assets/phrases/CODE.json, read on
// first use. The current language is the saved integer "Language", an index into that list
// (0, the first, by default), so a new language is appended, never inserted.
//
// A phrase that the current language's table lacks, or a language with no readable table, reads
// as the phrase's name, and the log gets one warning for it (once per phrase or per language).
class Localization : public EngineSystem {
public:
    struct Language {
        std::string code; // the table's file name: CODE.json
        std::string name; // shown in the options ("English")
    };

    static constexpr const char* languageKey = "Language";

    explicit Localization(World& world);

    // Where the tables live; by default assets/phrases under the scenes' data root.
    void setDirectory(std::filesystem::path directory);
    const std::filesystem::path& directory() const;

    const std::vector<Language>& languages();
    // The saved choice; a saved index that names no language reads as 0.
    int currentLanguage();
    // Saves the choice and puts every live localised label into the new language at once.
    // An index outside the list is refused with a warning.
    void setLanguage(int index);

    // The phrase's text in the current language, or its name when there is none.
    std::string text(const std::string& phraseName);
    bool has(const std::string& phraseName);

    // Localised labels join when they are made, so that a language change reaches them.
    void add(LocalizedText& label);

private:
    struct Table {
        bool readable = false;
        std::map<std::string, std::string, std::less<>> phrases;
    };
    const Table& table(int language);
    Table readTable(const Language& language) const;
    void readLanguages();

    World& world_;
    std::optional<std::filesystem::path> directory_;
    mutable std::filesystem::path defaultDirectory_;
    std::optional<std::vector<Language>> languages_;
    std::map<int, Table> tables_;
    std::set<std::pair<int, std::string>> warned_;
    std::vector<Ref<LocalizedText>> labels_;
};

} // namespace engine
