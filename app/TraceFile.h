#pragma once

#include "platform/core/Trace.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace app {

// Writes each traced event as one JSON line: frame, time, unscaledTime, kind, object (its path or
// null), and name, other and detail when the event has them.
class TraceFile : public engine::TraceSink {
public:
    // Returns an empty string, or why the file cannot be written.
    std::string open(const std::filesystem::path& file);
    void record(const engine::TraceEvent& event) override;
    // Returns an empty string, or why not every line could be written.
    std::string close();

private:
    std::filesystem::path file_;
    std::ofstream out_;
};

} // namespace app
