/*
 * Covers two parts that meet in a text label: typing a text out unit by unit, and showing a named
 * phrase in the chosen language. The typing cases compare the label after each unit with an
 * expected list. The localization tests write language tables to a temporary directory, load a
 * scene with one label and follow its text as the phrase name, the language or the tables change.
 * The chosen language lives in the world's settings as an index into the language list.
 */
#include "platform/localization/Localization.h"

#include "platform/localization/LocalizedText.h"
#include "platform/localization/TypedText.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace engine;
using namespace testing_support;

namespace {

struct TypingCase {
    const char* name;
    const char* text;
    // Length in 16-bit units, which can differ from both the byte count and the number of visible
    // characters.
    size_t units;
    // What the label holds after each unit typed.
    std::vector<std::string> shown;
};

// Test names and failure messages show the case by its name.
void PrintTo(const TypingCase& c, std::ostream* out) {
    *out << c.name;
}

class TypedTextTest : public ::testing::TestWithParam<TypingCase> {};

TEST_P(TypedTextTest, CountsSixteenBitUnitsAndHandsOutOnlyWholeCharacters) {
    const TypingCase c = GetParam();
    TypedText typed(c.text);
    EXPECT_EQ(typed.unitCount(), c.units);
    std::string label;
    std::vector<std::string> shown;
    // One entry is kept per call, so a call that returns nothing shows up as a repeated label and
    // not as a missing entry.
    while (!typed.done()) {
        label += typed.typeUnit();
        shown.push_back(label);
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(label, c.text) << "typed out, the label holds the whole text";
    EXPECT_EQ(typed.typeUnit(), "") << "nothing more once done";
}

// In "SurrogatePair" the second unit yields nothing, so "a" appears twice before the whole
// character arrives, and the units add up as 1 + 2 + 1. In "InvalidBytes" two bytes begin a
// three-byte sequence that "y" breaks off, so each counts as one unit and the total is again 4.
INSTANTIATE_TEST_SUITE_P(
    Texts, TypedTextTest,
    ::testing::Values(TypingCase{"Ascii", "Aage", 4, {"A", "Aa", "Aag", "Aage"}},
                      // é and ü take two bytes but one unit each.
                      TypingCase{"Accented",
                                 "caf\xC3\xA9 \xC3\xBC",
                                 6,
                                 {"c", "ca", "caf", "caf\xC3\xA9", "caf\xC3\xA9 ", "caf\xC3\xA9 \xC3\xBC"}},
                      // A letter of the Arabic script: three bytes, one unit.
                      TypingCase{"ThreeBytes", "\xDA\xA9\xD8\xA7", 2, {"\xDA\xA9", "\xDA\xA9\xD8\xA7"}},
                      // A character beyond the basic plane is two units: it shows after the second.
                      TypingCase{"SurrogatePair",
                                 "a\xF0\x9F\x90\x9D!",
                                 4,
                                 {"a", "a", "a\xF0\x9F\x90\x9D", "a\xF0\x9F\x90\x9D!"}},
                      // A broken sequence counts byte by byte and is never split further.
                      TypingCase{"InvalidBytes", "x\xE2\x82y", 4, {"x", "x\xE2", "x\xE2\x82", "x\xE2\x82y"}},
                      TypingCase{"Empty", "", 0, {}}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

class LocalizationTest : public ::testing::Test {
protected:
    // The members are already built when this body runs, so the files can be written first and the
    // directory set once they exist. The list order gives the indexes: English is 0, Urdu 1.
    // "only.en" is missing from the Urdu table on purpose.
    LocalizationTest() {
        dir.write("phrases/languages.json",
                  R"({"languages": [{"code": "en", "name": "English"}, {"code": "ur", "name": "Urdu"}]})");
        dir.write("phrases/en.json",
                  R"({"phrases": {"greet": "Welcome", "go": "Go on", "only.en": "Just English"}})");
        dir.write("phrases/ur.json", R"({"phrases": {"greet": "Khush aamdeed", "go": "Aage"}})");
        localization().setDirectory(dir.path() / "phrases");
    }
    Localization& localization() { return world.system<Localization>(); }
    void loadLabel(const std::string& name, bool active = true) {
        // The label starts out as "before", which shows whether LocalizedText has written to it
        // yet.
        loadSceneText(world,
                      R"({"objects": [{"id": 1, "name": "Label", "active": )" +
                          std::string(active ? "true" : "false") +
                          R"(, "components": [{"type": "Text", "text": "before"},
                                      {"type": "LocalizedText", "translationName": ")" +
                          name + R"("}]}]})",
                      dir);
    }
    LocalizedText& localized() { return *objectAt(world, "Label").getComponent<LocalizedText>(); }
    const std::string& label() { return objectAt(world, "Label").getComponent<Text>()->text; }

    TempDir dir;
    World world;
    LogCapture log;
};

