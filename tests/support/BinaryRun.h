#pragma once

#include "support/SceneFixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

std::string readText(const std::filesystem::path& file);

// Runs the game binary in `dir` with `env` (NAME=VALUE words) on top of an environment without
// FORMSHIFT_DATA, capturing both output streams.
Outcome runBinary(const TempDir& dir, const std::vector<std::string>& args,
                  const std::vector<std::string>& env = {},
                  const std::filesystem::path& binary = FORMSHIFT_BINARY);

// The "[hash] frame N H" lines of a replay's output, in order.
std::vector<std::string> hashLines(const std::string& output);

} // namespace testing_support
