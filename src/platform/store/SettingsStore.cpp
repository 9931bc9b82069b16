/*
 * Keeps integer settings in memory and writes them to an SQLite file on save. Construction opens
 * the file, checks its integrity, schema and rows, and fills values_. Reads and changes then touch
 * memory only; changes are also noted in pending_ and deleteAllPending_, which save() applies in
 * one transaction. How the opening went fixes the mode for the store's life: a connection kept
 * open, read-only, a new connection for each save, or memory only. A damaged file is renamed and a
 * fresh one started in its place.
 */
#include "platform/store/SettingsStore.h"

#include "platform/core/Log.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sqlite3.h>
#include <system_error>
#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

// How long a save or open waits for another process (the settings tool, say) to release the file.
constexpr int busyTimeoutMs = 2000;

// Error codes that mean the file's content is bad, as opposed to the file being busy or unreachable.
bool isDamageCode(int code) {
    // Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and
    // 779 & 0xff is 11, SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// A prepared statement that finalizes itself.
class Statement {
public:
    // A failed prepare leaves stmt_ null, so callers test the object before they use it.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    // A copy would finalize the same statement twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    int step() { return sqlite3_step(stmt_); }
    void reset() {
        // sqlite3_reset keeps the bound values, so they are cleared separately before the
        // statement is used again.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    bool bindText(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the text may go away before the
        // step. Parameters count from 1, result columns from 0.
        return sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    bool bindInt(int index, int value) { return sqlite3_bind_int(stmt_, index, value) == SQLITE_OK; }
    std::string columnText(int index) const {
        // The text is fetched before its byte count, because fetching may convert the value and
        // change its length. NULL becomes an empty string.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, index)))
                    : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Whether the last failure was the disk refusing to grow the shared-memory file of the write-ahead log.
bool lacksRoomForSharedMemory(sqlite3* db) {
    // Reads the connection's most recent error, so it has to run before another call on the same
    // connection replaces it.
    const int code = sqlite3_extended_errcode(db);
    return code == SQLITE_IOERR_SHMSIZE || code == SQLITE_FULL;
}

bool execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string lowercase(std::string text) {
    // Only ASCII letters change, so the bytes of multi-byte characters stay intact and the locale
    // plays no part.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string timestampNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
    return buffer;
}

// True when the file has content that cannot be an SQLite database. Checked before SQLite opens it,
// since SQLite would otherwise rebuild a -shm file lying beside it.
bool lacksDatabaseHeader(const fs::path& path) {
    // The array has 16 bytes, 15 characters and the closing zero, which is also how an SQLite file
    // begins.
    static constexpr char header[] = "SQLite format 3";
    std::ifstream in(path, std::ios::binary);
    char bytes[sizeof header] = {};
    in.read(bytes, sizeof bytes);
    const std::streamsize count = in.gcount();
    // A missing or empty file reads 0 bytes and passes, so that SQLite can create the database
    // there. A text file of 5 bytes is too short for the header and is reported.
    return count > 0 &&
           (count < std::streamsize(sizeof bytes) || std::memcmp(bytes, header, sizeof header) != 0);
}

// quick_check reports one problem per line; the log wants one line.
std::string oneLine(const std::string& text) {
    std::string line;
    for (char c : text)
        line += c == '\n' ? std::string("; ") : std::string(1, c);
    return line;
}

fs::path withSuffix(const fs::path& path, const char* suffix) {
    fs::path result = path;
    // Appends to the file name itself, where /= would add a path component: "a.db" with "-wal"
    // gives "a.db-wal".
    result += suffix;
    return result;
}

bool existsAnyOf(const fs::path& base) {
    std::error_code ec;
    // The side names count too, since moveAside() renames the whole set to one base name.
    // symlink_status makes a dangling link count as taken.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        if (fs::exists(fs::symlink_status(withSuffix(base, suffix), ec))) return true;
    return false;
}

// Only the settings table and the index of its key belong in the file. Anything else (a trigger, a
// view, another table) was put there by hand and could change what a save does.
bool isExpectedSchemaObject(const std::string& type, const std::string& name) {
    // SQLite itself makes this index for the TEXT PRIMARY KEY. The match is exact, so a table
    // called "Settings" is not accepted.
    return (type == "table" && name == "settings") ||
           (type == "index" && name == "sqlite_autoindex_settings_1");
}

// The file as an SQLite URI, for the open flags a plain path cannot carry.
std::string fileUri(const fs::path& path, const char* query) {
    std::string uri = "file:";
    // The unsigned type matters: as negative chars, UTF-8 bytes from 0x80 up would pass the test
    // for control characters and be escaped.
    for (unsigned char c : fs::absolute(path).string()) {
        // In a URI these would start an escape, the query or a fragment. A file named "a?b%"
        // becomes "a%3Fb%25".
        if (c == '%' || c == '?' || c == '#' || c < 0x20) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?" + query;
}

bool directoryWritable(const fs::path& file) {
    // A bare file name has an empty parent path, which stands for the current directory.
    const fs::path directory = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    return ::access(directory.c_str(), W_OK | X_OK) == 0;
}

// Whether `text` is valid UTF-8 (no overlong forms, no surrogates); counts its characters.
bool countUtf8(const std::string& text, size_t& characters) {
    characters = 0;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4. A
        // continuation byte in this place gives 0 and is refused.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        // The shift leaves the payload bits of the lead byte: 0x1F for length 2, 0x0F for 3, 0x07
        // for 4. For C3 A9, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 is 0xE9.
        uint32_t code = length == 1 ? c : c & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by length, the least code that needs that many bytes. C0 80 decodes to 0, below
        // 0x80, and is refused as overlong.
        static constexpr uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
        ++characters;
    }
    return true;
}

} // namespace

// Returns the rule that was broken, or an empty string when the key is fine.
std::string SettingsStore::keyProblem(const std::string& key) {
    const std::string rule = "a key must be 1 to " + std::to_string(maxKeyCharacters) +
                             " characters of UTF-8 without control characters";
    size_t characters = 0;
    // The order counts: countUtf8() has to run before its result is compared with the limit.
    if (key.empty() || !countUtf8(key, characters) || characters > maxKeyCharacters) return rule;
    // A scan by byte is enough here, as every byte of a multi-byte character is 0x80 or higher.
    for (unsigned char c : key)
        if (c < 0x20 || c == 0x7F) return rule;
    return {};
}

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(const std::filesystem::path& directory) : path_(directory / fileName()) {
    // A failed open does not fail the construction. The store goes on in memory, and save()
    // returns false from then on.
    if (!open()) {
        closeDatabase();
        unusable_ = true;
    }
}

SettingsStore::~SettingsStore() {
    closeDatabase();
}

int SettingsStore::getInt(const std::string& key, int defaultValue) const {
    const auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool SettingsStore::hasKey(const std::string& key) const {
    return values_.contains(key);
}

bool SettingsStore::setInt(const std::string& key, int value) {
    if (const std::string problem = keyProblem(key); !problem.empty()) {
        Log::error("settings store: key refused (" + problem + ")");
        return false;
    }
    values_[key] = value;
    // The map holds one entry per key, so only the last change before a save is written.
    pending_[key] = value;
    ++revision_;
    return true;
}

void SettingsStore::deleteKey(const std::string& key) {
    values_.erase(key);
    // The empty optional marks a deletion for the next save. It is noted even when the key was not
    // in memory; deleting a missing row does nothing.
    pending_[key] = std::nullopt;
    ++revision_;
}

void SettingsStore::deleteAll() {
    values_.clear();
    // Earlier changes are void once everything goes, while later ones are noted afresh. Setting a,
    // calling deleteAll() and then setting b leaves only b in the file.
    pending_.clear();
    deleteAllPending_ = true;
    ++revision_;
}

bool SettingsStore::save() {
    // Both were said once when the store opened.
    if (unusable_) return false;
    // Tested before the read-only case, so a read-only store with nothing to write still reports
    // success.
    if (!hasUnsavedChanges()) return true;
    if (readOnly_) return false;
    // Only a store made without a directory gets here. It has no file, so the changes count as
    // saved and memory keeps the values.
    if (!db_ && !withoutSharedMemory_) {
        pending_.clear();
        deleteAllPending_ = false;
        return true;
    }

    std::string problem;
    // Without shared memory there is no open connection between saves, so one is made for this
    // save.
    const bool connected = !withoutSharedMemory_ || connectWithoutSharedMemory(problem);
    const bool written = connected && writePending(problem);
    // Autocommit is off while a transaction is open. SQLite ends the transaction itself on some
    // errors, and then there is nothing left to roll back.
    if (!written && db_ && !sqlite3_get_autocommit(db_)) execute(db_, "ROLLBACK");
    // Closing gives up the exclusive lock, so other processes can use the file between saves.
    if (withoutSharedMemory_) closeDatabase();
    if (!written) {
        Log::error("settings store " + path_.string() + ": save failed (" + problem +
                   "); the changes stay unsaved");
        return false;
    }
    // Reached only after the commit; on a failure the changes stay noted and the next save tries
    // them again.
    pending_.clear();
    deleteAllPending_ = false;
    return true;
}

bool SettingsStore::writePending(std::string& problem) {
    auto fail = [&](const std::string& what) {
        problem = what + ": " + sqlite3_errmsg(db_);
        return false;
    };
    // IMMEDIATE takes the write lock at the start, so a wait for another process happens here and
    // not halfway through the changes.
    if (!execute(db_, "BEGIN IMMEDIATE")) return fail("cannot start the transaction");
    // Must come before the single changes, which were made after deleteAll() and would otherwise
    // be wiped.
    if (deleteAllPending_ && !execute(db_, "DELETE FROM settings")) return fail("cannot delete the settings");
    Statement upsert(db_, "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                          "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    Statement remove(db_, "DELETE FROM settings WHERE key = ?1");
    if (!upsert || !remove) return fail("cannot prepare the statements");
    for (const auto& [key, value] : pending_) {
        // An entry with a value is inserted or updated, one without is deleted: {a: 5, b: none}
        // upserts a and removes b.
        Statement& statement = value ? upsert : remove;
        statement.reset();
        if (!statement.bindText(1, key) || (value && !statement.bindInt(2, *value)) ||
            statement.step() != SQLITE_DONE)
            return fail("cannot write key '" + key + "'");
    }
    if (!execute(db_, "COMMIT")) return fail("cannot commit");
    return true;
}

// Returns false when only memory is left to use, having logged why. It sets the mode flags that
// save() goes by; unusable_ is set by the constructor.
bool SettingsStore::open() {
    std::error_code ec;
    if (!path_.parent_path().empty()) fs::create_directories(path_.parent_path(), ec);
    if (ec) {
        Log::warning("settings store " + path_.string() + " cannot be used (cannot create the directory: " +
                     ec.message() + "); settings will be kept in memory only");
        return false;
    }

    std::error_code statusError;
    const fs::file_status status = fs::status(path_, statusError);
    // A missing file passes, since attach() creates it.
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        // A FIFO or a device would block or never end; a directory is not ours to touch either.
        Log::warning("settings store " + path_.string() + " cannot be used (" +
                     (fs::is_directory(status) ? "Is a directory" : "not a regular file") +
                     "); settings will be kept in memory only");
        return false;
    }

    std::string problem;
    switch (attach(problem)) {
    case OpenResult::Ready:
        return true;
    case OpenResult::WithoutSharedMemory:
        withoutSharedMemory_ = true;
        return true;
    case OpenResult::ReadOnly:
        readOnly_ = true;
        Log::warning("settings store " + path_.string() + " is read-only (" + problem +
                     "); the saved settings are used, changes are kept for this session only");
        return true;
    case OpenResult::Unusable:
        Log::warning("settings store " + path_.string() + " cannot be used (" + problem +
                     "); settings will be kept in memory only");
        return false;
    // The one result that goes on below: the file is moved aside and a fresh one is tried.
    case OpenResult::Damaged:
        break;
    }

    closeDatabase();
    // load() may already have filled the values when a later step of attach() finds the damage.
    values_.clear();
    ++revision_;
    std::string moveProblem;
    const fs::path movedTo = moveAside(moveProblem);
    if (movedTo.empty()) {
        Log::warning("settings store " + path_.string() + " is damaged (" + problem +
                     ") and could not be moved aside (" + moveProblem +
                     "); settings will be kept in memory only");
        return false;
    }
    Log::warning("settings store " + path_.string() + " is damaged (" + problem + "); moved aside to " +
                 movedTo.string());

    std::string freshProblem;
    // The second try accepts nothing but Ready, so damage cannot lead to another round of moving
    // files.
    if (attach(freshProblem) != OpenResult::Ready) {
        closeDatabase();
        Log::warning("settings store " + path_.string() + " cannot be used (" + freshProblem +
                     "); settings will be kept in memory only");
        return false;
    }
    return true;
}

// Opens the file for writing, loads the values and prepares the journal and table. Falls back to
// openReadOnly() or loadWithoutSharedMemory() when SQLite cannot read or open it that way.
// `problem` receives the reason when the result is not Ready.
SettingsStore::OpenResult SettingsStore::attach(std::string& problem) {
    closeDatabase();
    if (lacksDatabaseHeader(path_)) {
        problem = "not an SQLite database";
        return OpenResult::Damaged;
    }
    const int opened =
        sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (opened != SQLITE_OK) {
        // SQLite normally returns a handle even when opening fails; it is null when memory ran
        // out, hence the text by code.
        problem = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(opened);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(path_, ec))) {
            // SQLite's last errno comes from its read-only retry, which only says the file is absent.
            const fs::path directory = path_.parent_path().empty() ? fs::path(".") : path_.parent_path();
            // This call fails afresh and so sets errno to the real reason, which the message then
            // uses.
            if (::access(directory.c_str(), W_OK | X_OK) != 0)
                problem = "cannot create the file: " + std::generic_category().message(errno);
        } else if (const int systemError = db_ ? sqlite3_system_errno(db_) : 0) {
            problem += ": " + std::generic_category().message(systemError);
        }
        if (isDamageCode(opened)) return OpenResult::Damaged;
        // An existing file may still be readable; a missing one offers nothing to read.
        return fs::exists(fs::symlink_status(path_, ec)) ? openReadOnly(problem) : OpenResult::Unusable;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    // Until the file is known to be ours, closing must not fold its WAL into it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Changes to the file wait until load() has accepted its content, so a foreign database does
    // not get a new journal mode or table.
    const OpenResult loaded = load(problem);
    // A full disk refuses room for the shared-memory file, though the values are there to read.
    if (loaded == OpenResult::Unusable && lacksRoomForSharedMemory(db_))
        return loadWithoutSharedMemory(problem);
    // Reading a WAL file needs its shared-memory file beside it, which a read-only directory refuses.
    if (loaded == OpenResult::Unusable) return openReadOnly(problem);
    if (loaded != OpenResult::Ready) return loaded;
    // SQLite can quietly fall back to a read-only connection although write access was asked for.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        // The values read are still used this session; they just cannot be written back.
        problem = "the file is read-only";
        return OpenResult::ReadOnly;
    }

    auto failure = [&](const char* what) {
        const int code = sqlite3_extended_errcode(db_);
        problem = std::string(what) + ": " + sqlite3_errmsg(db_);
        return isDamageCode(code) ? OpenResult::Damaged : OpenResult::Unusable;
    };
    {
        Statement journal(db_, "PRAGMA journal_mode=WAL");
        if (!journal || journal.step() != SQLITE_ROW) return failure("cannot switch to WAL journal mode");
        if (lowercase(journal.columnText(0)) != "wal") {
            problem = "cannot switch to WAL journal mode (got " + journal.columnText(0) + ")";
            return OpenResult::Unusable;
        }
    }
    // In WAL mode FULL syncs the log at each commit, so a finished save survives a power cut.
    if (!execute(db_, "PRAGMA synchronous=FULL")) return failure("cannot set synchronous mode");
    if (!execute(db_, "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)"))
        return failure("cannot create the settings table");
    // The file is now known to be ours, so closing may fold the log into it again.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return OpenResult::Ready;
}

SettingsStore::OpenResult SettingsStore::openReadOnly(std::string& problem) {
    // Keeps the reason why writing failed, because the attempts below overwrite `problem` with
    // their own errors.
    const std::string readWriteProblem =
        directoryWritable(path_) ? problem : "the directory cannot be written: " + problem;
    // First as SQLite reads any file; then, when the directory refuses even the shared-memory file and no
    // write-ahead log waits to be applied, as a file that nothing changes while it is open.
    std::error_code ec;
    const bool walPending = fs::exists(fs::symlink_status(withSuffix(path_, "-wal"), ec));
    for (const char* query : {"mode=ro", "immutable=1"}) {
        // An immutable open ignores the write-ahead log, so with a log present it could show old
        // values.
        if (std::string(query) == "immutable=1" && walPending) break;
        closeDatabase();
        const std::string uri = fileUri(path_, query);
        if (sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
            SQLITE_OK) {
            // The failed handle is closed by closeDatabase() in the next round or after the loop.
            problem = db_ ? sqlite3_errmsg(db_) : "cannot open";
            continue;
        }
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, busyTimeoutMs);
        const OpenResult loaded = load(problem);
        if (loaded == OpenResult::Damaged) return loaded;
        if (loaded == OpenResult::Ready) {
            problem = readWriteProblem;
            return OpenResult::ReadOnly;
        }
    }
    closeDatabase();
    problem = readWriteProblem;
    return OpenResult::Unusable;
}

SettingsStore::OpenResult SettingsStore::loadWithoutSharedMemory(std::string& problem) {
    if (!connectWithoutSharedMemory(problem)) return openReadOnly(problem);
    // Until the file is known to be ours, closing must not fold its WAL into it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const OpenResult loaded = load(problem);
    if (loaded == OpenResult::Unusable) return openReadOnly(problem);
    // The values are in memory by now, so the connection and its lock are not held for the
    // session; save() connects again.
    closeDatabase();
    return loaded == OpenResult::Ready ? OpenResult::WithoutSharedMemory : loaded;
}

bool SettingsStore::connectWithoutSharedMemory(std::string& problem) {
    closeDatabase();
    // No CREATE flag: if the file has vanished, this fails instead of starting an empty database
    // without the table.
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        problem = std::string("cannot open the file: ") + (db_ ? sqlite3_errmsg(db_) : "out of memory");
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    // Set before the first read, this keeps the log's index in the connection's memory.
    if (!execute(db_, "PRAGMA locking_mode=EXCLUSIVE")) {
        problem = std::string("cannot lock the file: ") + sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

// Checks integrity, then schema, columns and rows, and replaces values_ only when all have passed.
// Damaged means that the content is wrong, Unusable that SQLite could not read it.
SettingsStore::OpenResult SettingsStore::load(std::string& problem) {
    auto failure = [&](const char* what) {
        const int code = sqlite3_extended_errcode(db_);
        problem = std::string(what) + ": " + sqlite3_errmsg(db_);
        return isDamageCode(code) ? OpenResult::Damaged : OpenResult::Unusable;
    };

    {
        Statement check(db_, "PRAGMA quick_check");
        if (!check) return failure("cannot check the file");
        int rc = check.step();
        if (rc != SQLITE_ROW) return failure("cannot check the file");
        // A sound file gives the single row "ok"; otherwise the first row already describes a
        // problem.
        const std::string verdict = check.columnText(0);
        if (verdict != "ok") {
            problem = "integrity check failed: " + oneLine(verdict);
            return OpenResult::Damaged;
        }
    }

    bool isTable = false;
    {
        Statement schema(db_, "SELECT type, name FROM sqlite_schema");
        if (!schema) return failure("cannot read the schema");
        int rc;
        while ((rc = schema.step()) == SQLITE_ROW) {
            const std::string type = schema.columnText(0);
            const std::string name = schema.columnText(1);
            // SQLite matches names without regard to case, so a view called "Settings" would
            // answer the queries meant for the table.
            if (lowercase(name) == "settings" && type != "table") {
                problem = "'settings' is a " + type + ", not a table";
                return OpenResult::Damaged;
            }
            if (!isExpectedSchemaObject(type, name)) {
                problem = "the file holds a " + type + " '" + oneLine(name) + "' besides the settings table";
                return OpenResult::Damaged;
            }
            if (type == "table") isTable = true;
        }
        // The loop also ends on an error; only SQLITE_DONE shows that all rows were seen.
        if (rc != SQLITE_DONE) return failure("cannot read the schema");
    }
    // A new or empty database has no table yet. That is valid and means no settings; attach()
    // creates the table afterwards.
    if (!isTable) {
        values_.clear();
        ++revision_;
        return OpenResult::Ready;
    }

    {
        // cid, name, type, notnull, dflt_value, pk
        Statement columns(db_, "PRAGMA table_info(settings)");
        if (!columns) return failure("cannot read the settings table's columns");
        // Collects the columns into one text to compare. A key column declared NOT NULL as well
        // gives "key text not null primary key" and is refused.
        std::string shape;
        int rc;
        while ((rc = columns.step()) == SQLITE_ROW) {
            if (!shape.empty()) shape += ", ";
            shape += lowercase(columns.columnText(1)) + " " + lowercase(columns.columnText(2));
            if (sqlite3_column_int(columns.get(), 3)) shape += " not null";
            if (sqlite3_column_int(columns.get(), 5)) shape += " primary key";
        }
        if (rc != SQLITE_DONE) return failure("cannot read the settings table's columns");
        if (shape != "key text primary key, value integer not null") {
            problem = "the settings table has the wrong columns (" + shape + ")";
            return OpenResult::Damaged;
        }
    }

    // Rows are gathered here first, so a bad row halfway leaves values_ as it was.
    std::map<std::string, int> loaded;
    {
        Statement rows(db_, "SELECT key, value FROM settings");
        if (!rows) return failure("cannot read the settings");
        int rc;
        while ((rc = rows.step()) == SQLITE_ROW) {
            // SQLite column types are not strict: even a TEXT PRIMARY KEY can hold NULL or a blob.
            // The type is read before columnText(), which may convert the value.
            if (sqlite3_column_type(rows.get(), 0) != SQLITE_TEXT) {
                problem = "a key is not text";
                return OpenResult::Damaged;
            }
            const std::string key = rows.columnText(0);
            if (sqlite3_column_type(rows.get(), 1) != SQLITE_INTEGER) {
                problem = "the value of key '" + key + "' is not an integer";
                return OpenResult::Damaged;
            }
            // Read as 64 bits so that the range can be tested before narrowing: 2147483648 is
            // refused instead of turning into a negative int.
            const sqlite3_int64 value = sqlite3_column_int64(rows.get(), 1);
            if (value < INT_MIN || value > INT_MAX) {
                problem = "the value of key '" + key + "' is out of range";
                return OpenResult::Damaged;
            }
            loaded[key] = static_cast<int>(value);
        }
        if (rc != SQLITE_DONE) return failure("cannot read the settings");
    }
    values_ = std::move(loaded);
    ++revision_;
    return OpenResult::Ready;
}

// Returns the new path, or an empty one with `problem` set. After a failure on a side file the
// main file has already moved, and open() then stays in memory.
std::filesystem::path SettingsStore::moveAside(std::string& problem) {
    const fs::path stem = withSuffix(path_, (".damaged-" + timestampNow()).c_str());
    fs::path target = stem;
    // A rename would replace an existing file, so a free name is sought. Each try starts from the
    // stem, giving "-1", then "-2", not "-1-2".
    for (int n = 1; existsAnyOf(target); ++n)
        target = withSuffix(stem, ("-" + std::to_string(n)).c_str());

    std::error_code ec;
    fs::rename(path_, target, ec);
    if (ec) {
        problem = ec.message();
        return {};
    }
    // The side files belong to the damaged file; left here they would be applied to the fresh one.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const fs::path side = withSuffix(path_, suffix);
        if (!fs::exists(fs::symlink_status(side, ec))) continue;
        fs::rename(side, withSuffix(target, suffix), ec);
        if (ec) {
            problem =
                "moved the file to " + target.string() + " but not " + side.string() + ": " + ec.message();
            return {};
        }
    }
    return target;
}

void SettingsStore::closeDatabase() {
    if (db_) sqlite3_close_v2(db_);
    // Cleared so that a second call does nothing and save() can tell that no connection is open.
    db_ = nullptr;
}

} // namespace engine
