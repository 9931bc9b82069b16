/*
 * Writes JSON snapshots, either as one indented document or as a line each through a stream kept
 * open, and reports failures as text, with an empty string for success.
 */
#include "DumpFile.h"

#include <cerrno>
#include <cstring>

namespace app {

namespace fs = std::filesystem;

namespace {

// Invalid UTF-8 is replaced, because the library's default is to throw.
std::string text(const nlohmann::json& dump, int indent) {
    return dump.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

// Call it right after the failure, since it reads errno.
std::string writeFailureReason(const fs::path& file) {
    std::error_code ec;
    if (fs::is_directory(file, ec)) return "it is a directory";
    return errno != 0 ? std::strerror(errno) : "the write failed";
}

std::string writeDumpFile(const fs::path& file, const nlohmann::json& dump) {
    errno = 0;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out << text(dump, 2) << '\n';
    // Closing flushes the buffer, so a full disk shows up in the test below.
    out.close();
    return out ? std::string() : writeFailureReason(file);
}

std::string DumpLines::open(const fs::path& file) {
    file_ = file;
    errno = 0;
    out_.open(file, std::ios::binary | std::ios::trunc);
    return out_ ? std::string() : writeFailureReason(file);
}

void DumpLines::write(const nlohmann::json& dump) {
    // An indent of -1 keeps each snapshot on one line.
    if (out_.is_open()) out_ << text(dump, -1) << '\n';
}

std::string DumpLines::close() {
    if (!out_.is_open()) return {};
    errno = 0;
    out_.close();
    return out_ ? std::string() : writeFailureReason(file_);
}

} // namespace app
