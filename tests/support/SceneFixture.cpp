/*
 * Gives tests a scratch folder and the steps to drive a world: scene text goes through a file in
 * that folder into the world, objects are then found by path, and frames are ticked one by one.
 */
#include "support/SceneFixture.h"

#include "platform/scene/SceneManager.h"

#include <fstream>
#include <random>
#include <stdexcept>

namespace testing_support {

TempDir::TempDir() {
    std::random_device seed;
    // Two random numbers make it unlikely that tests running side by side share a folder.
    path_ = std::filesystem::temp_directory_path() /
            ("formshift-test-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // Takes the error of a failed removal, which would otherwise be thrown out of the destructor
    // and end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(const std::string& name, const std::string& text) const {
    const auto file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the text is written out before
    // a caller opens the file.
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

std::filesystem::path sourceDir() {
    return FORMSHIFT_SOURCE_DIR;
}

void loadSceneText(engine::World& world, const std::string& json, const TempDir& dir) {
    const auto file = dir.write("scene.json", json);
    world.scenes().loadFileNow(file);
}

engine::GameObject& objectAt(engine::World& world, const std::string& path) {
    engine::GameObject* found = nullptr;
    world.forEachObject([&](engine::GameObject& o) {
        if (!found && o.path() == path) found = &o;
    });
    if (!found) throw std::runtime_error("no object " + path);
    return *found;
}

void runFrames(engine::World& world, int frames, float step) {
    for (int i = 0; i < frames; ++i)
        world.tick(step);
}

} // namespace testing_support
