#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

// What one data file may hold. Real scenes stay far below these; they bound what a broken or hostile
// file can cost before it is refused.
struct JsonLimits {
    static constexpr size_t maxFileBytes = 16u << 20;
    static constexpr size_t maxDepth = 128;
    static constexpr size_t maxArrayLength = 100'000;
    static constexpr size_t maxValues = 1'000'000;
};

// The whole of a regular file of at most `maxBytes` (a FIFO, a device or a directory is refused without
// blocking). Throws SceneError naming the file and the reason.
std::string readDataFile(const std::filesystem::path& file, size_t maxBytes);

// The one reader of every data file (scenes, included files, templates, build lists, scenarios, ad
// settings). Only a regular file is read (a FIFO or a device is refused without blocking), at most
// JsonLimits::maxFileBytes of it. Throws SceneError naming the file, the JSON pointer and the reason:
// a syntax error (with line and column), a number too large for a double, nesting deeper than
// JsonLimits::maxDepth, an array or a file with too many values, a key given twice in one object.
nlohmann::json readJsonFile(const std::filesystem::path& file);

// The same checks for text already in memory; `name` stands for the file in the errors.
nlohmann::json parseJsonText(std::string_view text, const std::string& name);

} // namespace engine