TEST_F(LocalizationTest, ALabelShowsItsPhraseInTheSavedLanguageAndFollowsANewNameOrLanguageAtOnce) {
    loadLabel("greet");
    EXPECT_EQ(label(), "Welcome") << "English by default";
    localized().setTranslationName("go");
    EXPECT_EQ(label(), "Go on");

    localization().setLanguage(1);
    EXPECT_EQ(label(), "Aage") << "a language change reaches live labels at once";
    // The fallback of -1 is no valid index, so a setting that was never written could not pass for
    // the choice.
    EXPECT_EQ(world.settings().getInt("Language", -1), 1);
    EXPECT_FALSE(world.settings().hasUnsavedChanges()) << "the choice is saved";

    // The same name again leaves what the label holds (a page being typed) alone.
    objectAt(world, "Label").getComponent<Text>()->text = "Aa";
    // Setting an unchanged name must not write the phrase again, or it would replace "Aa" with the
    // full "Aage".
    localized().setTranslationName("go");
    EXPECT_EQ(label(), "Aa");
    EXPECT_TRUE(log.warnings().empty());
}

TEST_F(LocalizationTest, ALabelFirstActiveLaterShowsThePhraseInTheLanguageOfThatMoment) {
    loadLabel("greet", false);
    EXPECT_EQ(label(), "before");
    // The label has not been active yet, so this change reaches it only through the activation
    // that follows.
    localization().setLanguage(1);
    objectAt(world, "Label").setActive(true);
    EXPECT_EQ(label(), "Khush aamdeed");
}

TEST_F(LocalizationTest, AMissingPhraseOrLanguageShowsThePhraseNameWithOneWarning) {
    loadLabel("nowhere");
    EXPECT_EQ(label(), "nowhere");
    // Each refresh looks the missing phrase up again, so the count below proves that repeats stay
    // silent.
    localized().refresh();
    localized().refresh();
    EXPECT_EQ(log.warnings().size(), 1u) << "once per phrase and language";

    // The language change makes the label look its phrase up in the other table, which counts as a
    // new pair of phrase and language.
    localization().setLanguage(1);
    EXPECT_EQ(log.warnings().size(), 2u) << "nor an Urdu one";
    localized().setTranslationName("only.en");
    // The English table has this phrase, but a gap in one language is not filled from another.
    EXPECT_EQ(label(), "only.en") << "no Urdu text for it";
    EXPECT_EQ(log.warnings().size(), 3u);

    // A language whose table is missing: every phrase shows its name, with one warning in all.
    std::filesystem::remove(dir.path() / "phrases/ur.json");
    // Setting the directory again makes the tables be read afresh; the Urdu one was already in use
    // before its file was removed.
    localization().setDirectory(dir.path() / "phrases");
    log.clear();
    localized().setTranslationName("greet");
    localized().setTranslationName("go");
    EXPECT_EQ(label(), "go");
    // Two phrases were asked for, but the missing table is reported once and no line is added for
    // each phrase.
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_NE(log.warnings()[0].find("ur.json"), std::string::npos) << log.warnings()[0];
}

TEST_F(LocalizationTest, ABrokenTableOrAnUnknownLanguageIsReportedAndChangesNothingElse) {
    // The text breaks off inside a string, so it is not valid JSON. It replaces the good table
    // written by the constructor.
    dir.write("phrases/ur.json", R"({"phrases": {"greet": "Khush)");
    localization().setDirectory(dir.path() / "phrases");
    loadLabel("greet");
    localization().setLanguage(1);
    EXPECT_EQ(label(), "greet");
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_NE(log.warnings()[0].find("ur.json"), std::string::npos) << log.warnings()[0];

    // Only 0 and 1 exist, so the current language stays at 1.
    localization().setLanguage(7);
    EXPECT_EQ(localization().currentLanguage(), 1) << "an unknown language is refused";
    // Written straight to the settings, past the check in setLanguage. The range must therefore be
    // checked on reading too, where a value out of range counts as 0, the first language.
    world.settings().setInt("Language", 42); // a damaged or older saved value
    EXPECT_EQ(localization().currentLanguage(), 0);
    EXPECT_TRUE(log.errors().empty());
}

} // namespace
