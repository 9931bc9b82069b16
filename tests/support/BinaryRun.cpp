/*
 * Runs a program through the shell and turns what it leaves behind into values a test can compare.
 * runBinary joins quoted words into one command line, sends both streams to files in the caller's
 * folder and reads them back once the command has ended. hashLines then works on that text or on a
 * log read with readText.
 */
#include "support/BinaryRun.h"

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/wait.h>

namespace testing_support {
namespace {

// Quotes a word for the shell the tests start the binary through (test-controlled words only).
std::string quoted(const std::string& word) {
    // Single quotes stop the shell from expanding anything, but cannot hold a quote themselves, so
    // each one closes the string, adds an escaped quote and reopens it.
    std::string result = "'";
    for (char c : word)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

} // namespace

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Outcome runBinary(const TempDir& dir, const std::vector<std::string>& args,
                  const std::vector<std::string>& env, const std::filesystem::path& binary) {
    // Numbers the output files, so a later run in the same folder does not overwrite an earlier
    // one's.
    static int counter = 0;
    const std::string id = std::to_string(counter++);
    const auto out = dir.path() / ("stdout" + id), err = dir.path() / ("stderr" + id);
    std::string command = "cd " + quoted(dir.path()) + " && env -u FORMSHIFT_DATA";
    for (const std::string& setting : env)
        command += " " + quoted(setting);
    command += " " + quoted(binary.string());
    for (const std::string& arg : args)
        command += " " + quoted(arg);
    command += " <" + quoted("/dev/null") + " >" + quoted(out) + " 2>" + quoted(err);
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(out), readText(err)};
}

std::vector<std::string> hashLines(const std::string& output) {
    std::vector<std::string> lines;
    const std::regex line(R"(\[hash\] frame \d+ [0-9a-f]{16})");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator();
         ++it)
        lines.push_back(it->str());
    return lines;
}

} // namespace testing_support
