// A template file from memory: read, given its trial build as a scene naming it would, copied into the
// world and run for a few frames.
#include "FuzzWorld.h"
#include "platform/core/Prefab.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneBuilder.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateLibrary.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::quietLog();
    engine::World world;
    world.scenes().setDataRoot(FORMSHIFT_SOURCE_DIR);
    try {
        const std::string file = std::string(FORMSHIFT_SOURCE_DIR) + "/templates/Fuzz.json";
        engine::TemplateLibrary& templates = world.scenes().templates();
        const auto made =
            templates.add("Fuzz", file, engine::parseJsonText(fuzzing::textOf(data, size), file));
        engine::SceneBuilder::checkTemplate(world, templates, *made);
        engine::Prefab::fromTemplate(made).instantiate();
    } catch (const std::exception&) {
        return 0;
    }
    fuzzing::runFrames(world, 3);
    return 0;
}
