/*
 * Writes trace events to a file as JSON lines, through a stream that open starts and close ends.
 * Events recorded while no file is open are dropped. A failed write is not reported by record; the
 * stream keeps its failed state and close returns the reason.
 */
#include "TraceFile.h"

#include "DumpFile.h"
#include "platform/core/GameObject.h"

#include <cerrno>
#include <nlohmann/json.hpp>

namespace app {

namespace {

nlohmann::ordered_json pathOf(const engine::GameObject* object) {
    return object ? nlohmann::ordered_json(object->path()) : nlohmann::ordered_json();
}

} // namespace

std::string TraceFile::open(const std::filesystem::path& file) {
    file_ = file;
    // Cleared so that an error code left by an earlier call cannot pass for the cause of this one.
    errno = 0;
    out_.open(file, std::ios::binary | std::ios::trunc);
    return out_ ? std::string() : writeFailureReason(file);
}

void TraceFile::record(const engine::TraceEvent& event) {
    if (!out_.is_open()) return;
    // The ordered variant keeps keys as inserted; plain json would sort them by name.
    nlohmann::ordered_json line;
    if (event.hasWorld) {
        line["frame"] = event.frame;
        line["time"] = event.time;
        line["unscaledTime"] = event.unscaledTime;
    } else {
        line["frame"] = nullptr;
        line["time"] = nullptr;
        line["unscaledTime"] = nullptr;
    }
    line["kind"] = event.kind;
    line["object"] = pathOf(event.object);
    if (!event.name.empty()) line["name"] = event.name;
    if (event.other) line["other"] = pathOf(event.other);
    if (!event.detail.empty()) line["detail"] = event.detail;
    out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

std::string TraceFile::close() {
    if (!out_.is_open()) return {};
    errno = 0;
    // Closing flushes what is still buffered, so a full disk may show up here first.
    out_.close();
    return out_ ? std::string() : writeFailureReason(file_);
}

} // namespace app
