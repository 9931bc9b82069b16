/*
 * Compares the size and modification time of the store's files with the snapshot of the previous
 * check, and calls the page's write-back function when they differ.
 */
#include "StoreWriteBack.h"

#include "platform/store/SettingsStore.h"

#include <emscripten.h>
#include <string>
#include <sys/stat.h>

namespace app {

StoreWriteBack::StoreWriteBack(std::filesystem::path directory) {
    const std::string name = engine::SettingsStore::fileName();
    for (const char* suffix : {"", "-wal", "-journal"})
        files_.push_back(directory / (name + suffix));
    // What is there at construction counts as known, so the first check() reacts only to later
    // changes.
    seen_ = current();
}

std::vector<StoreWriteBack::Seen> StoreWriteBack::current() const {
    std::vector<Seen> now;
    for (const std::filesystem::path& file : files_) {
        struct stat info {};
        // A failed stat leaves size at -1, so a missing file differs from an empty one.
        if (stat(file.c_str(), &info) != 0)
            now.push_back({});
        else
            now.push_back({static_cast<int64_t>(info.st_size),
                           static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec});
    }
    return now;
}

void StoreWriteBack::check() {
    std::vector<Seen> now = current();
    if (now == seen_) return;
    seen_ = std::move(now);
    EM_ASM({
        const page = globalThis.formshiftPage;
        if (page && page.writeBackStore) page.writeBackStore();
    });
}

} // namespace app
