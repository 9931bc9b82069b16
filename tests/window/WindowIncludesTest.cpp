#include "support/SceneFixture.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The window draws widgets, texts, images and models, never the game's objects: nothing it
// includes reaches the game's folders, and neither the interface renderer nor the input mapper
// names an object of a scene, so that the browser's front end can share them and a scene can be
// restyled or translated alone: keys reach widgets through the shortcuts the scene gives them.

namespace fs = std::filesystem;
using testing_support::sourceDir;

namespace {

const std::vector<std::string> gameFolders = {"level",  "player", "enemies", "combat",
                                              "camera", "story",  "world",   "ads"};

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<fs::path> windowSources() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(sourceDir() / "app" / "window"))
        if (entry.path().extension() == ".cpp" || entry.path().extension() == ".h")
            files.push_back(entry.path());
    return files;
}

// A quoted include found beside the including file or under src/, as the build finds it.
std::optional<fs::path> resolve(const fs::path& from, const std::string& name) {
    for (const fs::path& base : {from.parent_path(), sourceDir() / "src"})
        if (fs::exists(base / name)) return fs::weakly_canonical(base / name);
    return std::nullopt;
}

// The game header `file` reaches through its quoted includes, as a chain "a -> b -> c", or "".
std::string gameHeaderReached(const fs::path& file, std::set<fs::path>& seen, const std::string& chain) {
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    const fs::path src = fs::weakly_canonical(sourceDir() / "src");
    std::istringstream lines(readText(file));
    for (std::string line; std::getline(lines, line);) {
        std::smatch found;
        if (!std::regex_search(line, found, include)) continue;
        const std::optional<fs::path> header = resolve(file, found[1]);
        if (!header || !seen.insert(*header).second) continue;
        const std::string here = chain + " -> " + found[1].str();
        const fs::path inSrc = header->lexically_relative(src);
        if (!inSrc.empty() && *inSrc.begin() != "..")
            for (const std::string& folder : gameFolders)
                if (*inSrc.begin() == folder) return here;
        if (std::string deeper = gameHeaderReached(*header, seen, here); !deeper.empty()) return deeper;
    }
    return "";
}

void collectNames(const nlohmann::json& node, std::set<std::string>& names) {
    if (node.is_object()) {
        if (const auto name = node.find("name");
            name != node.end() && name->is_string() && node.contains("components"))
            names.insert(name->get<std::string>());
        for (const auto& [key, value] : node.items())
            collectNames(value, names);
    } else if (node.is_array()) {
        for (const auto& value : node)
            collectNames(value, names);
    }
}

// The names of the objects with components in every scene and template the game ships.
std::set<std::string> shippedObjectNames() {
    std::set<std::string> names;
    for (const char* folder : {"scenes", "templates"})
        for (const auto& entry : fs::recursive_directory_iterator(sourceDir() / folder))
            if (entry.path().extension() == ".json")
                collectNames(nlohmann::json::parse(readText(entry.path()), nullptr, false), names);
    return names;
}

} // namespace

TEST(WindowIncludesTest, NoWindowSourceReachesAGameHeader) {
    const std::vector<fs::path> sources = windowSources();
    ASSERT_GT(sources.size(), 10u);
    for (const fs::path& file : sources) {
        std::set<fs::path> seen;
        const std::string chain = gameHeaderReached(file, seen, file.filename().string());
        EXPECT_TRUE(chain.empty()) << chain;
    }
}

TEST(WindowIncludesTest, TheInterfaceRendererAndTheInputMapperNameNoObjectOfAScene) {
    const std::set<std::string> names = shippedObjectNames();
    ASSERT_TRUE(names.contains("PlayerHealthBar")) << "the scenes were read";
    static const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
    for (const char* file : {"InterfaceRenderer.cpp", "InterfaceRenderer.h", "AdOverlay.cpp", "AdOverlay.h",
                             "InputMapper.cpp", "InputMapper.h"}) {
        const std::string text = readText(sourceDir() / "app" / "window" / file);
        for (auto at = std::sregex_iterator(text.begin(), text.end(), literal); at != std::sregex_iterator();
             ++at) {
            // Digits are settings' values ("0" for off), though the enemy list's entries are numbered so.
            const std::string word = (*at)[1].str();
            if (std::ranges::all_of(word, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
                continue;
            EXPECT_FALSE(names.contains(word)) << file << " names the object " << (*at)[0];
        }
    }
}
