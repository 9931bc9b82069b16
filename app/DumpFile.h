#pragma once

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace app {

// Writes one snapshot as an indented JSON document, replacing the file. Returns an empty string, or
// why the file could not be written.
std::string writeDumpFile(const std::filesystem::path& file, const nlohmann::json& dump);

// One snapshot per line, appended as the run goes, for plotting a value over time.
class DumpLines {
public:
    // Returns an empty string, or why the file could not be opened.
    std::string open(const std::filesystem::path& file);
    bool isOpen() const { return out_.is_open(); }
    void write(const nlohmann::json& dump);
    // Returns an empty string, or why the lines could not all be written.
    std::string close();

private:
    std::filesystem::path file_;
    std::ofstream out_;
};

// The reason a file cannot be written, after a failed write.
std::string writeFailureReason(const std::filesystem::path& file);

} // namespace app
