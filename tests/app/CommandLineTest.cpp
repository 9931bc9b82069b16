/*
 * Checks how the program reads its command line and where it finds its data folder. Accepted
 * argument lists are parsed, flattened to one line of text and compared whole. Refused ones must
 * give no options and then, run through runCommandLine, exit with 2 and print the problem and the
 * usage. The data root test changes an environment variable, which belongs to the whole process,
 * so a scope object puts the old value back.
 */
#include "app/CommandLine.h"

#include "app/DataRoot.h"
#include "support/SceneFixture.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>

namespace app {
namespace {

// Writes the options as one line, so that a table row also states the fields that must stay unset.
// An unset optional prints as -, an empty text as nothing: no arguments give "play scene= level=-
// frames=-" and so on. Options it leaves out, such as dumpEvery, trace and debugLog, need
// expectations of their own.
std::string describe(const Options& o) {
    // Indexed by the numeric value of the mode, so the words must keep the order of the
    // enumerators, and a new mode needs its word here.
    static const char* modes[] = {"play", "headless", "settings", "help", "replay", "bake"};
    std::ostringstream text;
    // Takes optionals of different types. The condition asks whether a value is held, not whether
    // it is nonzero, so a held 0 would print as 0 and not as -.
    const auto optional = [&](const char* name, const auto& value) {
        text << ' ' << name << '=';
        if (value)
            text << *value;
        else
            text << '-';
    };
    text << modes[static_cast<int>(o.mode)] << " scene=" << o.scene;
    optional("level", o.level);
    optional("frames", o.frames);
    optional("seconds", o.seconds);
    optional("fps", o.fps);
    text << " data=" << o.dataDir.string() << " scenario=" << o.scenario.string()
         << " dump=" << o.dump.string();
    if (o.windowSize) text << " size=" << o.windowSize->width << 'x' << o.windowSize->height;
    if (o.safeArea)
        text << " safe=" << o.safeArea->left << ',' << o.safeArea->top << ',' << o.safeArea->right << ','
             << o.safeArea->bottom;
    text << " words=";
    // The brackets mark where each word ends, and their kind tells settings words from bake words:
    // bake --check 1 gives (--check)(1).
    for (const std::string& word : o.settingsArgs)
        text << '[' << word << ']';
    for (const std::string& word : o.bakeArgs)
        text << '(' << word << ')';
    return text.str();
}

// Some rows fix less obvious rules: --level takes -3 although it starts with a dash, 1e-3 seconds
// is a valid number and prints as 0.001, and --frames and --fps are accepted without --headless
// when --screenshot is given. After the word settings, --headless is a plain word to pass on, not
// an option.
TEST(CommandLineTest, AcceptedInvocationsGiveTheirOptions) {
    const struct {
        std::vector<std::string> args;
        std::string options;
    } cases[] = {
        {{}, "play scene= level=- frames=- seconds=- fps=- data= scenario= dump= words="},
        {{"--data-dir", "D"}, "play scene= level=- frames=- seconds=- fps=- data=D scenario= dump= words="},
        {{"--headless", "--scene", "Main Menu"},
         "headless scene=Main Menu level=- frames=- seconds=- fps=- data= scenario= dump= words="},
        {{"--scene", "1", "--headless", "--level", "-3", "--frames", "120", "--fps", "60", "--data-dir", "d",
          "--scenario", "s.json", "--dump", "out.json"},
         "headless scene=1 level=-3 frames=120 seconds=- fps=60 data=d scenario=s.json dump=out.json words="},
        {{"--headless", "--scene", "scenes/a.json", "--seconds", "2.5", "--fps", "30"},
         "headless scene=scenes/a.json level=- frames=- seconds=2.5 fps=30 data= scenario= dump= words="},
        {{"--headless", "--scene", "x", "--seconds", "1e-3"},
         "headless scene=x level=- frames=- seconds=0.001 fps=- data= scenario= dump= words="},
        // The window pictures any moment: scene, level, scenario, size and safe area.
        {{"--screenshot", "a.png", "--scene", "1", "--level", "2", "--scenario", "s.json", "--size",
          "2400x1080", "--safe-area", "90,0,40,20", "--fps", "30", "--frames", "9"},
         "play scene=1 level=2 frames=9 seconds=- fps=30 data= scenario=s.json dump= size=2400x1080 "
         "safe=90,0,40,20 words="},
        {{"--size", "800x600"},
         "play scene= level=- frames=- seconds=- fps=- data= scenario= dump= size=800x600 words="},
        // --help wins over everything after it, and the settings words are passed on untouched.
        {{"--help"}, "help scene= level=- frames=- seconds=- fps=- data= scenario= dump= words="},
        {{"--headless", "--help", "--bogus"},
         "help scene= level=- frames=- seconds=- fps=- data= scenario= dump= words="},
        {{"settings", "set", "--headless", "-1"},
         "settings scene= level=- frames=- seconds=- fps=- data= scenario= dump= "
         "words=[set][--headless][-1]"},
        {{"bake", "--check", "1"},
         "bake scene= level=- frames=- seconds=- fps=- data= scenario= dump= words=(--check)(1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ParsedCommandLine parsed = parseCommandLine(c.args);
        // Must hold before the options are dereferenced; a refused row ends the test here with the
        // parser's message.
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(describe(*parsed.options), c.options);
    }

    // describe does not print these two, so they are checked directly. The last expectation shows
    // that dumpEvery stays empty when it is not asked for.
    const ParsedCommandLine moments = parseCommandLine(
        {"--headless", "--scene", "a", "--dump", "d.jsonl", "--dump-every", "15", "--trace", "t.jsonl"});
    ASSERT_TRUE(moments.options) << moments.error;
    EXPECT_EQ(moments.options->dumpEvery, 15);
    EXPECT_EQ(moments.options->trace, "t.jsonl");
    EXPECT_FALSE(parseCommandLine({"--headless", "--scene", "a"}).options->dumpEvery);
}

// The rows fix how strict the parser is. In --scene --frames 3 the second option is not taken as
// the scene's value, so the complaint is about --scene. A number must fill its whole word: 2x, 1s,
// +2 and a leading space fail. In --size 0x720 the width is 0, which is refused, while 0x10
// seconds is refused as hexadecimal text. 1e300 is finite, yet still beyond what --seconds
// accepts.
TEST(CommandLineTest, WrongInvocationsExitWithTwoAndTheUsage) {
    const struct {
        std::vector<std::string> args;
        std::string problem;
    } cases[] = {
        {{"--headless"}, "--headless needs --scene"},
        {{"--headless", "--scene"}, "--scene needs a value"},
        {{"--headless", "--scene", "--frames", "3"}, "--scene needs a value"},
        {{"--headless", "--scene", ""}, "--scene needs a non-empty value"},
        {{"--headless", "--scene", "a", "--bogus"}, "unknown option '--bogus'"},
        {{"--headless", "--scene", "a", "-f"}, "unknown option '-f'"},
        {{"--headless", "--scene=a"}, "unknown option '--scene=a'"},
        {{"play"}, "unknown command 'play'"},
        {{"--headless", "--scene", "a", "extra"}, "unexpected argument 'extra'"},
        {{"--headless", "--headless", "--scene", "a"}, "--headless given more than once"},
        {{"--headless", "--scene", "a", "--scene", "b"}, "--scene given more than once"},
        {{"--dump", "a"}, "--dump is only used with --headless"},
        {{"--seconds", "2"}, "--seconds is only used with --headless"},
        {{"--headless", "--scene", "a", "--size", "10x10"}, "--size is only used without --headless"},
        {{"--size", "1280"}, "--size needs WIDTHxHEIGHT"},
        {{"--size", "0x720"}, "--size needs WIDTHxHEIGHT"},
        {{"--size", "99999x720"}, "--size needs WIDTHxHEIGHT"},
        {{"--size", "1280x-7"}, "--size needs WIDTHxHEIGHT"},
        {{"--safe-area", "1,2,3"}, "--safe-area needs LEFT,TOP,RIGHT,BOTTOM"},
        {{"--safe-area", "1,2,3,4,5"}, "--safe-area needs LEFT,TOP,RIGHT,BOTTOM"},
        {{"--safe-area", "1,-2,3,4"}, "--safe-area needs LEFT,TOP,RIGHT,BOTTOM"},
        {{"--frames", "3", "--data-dir", "d"}, "--frames is only used with --headless"},
        {{"--headless", "--scene", "a", "--frames", "3", "--seconds", "1"},
         "give --frames or --seconds, not both"},
        {{"--headless", "--scene", "a", "--frames", "0"},
         "--frames needs a whole number of at least 1, got '0'"},
        {{"--headless", "--scene", "a", "--frames", "-2"},
         "--frames needs a whole number of at least 1, got '-2'"},
        {{"--headless", "--scene", "a", "--frames", "2.0"},
         "--frames needs a whole number of at least 1, got '2.0'"},
        {{"--headless", "--scene", "a", "--frames", "+2"},
         "--frames needs a whole number of at least 1, got '+2'"},
        {{"--headless", "--scene", "a", "--frames", " 2"},
         "--frames needs a whole number of at least 1, got ' 2'"},
        {{"--headless", "--scene", "a", "--frames", "99999999999"}, "got '99999999999'"},
        {{"--headless", "--scene", "a", "--level", "two"}, "--level needs a whole number, got 'two'"},
        {{"--headless", "--scene", "a", "--level", "2x"}, "--level needs a whole number, got '2x'"},
        {{"--headless", "--scene", "a", "--fps", "45"}, "--fps must be 30 or 60, got '45'"},
        {{"--headless", "--scene", "a", "--fps", "60.0"}, "--fps must be 30 or 60, got '60.0'"},
        {{"--headless", "--scene", "a", "--seconds", "0"}, "--seconds needs a number above 0"},
        {{"--headless", "--scene", "a", "--seconds", "-1"}, "--seconds needs a number above 0"},
        {{"--headless", "--scene", "a", "--seconds", "inf"}, "--seconds needs a number above 0"},
        {{"--headless", "--scene", "a", "--seconds", "nan"}, "--seconds needs a number above 0"},
        {{"--headless", "--scene", "a", "--seconds", "1e300"}, "--seconds needs a number above 0"},
        {{"--headless", "--scene", "a", "--seconds", "1s"}, "got '1s'"},
        // What a C library's strtod would take and the command line does not.
        {{"--headless", "--scene", "a", "--seconds", " 2"}, "got ' 2'"},
        {{"--headless", "--scene", "a", "--seconds", "+2"}, "got '+2'"},
        {{"--headless", "--scene", "a", "--seconds", "0x10"}, "got '0x10'"},
        {{"--headless", "--scene", "a", "--seconds", "infinity"}, "got 'infinity'"},
        {{"--headless", "--scene", "a", "--seconds", "1e999"}, "--seconds needs a number above 0"},
        {{"--headless", "--scene", "a", "--data-dir", ""}, "--data-dir needs a non-empty value"},
        {{"--headless", "--scene", "a", "--dump"}, "--dump needs a value"},
        {{"--headless", "--scene", "a", "--dump-every", "5"}, "--dump-every needs --dump FILE"},
        {{"--headless", "--scene", "a", "--dump", "d", "--dump-every", "0"},
         "--dump-every needs a whole number of frames, at least 1, got '0'"},
        {{"--headless", "--scene", "a", "--trace", ""}, "--trace needs a non-empty value"},
        {{"--trace", "t.jsonl"}, "--trace is only used with --headless"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ParsedCommandLine parsed = parseCommandLine(c.args);
        EXPECT_FALSE(parsed.options);
        // A fragment is enough, since some rows give only the quoted value, such as got '1s'; the
        // full message is compared below.
        EXPECT_NE(parsed.error.find(c.problem), std::string::npos) << parsed.error;

        std::ostringstream out, err;
        // The same arguments now go through the entry point, whose second argument is the program
        // name that opens the error line.
        EXPECT_EQ(runCommandLine(c.args, "formshift", out, err), 2);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), "formshift: " + parsed.error + "\n" + usageText());
    }
}

TEST(CommandLineTest, DebugLinesOnlyWhenAskedForAndOnlyHeadless) {
    EXPECT_FALSE(parseCommandLine({"--headless", "--scene", "a"}).options->debugLog);
    const ParsedCommandLine asked = parseCommandLine({"--headless", "--scene", "a", "--debug-log"});
    ASSERT_TRUE(asked.options) << asked.error;
    EXPECT_TRUE(asked.options->debugLog);
    const ParsedCommandLine windowed = parseCommandLine({"--debug-log"});
    EXPECT_FALSE(windowed.options);
    EXPECT_EQ(windowed.error, "--debug-log is only used with --headless");
}

// Help goes to out with code 0, a missing or unknown word to err with code 2. Both settings and
// bake answer --help with a usage of their own.
TEST(CommandLineTest, HelpAndSettingsExitWithoutRunningAScene) {
    const struct {
        std::vector<std::string> args;
        int code;
        std::string outStart;
        std::string errStart;
    } cases[] = {
        {{"--help"}, 0, "usage: formshift [--data-dir DIR] [--size WxH]", ""},
        {{"settings", "--help"}, 0, "usage: formshift settings", ""},
        {{"settings"}, 2, "", "formshift settings: no command given"},
        {{"settings", "frob"}, 2, "", "formshift settings: unknown command 'frob'"},
        {{"bake", "--help"}, 0, "usage: formshift bake", ""},
        {{"bake", "--frob"}, 2, "", "formshift bake: unknown option '--frob'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::ostringstream out, err;
        EXPECT_EQ(runCommandLine(c.args, "formshift", out, err), c.code);
        // Only the start is compared, so the rest of a usage text can change freely. An empty
        // start matches any text, so such a row makes no claim about that stream.
        EXPECT_TRUE(out.str().starts_with(c.outStart)) << out.str();
        EXPECT_TRUE(err.str().starts_with(c.errStart)) << err.str();
    }
}

// Sets or unsets an environment variable for the scope.
class ScopedEnv {
public:
    // Copies the old value before changing anything, because the pointer from getenv may not stay
    // valid after setenv. A variable that was not set leaves old_ empty.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        apply(value);
    }
    // A variable that was set to an empty text comes back empty, since old_ then holds a string;
    // one that was absent is removed again.
    ~ScopedEnv() { apply(old_ ? old_->c_str() : nullptr); }

private:
    // Null removes the variable, while an empty text keeps it set but empty. The 1 lets setenv
    // replace an existing value.
    void apply(const char* value) {
        if (value)
            setenv(name_, value, 1);
        else
            unsetenv(name_);
    }
    // Not copied, so the name must outlive this object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DataRootTest, EnvironmentFirstThenTheFoldersAboveTheProgramThenTheSourceTree) {
    const testing_support::TempDir dir;
    {
        const ScopedEnv env("FORMSHIFT_DATA", dir.path().c_str());
        EXPECT_EQ(findDataRoot("formshift"), dir.path());
    }
    // The test program is built inside the source tree, so both other ways lead there.
    for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
        // Unset and empty must both count as no setting, so that the search goes on to the other
        // places.
        const ScopedEnv env("FORMSHIFT_DATA", unset);
        // Canonical forms on both sides let two spellings of one folder, such as one through a
        // symbolic link, compare equal.
        EXPECT_EQ(std::filesystem::weakly_canonical(findDataRoot("formshift")),
                  std::filesystem::weakly_canonical(testing_support::sourceDir()));
    }
}

} // namespace
} // namespace app
