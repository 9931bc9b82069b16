/*
 * Runs the settings command inside the test process and checks its exit code, its two output
 * streams and what it leaves on disk. The fixture saves two values below a temporary directory,
 * run() hands the arguments to the command, and storedValues() reopens the store to see what was
 * really written. The exit code is 0 for success, 1 for a store that cannot be used and 2 for
 * wrong usage. Two tests depend on environment variables, which belong to the whole process, so
 * they change them through a scope object that puts the old values back.
 */
#include "app/SettingsCommand.h"

#include "app/DataDirectory.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <unistd.h>

namespace app {
namespace {

namespace fs = std::filesystem;

// Owns its directory from construction to destruction. Don't copy an instance: the first copy
// destroyed would delete the directory the other still uses.
class TempDir {
public:
    TempDir() {
        static int counter = 0;
        std::random_device random;
        // The process id keeps test processes running side by side apart, the counter separates
        // instances within one process, and the random part avoids a directory left over under a
        // reused process id.
        path_ = fs::temp_directory_path() / ("formshift-cli-test-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(counter++) + "-" + std::to_string(random()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which matters because an
        // exception leaving a destructor ends the program.
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Sets or unsets an environment variable for the scope, restoring the old value after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied into a string before apply() runs, since setenv may invalidate
        // the pointer getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        apply(value);
    }
    ~ScopedEnv() { apply(old_); }

private:
    // An empty string and nullopt differ here: the first leaves the variable present but empty,
    // the second removes it. The destructor relies on this to bring back a variable that was not
    // set before.
    void apply(const std::optional<std::string>& value) {
        if (value)
            setenv(name_, value->c_str(), 1);
        else
            unsetenv(name_);
    }
    // Borrowed, not copied, so the name must outlive the scope; the callers pass string literals.
    const char* name_;
    std::optional<std::string> old_;
};

struct Result {
    int code;
    std::string out;
    std::string err;
};

// The command is called directly, not as a child process, so a ScopedEnv or LogCapture in the
// calling test affects or observes it.
Result run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = runSettingsCommand(args, out, err);
    return {code, out.str(), err.str()};
}

// Opens a store of its own on the directory, so a value counts only once the command has saved it.
std::map<std::string, int> storedValues(const fs::path& dir) {
    engine::SettingsStore store(dir);
    return store.values();
}

class SettingsCommandTest : public testing::Test {
protected:
    // The store is local and is destroyed before the test body starts, so the command opens the
    // directory afresh. If the save fails, the fatal assertion makes gtest skip the body.
    void SetUp() override {
        engine::SettingsStore store(data());
        store.setInt("volume", 7);
        store.setInt("brightness", -3);
        ASSERT_TRUE(store.save());
    }
    fs::path data() const { return dir.path() / "data"; }
    // The option goes in front of the words, which keeps it an option even when the arguments
    // begin with "--".
    std::vector<std::string> withDir(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--data-dir", data().string()});
        return args;
    }

