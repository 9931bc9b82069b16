#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

struct sqlite3;

namespace engine {

// The saved-settings store: named integers that survive restarts, kept in one SQLite file.
// Reads and writes go to memory; save() commits every change since the last save in one
// transaction, so a crash loses only what was set after the last save. A file that cannot be
// read as a store is moved aside (never overwritten) with a warning, and a fresh store is made.
class SettingsStore {
public:
    // A store that lives in memory only (tests, or when the data directory cannot be written).
    SettingsStore();
    // Opens (or creates) the store file `directory / fileName()`, creating the directory.
    explicit SettingsStore(const std::filesystem::path& directory);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    static constexpr const char* fileName() { return "settings.db"; }

    // The one rule for keys, whoever writes them (the game, the settings tool, scenarios): 1 to
    // maxKeyCharacters characters of valid UTF-8 without control characters. Returns what is wrong
    // with `key`, or an empty string.
    static constexpr size_t maxKeyCharacters = 200;
    static std::string keyProblem(const std::string& key);

    int getInt(const std::string& key, int defaultValue = 0) const;
    bool hasKey(const std::string& key) const;
    // A key that breaks the key rule is refused with a logged error; returns whether the value was set.
    bool setInt(const std::string& key, int value);
    void deleteKey(const std::string& key);
    void deleteAll();
    // Commits the pending changes; returns false (after a logged error) if the commit failed,
    // in which case the changes stay pending for the next save. A store that could not use its
    // directory, or could only read it, says so once when it opens and then returns false here
    // without logging again (false on a read-only store only when there were changes to write).
    bool save();

    const std::map<std::string, int>& values() const { return values_; }
    bool hasUnsavedChanges() const { return deleteAllPending_ || !pending_.empty(); }
    // Goes up at every change of the values, so that a reader can tell they are as it last read them.
    uint64_t revision() const { return revision_; }
    // Where the file is, or empty for an in-memory store (also when the directory's store was unusable).
    const std::filesystem::path& path() const { return path_; }
    // True when the saved values were read but changes cannot be written back.
    bool readOnly() const { return readOnly_; }
    // True when a directory was given and no store file could be used there at all.
    bool unusable() const { return unusable_; }

private:
    // WithoutSharedMemory: the values were read, but the disk has no room for the write-ahead log's
    // shared-memory index, so each save connects on its own (see connectWithoutSharedMemory).
    enum class OpenResult { Ready, ReadOnly, Damaged, Unusable, WithoutSharedMemory };

    bool open();
    // Opens the file and makes it a ready store; `problem` says why when it is not.
    OpenResult attach(std::string& problem);
    OpenResult load(std::string& problem);
    OpenResult openReadOnly(std::string& problem);
    OpenResult loadWithoutSharedMemory(std::string& problem);
    // A read-write connection that keeps the log's index in its own memory (exclusive locking), held
    // only for one read or one save so that other processes are locked out no longer than that.
    bool connectWithoutSharedMemory(std::string& problem);
    bool writePending(std::string& problem);
    // Renames the file and its side files aside; returns the new path, or empty (with `problem`).
    std::filesystem::path moveAside(std::string& problem);
    void closeDatabase();

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    std::map<std::string, int> values_;
    std::map<std::string, std::optional<int>> pending_; // nullopt = delete
    bool deleteAllPending_ = false;
    uint64_t revision_ = 0;
    bool readOnly_ = false;
    bool unusable_ = false;
    bool withoutSharedMemory_ = false;
};

} // namespace engine
