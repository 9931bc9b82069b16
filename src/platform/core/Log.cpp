/*
 * Sends each log line to the console, the log file, the live captures and the trace. The three
 * level functions all end in write(), which reads one shared state holding the console choice, the
 * open file and the registered captures. Console and file get the prefixed text, while captures
 * and trace get the bare text with its level.
 */
#include "platform/core/Log.h"

#include "platform/core/Trace.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace engine {
namespace {

struct LogState {
    Log::Console console = Log::Console::StandardError;
    std::ofstream file;
    std::vector<LogCapture*> captures;
};

// The state is built on first use, so logging also works from the constructors of other static
// objects.
LogState& state() {
    static LogState instance;
    return instance;
}

const char* levelName(LogLevel level) {
    return level == LogLevel::Error ? "error" : level == LogLevel::Warning ? "warning" : "message";
}

std::vector<std::string> textsOf(const std::vector<LogLine>& lines, LogLevel level) {
    std::vector<std::string> texts;
    for (const auto& line : lines)
        if (line.level == level) texts.push_back(line.text);
    return texts;
}

} // namespace

void Log::message(std::string_view text) { write(LogLevel::Message, text); }
void Log::warning(std::string_view text) { write(LogLevel::Warning, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

std::string Log::format(const LogLine& line) {
    switch (line.level) {
    case LogLevel::Warning: return "warning: " + line.text;
    case LogLevel::Error: return "error: " + line.text;
    case LogLevel::Message: break;
    }
    return line.text;
}

void Log::write(LogLevel level, std::string_view text) {
    LogState& s = state();
    LogLine line{level, std::string(text)};
    const std::string formatted = format(line);
    if (s.console != Console::None) {
        std::FILE* stream = s.console == Console::StandardOutput ? stdout : stderr;
        std::fprintf(stream, "%s\n", formatted.c_str());
        // Flushing after each line, here and for the file, keeps the output complete up to the
        // last line if the process dies abruptly.
        std::fflush(stream);
    }
    if (s.file.is_open()) s.file << formatted << '\n' << std::flush;
    for (LogCapture* capture : s.captures) capture->lines_.push_back(line);
    if (Trace::on()) Trace::record("log", nullptr, text, nullptr, levelName(level));
}

void Log::setConsole(Console console) { state().console = console; }

bool Log::openFile(const std::filesystem::path& path) {
    // The previous file is closed before the new one is tried, so after a failed open no file is
    // being written. An empty path stops here and counts as success.
    closeFile();
    if (path.empty()) return true;
    state().file.open(path, std::ios::app);
    return state().file.is_open();
}

void Log::closeFile() {
    if (state().file.is_open()) state().file.close();
}

// The list holds plain pointers, so registration must last exactly as long as the capture.
// Captures may overlap, and each then receives its own copy of a line.
LogCapture::LogCapture() { state().captures.push_back(this); }

LogCapture::~LogCapture() { std::erase(state().captures, this); }

std::vector<std::string> LogCapture::messages() const { return textsOf(lines_, LogLevel::Message); }
std::vector<std::string> LogCapture::errors() const { return textsOf(lines_, LogLevel::Error); }
std::vector<std::string> LogCapture::warnings() const { return textsOf(lines_, LogLevel::Warning); }

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

size_t LogCapture::count(std::string_view text) const {
    // The whole text must match, without prefix: after warning("low fuel"), "low fuel" counts
    // once, but "fuel" and "warning: low fuel" count zero times.
    return static_cast<size_t>(
        std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}

} // namespace engine
