#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace app {

// The settings store lives on a copy of the browser's persistent storage in memory: after a frame
// in which the store's files changed (a save), the page writes them back (IndexedDB, in one
// transaction, so a reload during a save keeps the state of the save before it).
class StoreWriteBack {
public:
    explicit StoreWriteBack(std::filesystem::path directory);
    // Asks the page to write back when a file of the store changed since the last call.
    void check();

private:
    struct Seen {
        int64_t size = -1;
        int64_t modified = 0;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> current() const;

    std::vector<std::filesystem::path> files_;
    std::vector<Seen> seen_;
};

} // namespace app
