#include "platform/store/SettingsStore.h"

#include "platform/core/Log.h"

#include <cerrno>
#include <climits>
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
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// A prepared statement that finalizes itself.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    int step() { return sqlite3_step(stmt_); }
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    bool bindText(int index, const std::string& text) {
        return sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    bool bindInt(int index, int value) { return sqlite3_bind_int(stmt_, index, value) == SQLITE_OK; }
    std::string columnText(int index) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, index)))
                    : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

bool execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string lowercase(std::string text) {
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
    static constexpr char header[] = "SQLite format 3";
    std::ifstream in(path, std::ios::binary);
    char bytes[sizeof header] = {};
    in.read(bytes, sizeof bytes);
    const std::streamsize count = in.gcount();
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
    result += suffix;
    return result;
}

bool existsAnyOf(const fs::path& base) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        if (fs::exists(fs::symlink_status(withSuffix(base, suffix), ec))) return true;
    return false;
}

} // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(const std::filesystem::path& directory) : path_(directory / fileName()) {
    if (!open()) {
        closeDatabase();
        path_.clear();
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

void SettingsStore::setInt(const std::string& key, int value) {
    values_[key] = value;
    pending_[key] = value;
}

void SettingsStore::deleteKey(const std::string& key) {
    values_.erase(key);
    pending_[key] = std::nullopt;
}

void SettingsStore::deleteAll() {
    values_.clear();
    pending_.clear();
    deleteAllPending_ = true;
}

bool SettingsStore::save() {
    if (!hasUnsavedChanges()) return true;
    if (!db_) {
        pending_.clear();
        deleteAllPending_ = false;
        return true;
    }

    std::string problem;
    auto fail = [&](const std::string& what) {
        problem = what + ": " + sqlite3_errmsg(db_);
        return false;
    };
    auto writeAll = [&]() {
        if (!execute(db_, "BEGIN IMMEDIATE")) return fail("cannot start the transaction");
        if (deleteAllPending_ && !execute(db_, "DELETE FROM settings"))
            return fail("cannot delete the settings");
        Statement upsert(db_, "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                              "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        Statement remove(db_, "DELETE FROM settings WHERE key = ?1");
        if (!upsert || !remove) return fail("cannot prepare the statements");
        for (const auto& [key, value] : pending_) {
            Statement& statement = value ? upsert : remove;
            statement.reset();
            if (!statement.bindText(1, key) || (value && !statement.bindInt(2, *value)) ||
                statement.step() != SQLITE_DONE)
                return fail("cannot write key '" + key + "'");
        }
        if (!execute(db_, "COMMIT")) return fail("cannot commit");
        return true;
    };

    if (!writeAll()) {
        if (!sqlite3_get_autocommit(db_)) execute(db_, "ROLLBACK");
        Log::error("settings store " + path_.string() + ": save failed (" + problem +
                   "); the changes stay unsaved");
        return false;
    }
    pending_.clear();
    deleteAllPending_ = false;
    return true;
}

bool SettingsStore::open() {
    std::error_code ec;
    if (!path_.parent_path().empty()) fs::create_directories(path_.parent_path(), ec);
    if (ec) {
        Log::warning("settings store " + path_.string() + " cannot be used (cannot create the directory: " +
                     ec.message() + "); settings will be kept in memory only");
        return false;
    }

    std::string problem;
    switch (attach(problem)) {
    case OpenResult::Ready:
        return true;
    case OpenResult::Unusable:
        Log::warning("settings store " + path_.string() + " cannot be used (" + problem +
                     "); settings will be kept in memory only");
        return false;
    case OpenResult::Damaged:
        break;
    }

    closeDatabase();
    values_.clear();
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
    if (attach(freshProblem) != OpenResult::Ready) {
        Log::warning("settings store " + path_.string() + " cannot be used (" + freshProblem +
                     "); settings will be kept in memory only");
        return false;
    }
    return true;
}

SettingsStore::OpenResult SettingsStore::attach(std::string& problem) {
    closeDatabase();
    if (lacksDatabaseHeader(path_)) {
        problem = "not an SQLite database";
        return OpenResult::Damaged;
    }
    const int opened =
        sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (opened != SQLITE_OK) {
        problem = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(opened);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(path_, ec))) {
            // SQLite's last errno comes from its read-only retry, which only says the file is absent.
            const fs::path directory = path_.parent_path().empty() ? fs::path(".") : path_.parent_path();
            if (::access(directory.c_str(), W_OK | X_OK) != 0)
                problem = "cannot create the file: " + std::generic_category().message(errno);
        } else if (const int systemError = db_ ? sqlite3_system_errno(db_) : 0) {
            problem += ": " + std::generic_category().message(systemError);
        }
        return isDamageCode(opened) ? OpenResult::Damaged : OpenResult::Unusable;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    // Until the file is known to be ours, closing must not fold its WAL into it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    const OpenResult loaded = load(problem);
    if (loaded != OpenResult::Ready) return loaded;
    if (sqlite3_db_readonly(db_, "main") == 1) {
        // The values read are still used this session; they just cannot be written back.
        problem = "the file is read-only";
        return OpenResult::Unusable;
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
    if (!execute(db_, "PRAGMA synchronous=FULL")) return failure("cannot set synchronous mode");
    if (!execute(db_, "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)"))
        return failure("cannot create the settings table");
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return OpenResult::Ready;
}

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
        const std::string verdict = check.columnText(0);
        if (verdict != "ok") {
            problem = "integrity check failed: " + oneLine(verdict);
            return OpenResult::Damaged;
        }
    }

    bool isTable = false;
    {
        Statement schema(
            db_, "SELECT type FROM sqlite_schema WHERE lower(name) = 'settings' AND type != 'trigger'");
        if (!schema) return failure("cannot read the schema");
        int rc;
        while ((rc = schema.step()) == SQLITE_ROW) {
            if (schema.columnText(0) != "table") {
                problem = "'settings' is a " + schema.columnText(0) + ", not a table";
                return OpenResult::Damaged;
            }
            isTable = true;
        }
        if (rc != SQLITE_DONE) return failure("cannot read the schema");
    }
    if (!isTable) {
        values_.clear();
        return OpenResult::Ready;
    }

    {
        // cid, name, type, notnull, dflt_value, pk
        Statement columns(db_, "PRAGMA table_info(settings)");
        if (!columns) return failure("cannot read the settings table's columns");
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

    std::map<std::string, int> loaded;
    {
        Statement rows(db_, "SELECT key, value FROM settings");
        if (!rows) return failure("cannot read the settings");
        int rc;
        while ((rc = rows.step()) == SQLITE_ROW) {
            if (sqlite3_column_type(rows.get(), 0) != SQLITE_TEXT) {
                problem = "a key is not text";
                return OpenResult::Damaged;
            }
            const std::string key = rows.columnText(0);
            if (sqlite3_column_type(rows.get(), 1) != SQLITE_INTEGER) {
                problem = "the value of key '" + key + "' is not an integer";
                return OpenResult::Damaged;
            }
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
    return OpenResult::Ready;
}

std::filesystem::path SettingsStore::moveAside(std::string& problem) {
    const fs::path stem = withSuffix(path_, (".damaged-" + timestampNow()).c_str());
    fs::path target = stem;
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
    db_ = nullptr;
}

} // namespace engine
