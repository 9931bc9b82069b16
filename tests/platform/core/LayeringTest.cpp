#include "support/SceneFixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

// The engine's layers include only downward: the core includes nothing above it, and no part of
// the engine includes the game. A quoted include that crosses a line fails here with its file.

namespace {

namespace fs = std::filesystem;
using testing_support::sourceDir;

struct Layer {
    const char* folder;     // under the source tree
    const char* mayInclude; // the prefix every quoted include must start with
    const char* printedName;
};

void PrintTo(const Layer& layer, std::ostream* out) {
    *out << layer.printedName;
}

class LayeringTest : public testing::TestWithParam<Layer> {};

std::vector<std::string> quotedIncludes(const fs::path& file) {
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> found;
    std::ifstream in(file);
    std::smatch match;
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, match, include)) found.push_back(match[1]);
    return found;
}

TEST_P(LayeringTest, IncludesOnlyWhatLiesBelow) {
    const Layer& layer = GetParam();
    const fs::path root = sourceDir() / layer.folder;
    ASSERT_TRUE(fs::is_directory(root)) << root;
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".h" && extension != ".cpp") continue;
        ++files;
        for (const std::string& included : quotedIncludes(entry.path()))
            EXPECT_TRUE(included.starts_with(layer.mayInclude))
                << fs::relative(entry.path(), sourceDir()).string() << " includes \"" << included << "\"";
    }
    EXPECT_GT(files, 0u) << "no sources under " << root;
}

INSTANTIATE_TEST_SUITE_P(Engine, LayeringTest,
                         testing::Values(Layer{"src/platform/core", "platform/core/", "TheCore"},
                                         Layer{"src/platform", "platform/", "TheEngine"}),
                         [](const auto& info) { return std::string(info.param.printedName); });

} // namespace
