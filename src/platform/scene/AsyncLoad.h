#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class SceneBuilder;

// A scene being built over several frames. Progress rises to 0.9 while the objects are built and
// stays there until activation is allowed; the scene then replaces the current one at the end of
// that frame and the load is done.
class AsyncLoad {
public:
    AsyncLoad();
    ~AsyncLoad();

    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    int sceneIndex() const { return sceneIndex_; }

    // While false the built scene waits at 0.9.
    bool allowSceneActivation = true;

private:
    friend class SceneManager;
    int sceneIndex_ = -1;
    std::string sceneName_;
    std::string file_;
    nlohmann::json document_;
    std::unique_ptr<SceneBuilder> builder_;
    bool parsed_ = false;
    float progress_ = 0.f;
    bool done_ = false;
    std::string error_;
};

} // namespace engine