    TempDir dir;
    // Must match what SetUp() stores; tests compare against it to show that the store was left
    // alone.
    const std::map<std::string, int> seeded{{"brightness", -3}, {"volume", 7}};
};

TEST_F(SettingsCommandTest, WrongUsageExitsWithTwoAndChangesNothing) {
    // One character over the limit of 200; WritingCommandsSaveImmediately stores a key of exactly
    // 200.
    const std::string longKey(201, 'k');
    const struct {
        std::vector<std::string> args;
        // The beginning of the expected message, after the "formshift settings: " prefix. Some
        // cases give a shortened text because the check uses starts_with. The key with an embedded
        // null byte is built with an explicit length of 7, as a plain literal would end at "vol".
        const char* problem;
    } cases[] = {
        {{}, "no command given"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"list", "extra"}, "'list' takes no arguments"},
        {{"reset", "now"}, "'reset' takes no arguments"},
        {{"get"}, "'get' takes KEY"},
        {{"get", "a", "b"}, "'get' takes KEY"},
        {{"delete"}, "'delete' takes KEY"},
        {{"set", "volume"}, "'set' takes KEY VALUE"},
        {{"set", "volume", "1", "2"}, "'set' takes KEY VALUE"},
        {{"get", ""}, "a key must be 1 to 200 characters"},
        {{"set", longKey, "1"}, "a key must be 1 to 200 characters"},
        {{"set", std::string("vol\0ume", 7), "1"},
         "a key must be 1 to 200 characters of UTF-8 without control"},
        {{"set", "two\nlines", "1"}, "a key must be"},
        {{"set", "\xff\xfe", "1"}, "a key must be"},
        {{"list", "--json", "extra"}, "'list' takes no arguments"},
        {{"get", "volume", "--json"}, "--json is only used with 'list'"},
        {{"set", "volume", "loud"}, "'loud' is not a 32-bit signed decimal integer"},
        {{"set", "volume", ""}, "'' is not a 32-bit signed decimal integer"},
        {{"set", "volume", "1.5"}, "'1.5' is not"},
        {{"set", "volume", " 1"}, "' 1' is not"},
        {{"set", "volume", "1 "}, "'1 ' is not"},
        {{"set", "volume", "+1"}, "'+1' is not"},
        {{"set", "volume", "-"}, "'-' is not"},
        {{"set", "volume", "0x10"}, "'0x10' is not"},
        {{"set", "volume", "1e3"}, "'1e3' is not"},
        {{"set", "volume", "2147483648"}, "'2147483648' is not"},
        {{"set", "volume", "-2147483649"}, "'-2147483649' is not"},
        {{"set", "volume", "99999999999999999999"}, "'99999999999999999999' is not"},
        {{"list", "--verbose"}, "unknown option '--verbose'"},
        {{"list", "--data-dir"}, "--data-dir needs a directory"},
        {{"--data-dir", "", "list"}, "--data-dir needs a directory"},
        {{"--data-dir", "a", "--data-dir", "b", "list"}, "--data-dir given more than once"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Wrong usage has to be noticed before the store is opened, so this directory must still
        // be absent after the run.
        const fs::path untouched = dir.path() / "never-created";
        std::vector<std::string> args = c.args;
        // Cases about --data-dir bring their own; adding another would turn them into the "given
        // more than once" error.
        if (std::find(args.begin(), args.end(), "--data-dir") == args.end())
            args.insert(args.begin(), {"--data-dir", untouched.string()});
        const Result result = run(args);
        EXPECT_EQ(result.code, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(result.err.starts_with(std::string("formshift settings: ") + c.problem)) << result.err;
        EXPECT_NE(result.err.find("usage: formshift settings [--data-dir DIR] COMMAND"), std::string::npos);
        EXPECT_FALSE(fs::exists(untouched));
        // The repeated option names the relative directories "a" and "b", so neither may appear in
        // the working directory.
        EXPECT_FALSE(fs::exists("a") || fs::exists("b"));
    }
    EXPECT_EQ(storedValues(data()), seeded);
}

TEST_F(SettingsCommandTest, ListReadsBackOneWayWhateverTheKeysHold) {
    {
        // The inner scope closes this store before the command opens the same directory.
        engine::SettingsStore store(data());
        for (const char* key : {"a=b", "\"quoted\"", " edge", "back\\slash", "plain key"})
            ASSERT_TRUE(store.setInt(key, 1));
        ASSERT_TRUE(store.save());
    }
    const Result plain = run(withDir({"list"}));
    // Lines come sorted by key. Keys with an equals sign, a quote, a backslash or a leading space
    // are quoted and escaped, so a=b prints as "a=b"=1 and the separator stays clear. A space
    // inside a key, as in plain key, needs no quotes.
    EXPECT_EQ(plain.code, 0);
    EXPECT_EQ(plain.out, "\" edge\"=1\n\"\\\"quoted\\\"\"=1\n\"a=b\"=1\n\"back\\\\slash\"=1\nbrightness=-3\n"
                         "plain key=1\nvolume=7\n");
    const Result json = run(withDir({"list", "--json"}));
    EXPECT_EQ(json.code, 0);
    // Comparing parsed values leaves spacing and member order out of the check.
    EXPECT_EQ(nlohmann::json::parse(json.out), nlohmann::json({{" edge", 1},
                                                               {"\"quoted\"", 1},
                                                               {"a=b", 1},
                                                               {"back\\slash", 1},
                                                               {"brightness", -3},
                                                               {"plain key", 1},
                                                               {"volume", 7}}));
}

TEST_F(SettingsCommandTest, ReadingCommandsPrintWhatTheGameWouldRead) {
    // A key that was never stored reads as 0 with exit code 0, not as an error.
    const struct {
        std::vector<std::string> args;
        const char* out;
    } cases[] = {
        {{"list"}, "brightness=-3\nvolume=7\n"},
        {{"get", "volume"}, "7\n"},
        {{"get", "brightness"}, "-3\n"},
        {{"get", "absent"}, "0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Result result = run(withDir(c.args));
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
    }
    // The option may come anywhere among the words.
    EXPECT_EQ(run({"get", "--data-dir", data().string(), "volume"}).out, "7\n");
    EXPECT_EQ(run({"list", "--data-dir", data().string()}).out, "brightness=-3\nvolume=7\n");

    const Result help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.starts_with("usage: formshift settings")) << help.out;
}

TEST_F(SettingsCommandTest, WritingCommandsSaveImmediately) {
    const std::string key200(200, 'k');
    const std::string awkwardKey = "x'); DROP TABLE settings; --";
    // The steps build on one another: each "after" is the whole content of the store once that
    // step has run, so moving a step changes the expectations below it. The first two reach both
    // ends of the 32-bit range, 007 is read as decimal 7, deleting an unknown key succeeds, and
    // after "--" the word --odd is a key.
    const struct {
        std::vector<std::string> args;
        std::map<std::string, int> after;
    } steps[] = {
        {{"set", "volume", "2147483647"}, {{"brightness", -3}, {"volume", 2147483647}}},
        {{"set", "brightness", "-2147483648"}, {{"brightness", -2147483648}, {"volume", 2147483647}}},
        {{"set", "volume", "007"}, {{"brightness", -2147483648}, {"volume", 7}}},
        {{"set", key200, "1"}, {{"brightness", -2147483648}, {"volume", 7}, {key200, 1}}},
        {{"delete", key200}, {{"brightness", -2147483648}, {"volume", 7}}},
        {{"delete", "never-set"}, {{"brightness", -2147483648}, {"volume", 7}}},
        {{"--", "set", "--odd", "-5"}, {{"--odd", -5}, {"brightness", -2147483648}, {"volume", 7}}},
        {{"set", awkwardKey, "3"},
         {{"--odd", -5}, {"brightness", -2147483648}, {"volume", 7}, {awkwardKey, 3}}},
        {{"reset"}, {}},
        {{"set", "lives", "3"}, {{"lives", 3}}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::PrintToString(step.args));
        const Result result = run(withDir(step.args));
        EXPECT_EQ(result.code, 0) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(storedValues(data()), step.after);
    }
    // The reset removed this key, so it reads as 0 again, and the store still lists the value set
    // afterwards.
    EXPECT_EQ(run(withDir({"get", "x'); DROP TABLE settings; --"})).out, "0\n");
    EXPECT_EQ(run(withDir({"list"})).out, "lives=3\n");
}

TEST_F(SettingsCommandTest, UsesTheDefaultDataDirectoryWithoutTheOption) {
    // The command gets no --data-dir here, so the variable must be set before it runs; otherwise
    // it would write to the real user's data directory.
    const ScopedEnv xdg("XDG_DATA_HOME", dir.path().string());
    EXPECT_EQ(run({"set", "volume", "4"}).code, 0);
    EXPECT_EQ(storedValues(dir.path() / "formshift"), (std::map<std::string, int>{{"volume", 4}}));
    EXPECT_EQ(storedValues(data()), seeded);
}

TEST_F(SettingsCommandTest, UnusableStoreExitsWithOneAndNamesTheDirectory) {
    const fs::path blocker = dir.path() / "blocker";
    // A regular file stands where a parent directory is needed, so "blocker/data" cannot be
    // created. The temporary stream closes at the end of the statement, which puts the file on
    // disk before the command runs.
    std::ofstream(blocker) << "not a directory";
    engine::LogCapture log;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"list"}, {"set", "volume", "1"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        std::vector<std::string> full = args;
        full.insert(full.end(), {"--data-dir", (blocker / "data").string()});
        const Result result = run(full);
        EXPECT_EQ(result.code, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find((blocker / "data").string()), std::string::npos) << result.err;
    }
    // One warning for each of the two commands, the reading one and the writing one.
    EXPECT_EQ(log.warnings().size(), 2u);
}

TEST_F(SettingsCommandTest, DamagedStoreIsMovedAsideAndTheCommandStillWorks) {
    const fs::path file = data() / engine::SettingsStore::fileName();
    // These are SQLite's side files. A write-ahead log left behind could still hold the seeded
    // values, so both go before the main file is overwritten. The suffix is added to a temporary
    // copy, so "file" itself keeps its name, and removing a file that does not exist is no error.
    fs::remove(fs::path(file) += "-wal");
    fs::remove(fs::path(file) += "-shm");
    std::ofstream(file, std::ios::trunc) << "garbage";
    engine::LogCapture log;
    const Result result = run(withDir({"list"}));
    EXPECT_EQ(result.code, 0);
    // The seeded values are gone: the command lists an empty store and succeeds, with the damage
    // reported in the log.
    EXPECT_EQ(result.out, "");
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_NE(log.warnings()[0].find("is damaged"), std::string::npos);
}

TEST(DataDirectoryTest, FollowsXdgThenHomeThenWorkingDirectory) {
    // An empty variable counts as unset: an empty XDG_DATA_HOME falls through to HOME, and an
    // empty HOME to the working directory.
    const struct {
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        fs::path expected;
    } cases[] = {
        {"/xdg/data", "/home/u", "/xdg/data/formshift"},
        {"", "/home/u", "/home/u/.local/share/formshift"},
        {std::nullopt, "/home/u", "/home/u/.local/share/formshift"},
        {std::nullopt, "", "./formshift-data"},
        {std::nullopt, std::nullopt, "./formshift-data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Both variables are set or removed in each case, so the values of the machine running the
        // test cannot leak in.
        const ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        const ScopedEnv home("HOME", c.home);
        EXPECT_EQ(defaultDataDirectory(), c.expected);
    }
}

} // namespace
} // namespace app
