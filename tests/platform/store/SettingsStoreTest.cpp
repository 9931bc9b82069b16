/*
 * Exercises the settings store from outside, mostly by opening it on a throwaway directory,
 * changing and saving values, and opening it again to see what reached the disk. Small helpers
 * read and write raw bytes or use a separate SQLite connection, so the file can be prepared or
 * checked without the store's own code. Log lines are captured around an open or a save, because
 * the wording and number of messages are part of what is tested. Order matters in many tests: a
 * damaged or restricted file must be in place before the store opens, and permissions must be
 * restored before the file is inspected.
 */
#include "platform/store/SettingsStore.h"

#include "platform/core/Log.h"

#include <climits>
#include <ctime>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <random>
#include <regex>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Owns one directory for the length of a test and removes it with everything inside. Declare it
// before stores or mounts that use the directory, since locals are destroyed in reverse order and
// must let go of it first.
class TempDir {
public:
    TempDir() {
        static int counter = 0;
        std::random_device random;
        // The process id separates test processes running in parallel, the counter separates
        // instances within one process, and the random number avoids leftovers of an earlier
        // process that had the same id.
        path_ = fs::temp_directory_path() / ("formshift-store-test-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(counter++) + "-" + std::to_string(random()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which matters because an
        // exception leaving a destructor would end the test program.
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    // Gives the path the store is expected to use inside the directory; the file does not exist
    // until a store or a helper creates it.
    fs::path file() const { return path_ / SettingsStore::fileName(); }

private:
    fs::path path_;
};

// Returns the whole file unchanged, or an empty string when it cannot be opened, so comparing
// against a missing file needs no special case.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the next step opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs SQL on the file through a connection of the test's own, bypassing the store.
void runSql(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    // The message belongs to SQLite and is null on success, so it is copied before being freed.
    // The result is asserted after the close, so that failing SQL does not leave a connection open
    // on the file.
    const std::string text = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << text;
}

// Returns one string per row with the columns joined by '|', so a row with key a and value 1
// becomes "a|1". It uses EXPECT because the ASSERT macros return without a value and so need a
// void function.
std::vector<std::string> queryRows(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // The statement stays null when preparing fails; the check then yields an empty result after
    // the failed expectation.
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            if (i) row += '|';
            // SQLite returns a null pointer for an SQL NULL, which is shown as the word NULL. The
            // text is copied into the row because the pointer is valid only until the next step.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            row += text ? text : "NULL";
        }
        rows.push_back(row);
    }
    // The statement must be finalized first, since sqlite3_close refuses to close a connection
    // that still has one.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// Matches by prefix, so moved side files ending in -wal and -shm are returned as well. Directory
// order is unspecified, and the sort lets callers rely on positions: the bare name comes before
// the same name with a suffix.
std::vector<fs::path> damagedFiles(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("settings.db.damaged-"))
            found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

// Formats a time as local time in the form the store uses in the names of moved files: eight
// digits, a hyphen and six digits, 15 characters in all.
std::string timestampAt(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
    return buffer;
}

TEST(SettingsStoreTest, InMemoryStoreReadsWritesAndSavesWithoutAFile) {
    SettingsStore store;
    EXPECT_TRUE(store.path().empty());
    EXPECT_EQ(store.getInt("volume", 5), 5);
    EXPECT_FALSE(store.hasKey("volume"));

    store.setInt("volume", 8);
    store.setInt("lives", 3);
    store.deleteKey("lives");
    EXPECT_EQ(store.getInt("volume", 5), 8);
    EXPECT_FALSE(store.hasKey("lives"));
    EXPECT_TRUE(store.hasUnsavedChanges());
    // A store made without a directory has nowhere to write, yet save succeeds and clears the
    // pending state. This differs from a store that fell back to memory because its location
    // failed, where save returns false.
    EXPECT_TRUE(store.save());
    EXPECT_FALSE(store.hasUnsavedChanges());

    store.deleteAll();
    EXPECT_TRUE(store.values().empty());
    EXPECT_EQ(store.getInt("volume", -1), -1);
    EXPECT_TRUE(store.save());
}

TEST(SettingsStoreTest, TheRevisionMovesWithEveryChangeOfTheValuesAndWithNothingElse) {
    SettingsStore store;
    uint64_t seen = store.revision();
    // Compares with the last revision seen and then remembers the current one, so each call
    // reports only what happened since the call before it.
    auto changed = [&] {
        const bool moved = store.revision() != seen;
        seen = store.revision();
        return moved;
    };
    store.getInt("volume", 5);
    store.hasKey("volume");
    EXPECT_FALSE(changed()) << "reads";
    store.setInt("volume", 8);
    EXPECT_TRUE(changed()) << "set";
    store.setInt("", 1);
    EXPECT_FALSE(changed()) << "a refused key";
    EXPECT_TRUE(store.save());
    EXPECT_FALSE(changed()) << "save";
    store.deleteKey("volume");
    EXPECT_TRUE(changed()) << "delete";
    store.setInt("volume", 2);
    // The result is dropped on purpose: this call absorbs the change made by the set, so that the
    // next check answers for deleteAll alone.
    changed();
    store.deleteAll();
    EXPECT_TRUE(changed()) << "delete all";
}

TEST(SettingsStoreTest, SavedValuesSurviveReopen) {
    TempDir dir;
    // None of these nested directories exist, so the store has to create the whole chain when it
    // opens.
    const fs::path nested = dir.path() / "not" / "yet" / "there";
    // The quotes and the SQL inside this key would break a statement built by joining strings; the
    // key has to come back unchanged as plain data.
    const std::string awkwardKey = "it's \"quoted\"; DROP TABLE settings; --";
    {
        SettingsStore store(nested);
        EXPECT_EQ(store.path(), nested / "settings.db");
        store.setInt("max", INT_MAX);
        store.setInt("min", INT_MIN);
        // A stored zero must stay a real entry, distinct from a missing key. The second save below
        // then covers updating one row and deleting another that the first save had written.
        store.setInt("zero", 0);
        store.setInt(awkwardKey, 42);
        store.setInt("überschall 音", 7);
        store.setInt("gone", 1);
        ASSERT_TRUE(store.save());
        store.setInt("zero", 9);
        store.deleteKey("gone");
        ASSERT_TRUE(store.save());
    }
    // Capturing starts before the reopen, because the check for silence is about the lines logged
    // while opening.
    LogCapture log;
    SettingsStore reopened(nested);
    const std::map<std::string, int> expected{
        {"max", INT_MAX}, {"min", INT_MIN}, {"zero", 9}, {awkwardKey, 42}, {"überschall 音", 7}};
    EXPECT_EQ(reopened.values(), expected);
    EXPECT_FALSE(reopened.hasUnsavedChanges());
    EXPECT_TRUE(log.lines().empty());
}

TEST(SettingsStoreTest, UnsavedChangesAreLostOnReopen) {
    TempDir dir;
    {
        SettingsStore store(dir.path());
        store.setInt("kept", 1);
        store.setInt("changed", 1);
        ASSERT_TRUE(store.save());
        store.setInt("changed", 2);
        store.setInt("added", 3);
        // With this, all three kinds of pending change are present: a changed value, an added key
        // and a deleted key.
        store.deleteKey("kept");
        // Destroyed without save(): the destructor must not write.
    }
    SettingsStore reopened(dir.path());
    // The extra parentheses keep the preprocessor from splitting the braced map at its commas into
    // several macro arguments.
    EXPECT_EQ(reopened.values(), (std::map<std::string, int>{{"kept", 1}, {"changed", 1}}));

    reopened.deleteAll();
    // Unsaved deleteAll is lost too.
    SettingsStore other(dir.path());
    EXPECT_EQ(other.values().size(), 2u);
}

TEST(SettingsStoreTest, DeleteAllThenSaveLeavesOnlyLaterKeys) {
    TempDir dir;
    {
        SettingsStore store(dir.path());
        store.setInt("a", 1);
        store.setInt("b", 2);
        ASSERT_TRUE(store.save());
        // This key is set but not saved when deleteAll runs, so deleteAll must drop pending sets
        // as well as rows already on disk. Otherwise "c" would appear after the reopen below.
        store.setInt("c", 3);
        store.deleteAll();
        EXPECT_EQ(store.getInt("a", -1), -1);
        ASSERT_TRUE(store.save());
    }
    {
        SettingsStore store(dir.path());
        EXPECT_TRUE(store.values().empty());
        EXPECT_EQ(store.getInt("b", 11), 11);
        store.setInt("x", 5);
        store.deleteAll();
        // Set after deleteAll and before the save, so the save must apply the wipe first and this
        // key second. The reverse order would leave the table empty.
        store.setInt("y", 6);
        ASSERT_TRUE(store.save());
    }
    SettingsStore store(dir.path());
    EXPECT_EQ(store.values(), (std::map<std::string, int>{{"y", 6}}));
}

TEST(SettingsStoreTest, FileHoldsOnlyTheSettingsTableInWalMode) {
    TempDir dir;
    {
        SettingsStore store(dir.path());
        store.setInt("b", 2);
        store.setInt("a", 1);
        ASSERT_TRUE(store.save());
    }
    EXPECT_EQ(queryRows(dir.file(), "SELECT type, name FROM sqlite_schema WHERE type = 'table'"),
              std::vector<std::string>{"table|settings"});
    EXPECT_EQ(queryRows(dir.file(), "SELECT key, value FROM settings ORDER BY key"),
              (std::vector<std::string>{"a|1", "b|2"}));
    // WAL mode is recorded in the database file itself, which is why a fresh connection that sets
    // nothing still reports it.
    EXPECT_EQ(queryRows(dir.file(), "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    // The fields of a row are position, name, type, not-null flag, default and primary-key
    // position. So key is TEXT and the primary key, while value is INTEGER and may not be null.
    EXPECT_EQ(queryRows(dir.file(), "PRAGMA table_info(settings)"),
              (std::vector<std::string>{"0|key|TEXT|0|NULL|1", "1|value|INTEGER|1|NULL|0"}));
}

TEST(SettingsStoreTest, TwoStoresOnOneFileSaveOnlyTheirOwnChanges) {
    // The game and the settings tool may have the file open at the same time.
    TempDir dir;
    SettingsStore game(dir.path());
    game.setInt("volume", 3);
    game.setInt("lives", 5);
    ASSERT_TRUE(game.save());
    {
        SettingsStore tool(dir.path());
        EXPECT_EQ(tool.getInt("volume"), 3);
        tool.setInt("brightness", 9);
        tool.deleteKey("lives");
        ASSERT_TRUE(tool.save());
    }
    // The game's store loaded lives=5 and has not seen the tool delete it. Saving here must write
    // only volume: writing every value held in memory would bring lives back, and replacing the
    // whole table would lose brightness.
    game.setInt("volume", 4);
    ASSERT_TRUE(game.save());
    SettingsStore reopened(dir.path());
    EXPECT_EQ(reopened.values(), (std::map<std::string, int>{{"brightness", 9}, {"volume", 4}}));
}

TEST(SettingsStoreTest, ProcessKilledRightAfterSaveKeepsExactlyTheSavedValues) {
    TempDir dir;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The store is opened after the fork because an SQLite connection must not be carried from
        // a parent into its child.
        SettingsStore store(dir.path());
        store.setInt("first", 1);
        store.setInt("second", 2);
        if (!store.save()) _exit(3);
        store.setInt("second", 20);
        store.setInt("third", 3);
        store.deleteKey("first");
        // SIGKILL cannot be caught, so no destructor or exit handler runs and the file stays
        // exactly as the save left it. The child must also not return from the test, or it would
        // remove the directory the parent is about to read.
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

    LogCapture log;
    SettingsStore store(dir.path());
    EXPECT_EQ(store.values(), (std::map<std::string, int>{{"first", 1}, {"second", 2}}));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(damagedFiles(dir.path()).empty());
}

TEST(SettingsStoreTest, ProcessKilledDuringSavesKeepsItsLastCommittedSave) {
    TempDir dir;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Each process keeps only its own end of the pipe. The child reports a number after the
        // save that stored it has returned, so a number read by the parent stands for a committed
        // save.
        close(fds[0]);
        SettingsStore store(dir.path());
        store.setInt("fixed", 7);
        if (!store.save()) _exit(3);
        for (int i = 1;; ++i) {
            // Both keys change in one save, so a torn save would show up as a mismatch.
            store.setInt("counter", i);
            store.setInt("mirror", -i);
            if (!store.save()) _exit(3);
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(5);
            // Pending until the next iteration overwrites it; it must never reach the file.
            store.setInt("counter", -1);
        }
    }
    // With the parent's copy of the write end closed, a child that exits early makes the read
    // below return 0 and fail the assertion, instead of leaving the parent waiting for ever.
    close(fds[1]);
    int lastReported = 0;
    // Waits for 30 reported saves and then kills the child at whatever point it has reached, which
    // may be in the middle of a later save.
    while (lastReported < 30)
        ASSERT_EQ(read(fds[0], &lastReported, sizeof lastReported), ssize_t(sizeof(int)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

    LogCapture log;
    SettingsStore store(dir.path());
    EXPECT_EQ(store.getInt("fixed"), 7);
    // The child may have committed more saves than the parent has read. With 30 as the last number
    // read, a stored 31 or more is fine but 29 would be a lost save. A leaked pending -1 would
    // fail here too.
    EXPECT_GE(store.getInt("counter"), lastReported);
    EXPECT_EQ(store.getInt("mirror"), -store.getInt("counter"));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(damagedFiles(dir.path()).empty());
}

// One kind of file the store must reject. The damage function receives the path where the store
// file belongs and creates it there; reasonContains is a piece of text the warning must include.
struct DamageCase {
    const char* name;
    std::function<void(const fs::path&)> damage;
    const char* reasonContains;
};

void writeRandomBytes(const fs::path& file) {
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(1234);
    std::string bytes(8192, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    writeBytes(file, bytes);
}

// A real store with one of its b-tree pages overwritten.
void corruptAPage(const fs::path& file) {
    // The page size has to be set before the first table is created, because it is fixed once the
    // database has content. The rows are numerous and padded so that the table spans many pages of
    // 1024 bytes.
    std::string sql =
        "PRAGMA page_size=1024; CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);";
    for (int i = 0; i < 200; ++i)
        sql += "INSERT INTO settings VALUES('key number " + std::to_string(i) + std::string(40, 'x') + "', " +
               std::to_string(i) + ");";
    runSql(file, sql);
    std::string bytes = readBytes(file);
    // Makes sure the range overwritten below lies inside the file. Bytes 3072 to 5119 are the
    // fourth and fifth pages, so the header and schema on the first page stay readable and the
    // damage shows only when the data is read.
    ASSERT_GT(bytes.size(), 6u * 1024);
    for (size_t i = 3 * 1024; i < 5 * 1024; ++i)
        bytes[i] = static_cast<char>(i * 37);
    writeBytes(file, bytes);
}

// The cases go from files that are not databases, through tables of the wrong shape and rows of
// the wrong type, to schemas with extra objects. The header case passes a length of 16 because the
// text ends in a zero byte that a plain C string would lose.
const DamageCase damageCases[] = {
    {"RandomBytes", writeRandomBytes, "not an SQLite database"},
    {"TextFile", [](const fs::path& f) { writeBytes(f, "volume=3\nlives=5\n"); }, "not an SQLite database"},
    {"OneByte", [](const fs::path& f) { writeBytes(f, "S"); }, "not an SQLite database"},
    {"HeaderOnly", [](const fs::path& f) { writeBytes(f, std::string("SQLite format 3\0", 16)); },
     "not a database"},
    {"WrongColumns",
     [](const fs::path& f) {
         runSql(f, "CREATE TABLE settings(name TEXT, value TEXT); INSERT INTO settings VALUES('a', 'b')");
     },
     "wrong columns"},
    {"KeyNotPrimary",
     [](const fs::path& f) { runSql(f, "CREATE TABLE settings(key TEXT, value INTEGER NOT NULL)"); },
     "wrong columns"},
    {"SettingsIsAView",
     [](const fs::path& f) { runSql(f, "CREATE VIEW settings AS SELECT 1 AS key, 2 AS value"); },
     "not a table"},
    {"ValueNotAnInteger",
     [](const fs::path& f) {
         // SQLite column types are only a preference: text that does not look like a number is
         // stored as text even in an INTEGER column. The declared columns are right here, so the
         // store has to check each value's type as well.
         runSql(f, "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                   "INSERT INTO settings VALUES('volume', 'loud')");
     },
     "not an integer"},
    {"ValueOutOfRange",
     [](const fs::path& f) {
         // This value is 2 to the power of 32, one more than 32 bits can hold. Cut down to a
         // 32-bit int it would silently become 0, so the range has to be checked before narrowing.
         runSql(f, "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                   "INSERT INTO settings VALUES('volume', 4294967296)");
     },
     "out of range"},
    {"KeyNotText",
     [](const fs::path& f) {
         // A blob stays a blob in a TEXT column, so the key's type needs a check of its own.
         runSql(f, "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                   "INSERT INTO settings VALUES(x'00ff', 1)");
     },
     "not text"},
    {"CorruptPage", corruptAPage, ""},
    // A trigger planted beside the table would run on the next save (here: wipe every key).
    {"TriggerInTheFile",
     [](const fs::path& f) {
         runSql(f, "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                   "INSERT INTO settings VALUES('volume', 3);"
                   "CREATE TRIGGER wipe AFTER INSERT ON settings BEGIN DELETE FROM settings; END");
     },
     "holds a trigger 'wipe' besides the settings table"},
    {"OtherTable", [](const fs::path& f) { runSql(f, "CREATE TABLE other(x)"); },
     "holds a table 'other' besides the settings table"},
    {"IndexOnTheTable",
     [](const fs::path& f) {
         // The TEXT primary key already gives the table an automatic index, which healthy stores
         // have too. The check must accept that one and still reject an index created by name.
         runSql(f, "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                   "CREATE INDEX byValue ON settings(value)");
     },
     "holds a index 'byValue'"},
};

// Test names and failure messages show the case by its name.
void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

class SettingsStoreDamageTest : public testing::TestWithParam<DamageCase> {};

// Runs once per damage case. The bytes are read before the store opens, to prove later that the
// moved file is the original and was not altered by the attempt to open it.
TEST_P(SettingsStoreDamageTest, DamagedFileIsMovedAsideIntactAndAFreshStoreIsMade) {
    TempDir dir;
    GetParam().damage(dir.file());
    const std::string original = readBytes(dir.file());

    LogCapture log;
    {
        SettingsStore store(dir.path());
        EXPECT_EQ(store.path(), dir.file());
        EXPECT_TRUE(store.values().empty());
        store.setInt("volume", 4);
        EXPECT_TRUE(store.save());
    }

    const std::vector<fs::path> moved = damagedFiles(dir.path());
    ASSERT_EQ(moved.size(), 1u);
    // No number follows the time here because the name is free; the numbered form is covered by
    // the test with earlier damaged files.
    EXPECT_TRUE(
        std::regex_match(moved[0].filename().string(), std::regex(R"(settings\.db\.damaged-\d{8}-\d{6})")))
        << moved[0];
    EXPECT_EQ(readBytes(moved[0]), original);

    ASSERT_EQ(log.warnings().size(), 1u);
    const std::string warning = log.warnings()[0];
    const std::string head = "settings store " + dir.file().string() + " is damaged (";
    const std::string tail = "); moved aside to " + moved[0].string();
    EXPECT_TRUE(warning.starts_with(head) && warning.ends_with(tail)) << warning;
    EXPECT_NE(warning.find(GetParam().reasonContains), std::string::npos) << warning;

    // Clearing the capture separates the two opens: the first must warn once, while the second
    // finds the fresh store, says nothing and moves nothing.
    log.clear();
    SettingsStore reopened(dir.path());
    EXPECT_EQ(reopened.values(), (std::map<std::string, int>{{"volume", 4}}));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(damagedFiles(dir.path()).size(), 1u);
}

// GoogleTest allows only letters, digits and underscores in these generated names, and they must
// be unique. New damage cases therefore need names without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsStoreDamageTest, testing::ValuesIn(damageCases),
                         [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST(SettingsStoreTest, SideFilesOfADamagedFileMoveWithIt) {
    TempDir dir;
    writeBytes(dir.file(), "not a database at all, just some text long enough to be read");
    // The += operator appends to the file name itself, where / would add a path component. SQLite
    // finds these side files by name, so any left behind would be taken as belonging to the new
    // database.
    writeBytes(fs::path(dir.file()) += "-wal", "wal bytes");
    writeBytes(fs::path(dir.file()) += "-shm", "shm bytes");

    LogCapture log;
    SettingsStore store(dir.path());
    const std::vector<fs::path> moved = damagedFiles(dir.path());
    // Sorting puts the database first, then -shm, then -wal. All three must share one base name so
    // that the moved set still belongs together.
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_EQ(readBytes(moved[0]), "not a database at all, just some text long enough to be read");
    EXPECT_EQ(moved[1], fs::path(moved[0]) += "-shm");
    EXPECT_EQ(readBytes(moved[1]), "shm bytes");
    EXPECT_EQ(moved[2], fs::path(moved[0]) += "-wal");
    EXPECT_EQ(readBytes(moved[2]), "wal bytes");
    EXPECT_EQ(log.warnings().size(), 1u);
}

TEST(SettingsStoreTest, MovingAsideNeverOverwritesEarlierDamagedFiles) {
    TempDir dir;
    // Earlier damaged files for this second and the next few, so the new one needs a number.
    const std::time_t now = std::time(nullptr);
    std::vector<fs::path> decoys;
    // Three seconds are covered because the clock may tick between preparing the names and opening
    // the store. For each one the plain name and number 1 are taken, so the first free name ends
    // in -2, and a second move in the same second gets -3.
    for (int second = 0; second < 3; ++second) {
        const fs::path decoy = dir.path() / ("settings.db.damaged-" + timestampAt(now + second));
        writeBytes(decoy, "decoy " + std::to_string(second));
        decoys.push_back(decoy);
        // A side file alone also marks its name as taken.
        writeBytes(fs::path(decoy) += "-1-wal", "decoy wal");
    }

    writeBytes(dir.file(), "first damage");
    { SettingsStore store(dir.path()); }
    writeBytes(dir.file(), "second damage");
    // Capturing begins after the first damaged file was handled, so the single warning expected at
    // the end belongs to the second one.
    LogCapture log;
    { SettingsStore store(dir.path()); }

    for (int second = 0; second < 3; ++second)
        EXPECT_EQ(readBytes(decoys[second]), "decoy " + std::to_string(second));
    std::vector<std::string> damagedContents;
    for (const fs::path& path : damagedFiles(dir.path())) {
        const std::string name = path.filename().string();
        // The decoys and their side files match the prefix too. Only the two moved files have
        // contents ending in "damage", which is how they are told apart.
        if (readBytes(path).ends_with("damage")) {
            EXPECT_TRUE(std::regex_match(name, std::regex(R"(settings\.db\.damaged-\d{8}-\d{6}-[2-9])")))
                << name;
            damagedContents.push_back(readBytes(path));
        }
    }
    std::sort(damagedContents.begin(), damagedContents.end());
    EXPECT_EQ(damagedContents, (std::vector<std::string>{"first damage", "second damage"}));
    EXPECT_EQ(log.warnings().size(), 1u);
}

TEST(SettingsStoreTest, FilesThatAreNotDamagedAreKept) {
    // These files are unusual but valid, so the store must adopt them in place, add what is
    // missing and keep existing values without logging anything.
    const std::pair<const char*, std::function<void(const fs::path&)>> cases[] = {
        {"empty file", [](const fs::path& f) { writeBytes(f, ""); }},
        {"database without the table", [](const fs::path& f) { runSql(f, "PRAGMA user_version = 3"); }},
        {"store in rollback-journal mode",
         [](const fs::path& f) {
             runSql(f, "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                       "INSERT INTO settings VALUES('volume', 3)");
         }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        TempDir dir;
        make(dir.file());
        LogCapture log;
        {
            SettingsStore store(dir.path());
            EXPECT_EQ(store.path(), dir.file());
            store.setInt("lives", 5);
            EXPECT_TRUE(store.save());
        }
        EXPECT_TRUE(log.lines().empty());
        EXPECT_TRUE(damagedFiles(dir.path()).empty());
        SettingsStore reopened(dir.path());
        EXPECT_EQ(reopened.getInt("lives"), 5);
        // Only the third case starts with a volume row, and that row must still be there. Wrapping
        // the name in a string compares the text and not the two pointers.
        EXPECT_EQ(reopened.hasKey("volume"), std::string(name) == "store in rollback-journal mode");
    }
}

TEST(SettingsStoreTest, UnusableLocationFallsBackToMemory) {
    TempDir dir;
    // Obstacles of the wrong file type are used instead of permissions because they stop root as
    // well, so this test needs no change of user.
    writeBytes(dir.path() / "blocker", "a regular file where a directory should be");
    fs::create_directories(dir.path() / "taken" / "settings.db" / "inside");
    const std::pair<fs::path, const char*> cases[] = {
        {dir.path() / "blocker" / "data", "cannot create the directory"},
        {dir.path() / "taken", "Is a directory"},
    };
    for (const auto& [location, reason] : cases) {
        SCOPED_TRACE(location);
        LogCapture log;
        SettingsStore store(location);
        EXPECT_TRUE(store.unusable());
        store.setInt("volume", 2);
        EXPECT_EQ(store.getInt("volume"), 2);
        // Said once at the open; the save reports the failure to its caller without another line.
        EXPECT_FALSE(store.save());
        EXPECT_TRUE(log.errors().empty());
        ASSERT_EQ(log.warnings().size(), 1u);
        const std::string warning = log.warnings()[0];
        EXPECT_TRUE(warning.starts_with("settings store " + (location / "settings.db").string() +
                                        " cannot be used ("))
            << warning;
        EXPECT_NE(warning.find(reason), std::string::npos) << warning;
        EXPECT_TRUE(warning.ends_with("); settings will be kept in memory only")) << warning;
    }
    EXPECT_EQ(readBytes(dir.path() / "blocker"), "a regular file where a directory should be");
    EXPECT_TRUE(fs::is_directory(dir.path() / "taken" / "settings.db" / "inside"));
    EXPECT_TRUE(damagedFiles(dir.path() / "taken").empty());
}

// Runs `body` without root's power over file permissions: as is for another user, else in a child
// process that has become "nobody" and owns `dir`. Expectations failed in the child fail the test.
void runUnprivileged(const fs::path& dir, const std::function<void()>& body) {
    if (geteuid() != 0) {
        body();
        return;
    }
    constexpr uid_t nobody = 65534;
    // The new user must own the directory, since only an owner or root may change its permissions,
    // and the test body does that.
    ASSERT_EQ(::chown(dir.c_str(), nobody, nobody), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to change first: once the user id is no longer root's, the process has
        // lost the right to change its group.
        if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(2);
        body();
        // Test failures recorded in the child do not reach the parent's memory, so the exit code
        // carries them. Leaving through _exit also keeps the child from running the parent's
        // destructors and removing the directory.
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged run failed";
}

TEST(SettingsStoreTest, PermissionProblemsKeepTheSavedValuesReadableAndTouchNothing) {
    // Read and execute on a directory allow listing it and opening files in it, but not creating,
    // renaming or deleting any.
    const fs::perms readOnlyDir = fs::perms::owner_read | fs::perms::owner_exec;
    const struct {
        const char* name;
        fs::perms filePerms; // unknown = no store file
        fs::perms dirPerms;
        const char* warning; // how the one warning starts after the file name
        const char* reason;
        int valueRead; // what getInt("volume") reads: the saved 6 when the file could be read
    } cases[] = {
        {"read-only file", fs::perms::owner_read, fs::perms::owner_all, " is read-only (",
         "the file is read-only", 6},
        {"read-only directory", fs::perms::owner_read | fs::perms::owner_write, readOnlyDir,
         " is read-only (", "the directory cannot be written", 6},
        {"unreadable file", fs::perms::none, fs::perms::owner_all, " cannot be used (", "Permission denied",
         0},
        {"read-only directory, no file", fs::perms::unknown, readOnlyDir, " cannot be used (",
         "Permission denied", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        runUnprivileged(dir.path(), [&] {
            // The store file is made with normal permissions first, and the restrictions are
            // applied only after that store has closed. The unknown value marks the case that
            // starts without a file.
            if (c.filePerms != fs::perms::unknown) {
                SettingsStore store(dir.path());
                store.setInt("volume", 6);
                ASSERT_TRUE(store.save());
            }
            const std::string before = readBytes(dir.file());
            if (c.filePerms != fs::perms::unknown) fs::permissions(dir.file(), c.filePerms);
            fs::permissions(dir.path(), c.dirPerms);
            LogCapture log;
            {
                SettingsStore store(dir.path());
                // The expected read tells the two modes apart: 6 means the file could be read and
                // only writing is barred, while 0 means nothing was loaded and the store is
                // unusable.
                EXPECT_EQ(store.readOnly(), c.valueRead == 6);
                EXPECT_EQ(store.unusable(), c.valueRead != 6);
                EXPECT_EQ(store.getInt("volume"), c.valueRead);
                store.setInt("volume", 1);
                EXPECT_EQ(store.getInt("volume"), 1);
                EXPECT_FALSE(store.save());
                // The second failing save shows that repeated failures add no log lines; the one
                // warning counted below comes from the open.
                EXPECT_FALSE(store.save());
            }
            // Access is given back before the checks, which list the directory, change the file's
            // mode and open a store again. Removing the directory at the end needs it too.
            fs::permissions(dir.path(), fs::perms::owner_all);
            EXPECT_TRUE(log.errors().empty());
            ASSERT_EQ(log.warnings().size(), 1u);
            const std::string warning = log.warnings()[0];
            EXPECT_TRUE(warning.starts_with("settings store " + dir.file().string() + c.warning)) << warning;
            EXPECT_NE(warning.find(c.reason), std::string::npos) << warning;
            EXPECT_TRUE(damagedFiles(dir.path()).empty());
            if (c.filePerms != fs::perms::unknown) {
                fs::permissions(dir.file(), fs::perms::owner_read | fs::perms::owner_write);
                EXPECT_EQ(readBytes(dir.file()), before);
                EXPECT_EQ(SettingsStore(dir.path()).getInt("volume"), 6);
            } else {
                EXPECT_FALSE(fs::exists(dir.file()));
            }
        });
    }
}

TEST(SettingsStoreTest, AStoreFileThatIsNotARegularFileIsNeverRead) {
    TempDir dir;
    // Opening a FIFO for reading waits for a writer, so the store has to check the file type
    // before it opens the path.
    ASSERT_EQ(::mkfifo(dir.file().c_str(), 0600), 0);
    LogCapture log;
    SettingsStore store(dir.path()); // a read would block for ever on a FIFO without a writer
    EXPECT_TRUE(store.unusable());
    EXPECT_FALSE(store.save());
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_NE(log.warnings()[0].find("not a regular file"), std::string::npos) << log.warnings()[0];
    EXPECT_TRUE(fs::is_fifo(dir.file()));
}

TEST(SettingsStoreTest, EveryWriterFollowsTheOneKeyRule) {
    SettingsStore store;
    LogCapture log;
    // One key per rule: empty, containing a zero byte, containing a line break, too long, and not
    // valid UTF-8, where the byte c3 needs a continuation byte and 28 is not one. The explicit
    // length 3 keeps the zero byte in the second key.
    for (const std::string& bad : {std::string(), std::string("a\0b", 3), std::string("line\nbreak"),
                                   std::string(201, 'k'), std::string("\xc3\x28")}) {
        EXPECT_FALSE(SettingsStore::keyProblem(bad).empty()) << testing::PrintToString(bad);
        EXPECT_FALSE(store.setInt(bad, 1));
    }
    EXPECT_TRUE(store.values().empty());
    // Five refused keys give five errors, so a refused set logs exactly once and asking keyProblem
    // about a key logs nothing.
    EXPECT_EQ(log.errors().size(), 5u);
    // These mark the accepted side of the rule: 200 characters pass where 201 fail, and spaces,
    // quotes, equals signs and non-ASCII text are allowed.
    for (const std::string& good : {std::string("Volume"), std::string(200, 'k'), std::string("a=b \"c\""),
                                    std::string("überschall 音")})
        EXPECT_TRUE(store.setInt(good, 1)) << good;
}

TEST(SettingsStoreTest, DamagedFileThatCannotBeMovedIsLeftInPlace) {
    if (geteuid() == 0) GTEST_SKIP() << "file permissions do not apply to root";
    TempDir dir;
    writeBytes(dir.file(), "garbage");
    // Renaming a file needs write permission on its directory, not on the file, so this blocks the
    // move while the garbage stays readable and is recognised as damage.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    LogCapture log;
    {
        SettingsStore store(dir.path());
        EXPECT_TRUE(store.unusable());
        store.setInt("volume", 1);
        EXPECT_FALSE(store.save());
    }
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(readBytes(dir.file()), "garbage");
    EXPECT_TRUE(damagedFiles(dir.path()).empty());
    EXPECT_EQ(log.warnings(),
              std::vector<std::string>{"settings store " + dir.file().string() +
                                       " is damaged (not an SQLite database) and could not be "
                                       "moved aside (Permission denied); settings will be kept "
                                       "in memory only"});
}

TEST(SettingsStoreTest, FailedSaveRollsBackLogsAndKeepsChangesPending) {
    TempDir dir;
    SettingsStore store(dir.path());
    store.setInt("before", 1);
    ASSERT_TRUE(store.save());
    // The trigger is planted while the store is already open, because opening a file that holds a
    // trigger would treat it as damaged. It makes a single insert fail partway through an
    // otherwise valid save.
    runSql(dir.file(), "CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'refused' "
                       "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;");

    store.deleteAll();
    store.setInt("accepted", 2);
    store.setInt("refused", 3);
    LogCapture log;
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(store.hasUnsavedChanges());
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_TRUE(log.errors()[0].starts_with("settings store " + dir.file().string() + ": save failed ("))
        << log.errors()[0];
    EXPECT_NE(log.errors()[0].find("refused by test"), std::string::npos) << log.errors()[0];
    // Nothing of the failed save is on disk: the deleteAll and the accepted key were rolled back.
    EXPECT_EQ(queryRows(dir.file(), "SELECT key, value FROM settings"), std::vector<std::string>{"before|1"});

    // With the cause gone, the same pending changes are saved without being set again. Dropping
    // the trigger also lets the reopen below accept the file.
    runSql(dir.file(), "DROP TRIGGER refuse");
    EXPECT_TRUE(store.save());
    EXPECT_FALSE(store.hasUnsavedChanges());
    SettingsStore reopened(dir.path());
    EXPECT_EQ(reopened.values(), (std::map<std::string, int>{{"accepted", 2}, {"refused", 3}}));
}

// A small file system of its own for one test (root only): unmounted when the test ends.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const fs::path& at) : at_(at) {
        // Mounting fails without the needed rights; the test then asks mounted() and skips.
        mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=1m") == 0;
    }
    ~SmallFileSystem() {
        // The detach flag removes the mount from the directory tree at once, even if a file on it
        // is still open.
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same place a second time, so copying is forbidden.
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return mounted_; }
    // Writes `filler` until the file system has no byte left.
    void fill(const fs::path& filler) const {
        std::ofstream out(filler, std::ios::binary);
        // Whole blocks fill most of the 1 MiB, at most 256 of them, and single bytes then try for
        // what is left. Each write is flushed, because otherwise the data would wait in the
        // stream's buffer and the full disk would be noticed late.
        const std::string block(4096, 'x');
        while (out.write(block.data(), block.size()))
            out.flush();
        std::ofstream tail(filler.string() + "-tail", std::ios::binary);
        while (tail.put('x'))
            tail.flush();
    }

private:
    fs::path at_;
    bool mounted_ = false;
};

// On a full disk the store's write-ahead log has no room for its shared-memory file: the saved values
// are still read (by two games at once too), only saves fail, and they succeed again once there is room.
TEST(SettingsStoreTest, AFullDiskKeepsTheSavedValuesAndOnlySavesFail) {
    TempDir dir;
    // Declared after the directory so that it is unmounted first; a directory cannot be removed
    // while something is mounted on it.
    SmallFileSystem disk(dir.path());
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
    const std::map<std::string, int> saved{{"CurrLevel", 3}, {"Stars1", 2}};
    {
        SettingsStore store(dir.path());
        for (const auto& [key, value] : saved)
            store.setInt(key, value);
        ASSERT_TRUE(store.save());
    }
    disk.fill(dir.path() / "filler");

    LogCapture log;
    // Both stores stay open together, so neither may depend on having the file to itself while
    // there is no room for the shared-memory file.
    SettingsStore first(dir.path());
    SettingsStore second(dir.path());
    EXPECT_TRUE(log.warnings().empty()) << log.warnings().front();
    for (const SettingsStore* store : {&first, &second}) {
        EXPECT_FALSE(store->unusable());
        EXPECT_FALSE(store->readOnly());
        EXPECT_EQ(store->values(), saved);
    }
    first.setInt("CurrLevel", 4);
    EXPECT_FALSE(first.save());
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_TRUE(log.errors()[0].starts_with("settings store " + dir.file().string() + ": save failed ("))
        << log.errors()[0];
    EXPECT_NE(log.errors()[0].find("full"), std::string::npos) << log.errors()[0];
    // A failed save must lose nothing: the new level stays readable and pending, which lets the
    // later save succeed without another set.
    EXPECT_TRUE(first.hasUnsavedChanges());
    EXPECT_EQ(first.getInt("CurrLevel"), 4);

    fs::remove(dir.path() / "filler");
    fs::remove(dir.path() / "filler-tail");
    // Saves through the store that failed before, without reopening it and while the second store
    // is still open, so recovery must not need a restart.
    EXPECT_TRUE(first.save());
    EXPECT_EQ(SettingsStore(dir.path()).getInt("CurrLevel"), 4);
}

} // namespace
} // namespace engine
