#include "support/SceneFixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Every text a player reads comes from the phrase tables, in every language the game offers: a
// label written in a scene names its phrase on a LocalizedText, and a label the scene leaves empty
// is one the game fills at run time (from phrases, or with numbers).

namespace fs = std::filesystem;
using testing_support::sourceDir;

namespace {

// The few labels that stay as written, whatever the language.
const std::map<std::string, std::string> unchangingTexts = {
    {"FORMSHIFT", "the game's name"},
    {"30", "a frame rate, in digits"},
    {"60", "a frame rate, in digits"},
    {"II", "the pause sign"},
    {"[ + ]", "the lock-on sign"},
    {"-:--", "the countdown's digits before the level's time is known"},
    {"English", "each language is offered by its own name"},
    {"Urdu", "each language is offered by its own name"},
};

nlohmann::json readJson(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str(), nullptr, false);
}

std::vector<std::string> languageCodes() {
    std::vector<std::string> codes;
    const nlohmann::json list = readJson(sourceDir() / "assets/phrases/languages.json");
    for (const auto& language : list["languages"])
        codes.push_back(language["code"].get<std::string>());
    return codes;
}

std::set<std::string> phraseNames(const std::string& code) {
    std::set<std::string> names;
    const nlohmann::json table = readJson(sourceDir() / "assets/phrases" / (code + ".json"));
    for (const auto& [name, text] : table["phrases"].items())
        names.insert(name);
    return names;
}

struct WrittenLabel {
    std::string where; // file and object name
    std::string text;
    std::string phrase; // the LocalizedText's translationName on the same object, if any
};

void collectLabels(const nlohmann::json& node, const std::string& file, std::vector<WrittenLabel>& labels) {
    if (node.is_object()) {
        if (const auto components = node.find("components");
            components != node.end() && components->is_array()) {
            WrittenLabel label{file + ": " + node.value("name", std::string("?")), "", ""};
            bool hasText = false;
            for (const auto& component : *components) {
                if (component.value("type", "") == "Text") {
                    hasText = true;
                    label.text = component.value("text", "");
                }
                if (component.value("type", "") == "LocalizedText")
                    label.phrase = component.value("translationName", "");
            }
            if (hasText) labels.push_back(label);
        }
        for (const auto& [key, value] : node.items())
            collectLabels(value, file, labels);
    } else if (node.is_array()) {
        for (const auto& value : node)
            collectLabels(value, file, labels);
    }
}

std::vector<WrittenLabel> shippedLabels() {
    std::vector<WrittenLabel> labels;
    for (const char* folder : {"scenes", "templates"})
        for (const auto& entry : fs::recursive_directory_iterator(sourceDir() / folder))
            if (entry.path().extension() == ".json")
                collectLabels(readJson(entry.path()), fs::relative(entry.path(), sourceDir()).string(),
                              labels);
    return labels;
}

} // namespace

// Planted fault this fails on: a menu button's LocalizedText removed (its English literal then
// stays in Urdu), or a phrase added to one table only.
TEST(PlayerTextTest, EveryWrittenLabelOfTheShippedScenesNamesAPhraseOfEveryLanguage) {
    const std::vector<WrittenLabel> labels = shippedLabels();
    ASSERT_GT(labels.size(), 60u) << "the scenes were read";
    const std::vector<std::string> codes = languageCodes();
    ASSERT_GE(codes.size(), 2u);
    std::map<std::string, std::set<std::string>> tables;
    for (const std::string& code : codes)
        tables[code] = phraseNames(code);
    int localised = 0;
    for (const WrittenLabel& label : labels) {
        if (!label.phrase.empty()) {
            ++localised;
            for (const std::string& code : codes)
                EXPECT_TRUE(tables[code].contains(label.phrase))
                    << label.where << " names \"" << label.phrase << "\", which " << code << ".json lacks";
            continue;
        }
        if (label.text.empty()) continue; // filled by the game as it runs
        EXPECT_TRUE(unchangingTexts.contains(label.text))
            << label.where << " shows \"" << label.text << "\" in every language: give it a LocalizedText";
    }
    EXPECT_GT(localised, 50);
}

TEST(PlayerTextTest, EveryLanguageHasEveryPhrase) {
    const std::vector<std::string> codes = languageCodes();
    const std::set<std::string> first = phraseNames(codes.front());
    for (const std::string& code : codes) {
        const std::set<std::string> names = phraseNames(code);
        for (const std::string& name : first)
            EXPECT_TRUE(names.contains(name)) << code << ".json lacks \"" << name << "\"";
        for (const std::string& name : names)
            EXPECT_TRUE(first.contains(name)) << codes.front() << ".json lacks \"" << name << "\"";
    }
}
