#include "platform/scene/JsonFile.h"

#include <fstream>
#include <sstream>

#include "platform/scene/SceneError.h"

namespace engine {

nlohmann::json readJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SceneError(file.string(), "", "cannot be opened");
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        // The parser's message carries the line and column.
        std::string what = e.what();
        const auto detail = what.find("parse error");
        throw SceneError(file.string(), "", detail == std::string::npos ? what : what.substr(detail));
    }
}

} // namespace engine
