// A phrase table: the input is written as the table of the only language and read as a label would.
#include "FuzzWorld.h"
#include "platform/localization/Localization.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A folder of this process with the language list; the table is rewritten for every input.
const std::filesystem::path& phraseFolder() {
    static const std::filesystem::path folder = [] {
        std::string name = (std::filesystem::temp_directory_path() / "formshift-phrases-XXXXXX").string();
        if (!::mkdtemp(name.data())) std::abort();
        std::ofstream(std::filesystem::path(name) / "languages.json")
            << R"({"languages": [{"code": "en", "name": "English"}]})";
        return std::filesystem::path(name);
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::quietLog();
    {
        std::ofstream table(phraseFolder() / "en.json", std::ios::binary | std::ios::trunc);
        table.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::World world;
    auto& localization = world.system<engine::Localization>();
    localization.setDirectory(phraseFolder());
    (void)localization.text("Start");
    (void)localization.has("Level 1");
    return 0;
}
