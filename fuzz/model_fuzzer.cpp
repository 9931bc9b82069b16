// A glTF model from memory (.gltf text or .glb), read as a model of a folder holding a buffer, a
// directory and a symlink loop, so that buffer names reach the file system's failures too.
#include "FuzzWorld.h"
#include "platform/render/ModelFile.h"
#include "platform/scene/SceneError.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path& modelFolder() {
    static const fs::path folder = [] {
        std::string name = (fs::temp_directory_path() / "formshift-models-XXXXXX").string();
        if (!::mkdtemp(name.data())) std::abort();
        const fs::path made(name);
        std::ofstream(made / "a.bin", std::ios::binary) << std::string(256, '\0');
        fs::create_directory(made / "dir");
        fs::create_symlink("loop-b", made / "loop-a");
        fs::create_symlink("loop-a", made / "loop-b");
        return made;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::quietLog();
    try {
        const engine::ModelFile model = engine::ModelFile::fromBytes(std::string(fuzzing::textOf(data, size)),
                                                                     modelFolder() / "fuzz.gltf");
        (void)model.bounds();
    } catch (const engine::SceneError&) {
    }
    return 0;
}
