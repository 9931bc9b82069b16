#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Message, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

// The debug log. Messages are the game's own texts, written exactly as given; warnings and errors
// get a prefix. Lines go to the console stream, to an optional log file and to every capture.
class Log {
public:
    static void message(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
    static void write(LogLevel level, std::string_view text);

    // The console stream: standard error by default, standard output in the headless runner.
    enum class Console { None, StandardError, StandardOutput };
    static void setConsole(Console console);
    // Appends every line to the file; an empty path closes it. Returns false if it cannot be opened.
    static bool openFile(const std::filesystem::path& path);
    static void closeFile();

    static std::string format(const LogLine& line);
};

// Collects the log lines written while it lives; tests use it to assert on the log.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    std::vector<std::string> messages() const;
    std::vector<std::string> errors() const;
    std::vector<std::string> warnings() const;
    bool contains(std::string_view text) const;
    size_t count(std::string_view text) const;
    void clear() { lines_.clear(); }

private:
    friend class Log;
    std::vector<LogLine> lines_;
};

} // namespace engine
