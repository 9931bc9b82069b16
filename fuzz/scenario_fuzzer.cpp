// A scenario from memory: read, then run against the main menu scene for a few frames.
#include "FuzzWorld.h"
#include "Scenario.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneError.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"

#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::quietLog();
    std::optional<app::Scenario> scenario;
    try {
        scenario = app::Scenario::parse(engine::parseJsonText(fuzzing::textOf(data, size), "steps.json"),
                                        "steps.json");
    } catch (const engine::SceneError&) {
        return 0;
    }
    engine::SettingsStore store; // in memory: a run never writes to disk
    engine::World world(&store);
    world.scenes().setDataRoot(FORMSHIFT_SOURCE_DIR);
    world.scenes().loadNow(0);
    double elapsed = 0.0;
    for (uint64_t frame = 0; frame < 4; ++frame) {
        scenario->runDue(world, frame, elapsed);
        world.tick(1.f / 30.f);
        elapsed += 1.0 / 30.0;
    }
    return 0;
}
