#pragma once

#include "platform/core/World.h"

#include <filesystem>
#include <string>

namespace testing_support {

// A temporary folder, removed with the fixture.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path path_;
};

// The repository root (scenes/, templates/ and the test fixtures live under it).
std::filesystem::path sourceDir();

// Loads scene JSON text into the world as the current scene; throws SceneError.
void loadSceneText(engine::World& world, const std::string& json, const TempDir& dir);

// The object at a slash-separated path from the scene root, active or not; throws if there is none.
engine::GameObject& objectAt(engine::World& world, const std::string& path);

// Runs `frames` frames of `step` seconds each.
void runFrames(engine::World& world, int frames, float step = 1.f / 60.f);

} // namespace testing_support
