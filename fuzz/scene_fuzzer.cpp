// A scene file from memory: read, built (with the shipped templates), woken and run for a few frames.
#include "FuzzWorld.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneBuilder.h"
#include "platform/scene/SceneError.h"
#include "platform/scene/SceneManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::quietLog();
    engine::World world;
    world.scenes().setDataRoot(FORMSHIFT_SOURCE_DIR);
    try {
        const std::string file = std::string(FORMSHIFT_SOURCE_DIR) + "/scenes/fuzz.json";
        const nlohmann::json document = engine::parseJsonText(fuzzing::textOf(data, size), file);
        world.scenes().loadDocumentNow(file, document);
    } catch (const engine::SceneError&) {
        return 0;
    }
    fuzzing::runFrames(world, 3);
    return 0;
}
