#pragma once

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

    int getInt(const std::string& key, int defaultValue = 0) const;
    bool hasKey(const std::string& key) const;
    void setInt(const std::string& key, int value);
    void deleteKey(const std::string& key);
    void deleteAll();
    // Commits the pending changes; returns false (after a logged error) if the commit failed,
    // in which case the changes stay pending for the next save.
    bool save();

    const std::map<std::string, int>& values() const { return values_; }
    bool hasUnsavedChanges() const { return deleteAllPending_ || !pending_.empty(); }
    // Where the file is, or empty for an in-memory store.
    const std::filesystem::path& path() const { return path_; }

private:
    enum class OpenResult { Ready, Damaged, Unusable };

    bool open();
    // Opens the file and makes it a ready store; `problem` says why when it is not.
    OpenResult attach(std::string& problem);
    OpenResult load(std::string& problem);
    // Renames the file and its side files aside; returns the new path, or empty (with `problem`).
    std::filesystem::path moveAside(std::string& problem);
    void closeDatabase();

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    std::map<std::string, int> values_;
    std::map<std::string, std::optional<int>> pending_; // nullopt = delete
    bool deleteAllPending_ = false;
};

} // namespace engine
