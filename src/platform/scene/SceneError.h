#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// A scene, template or build-list file that cannot be used: which file, where in it (a JSON
// pointer) and why. The file is left as it is and nothing of it is loaded.
class SceneError : public std::runtime_error {
public:
    SceneError(std::string file, std::string pointer, std::string reason)
        : std::runtime_error(compose(file, pointer, reason)), file(std::move(file)), pointer(std::move(pointer)),
          reason(std::move(reason)) {}

    std::string file;
    std::string pointer;
    std::string reason;

private:
    static std::string compose(const std::string& file, const std::string& pointer, const std::string& reason) {
        return file + ": " + (pointer.empty() ? "" : "at " + pointer + ": ") + reason;
    }
};

} // namespace engine
