// A scenario from memory: read, then run against the main menu scene for a few frames.
#include "FuzzWorld.h"
#include "Scenario.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneError.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"

#include <optional>

namespace {

// Removes the dump steps of a scenario document; true when there were any.
bool withoutDumpSteps(nlohmann::json& document) {
    if (!document.is_array()) return false;
    const size_t before = document.size();
    auto& steps = document.get_ref<nlohmann::json::array_t&>();
    std::erase_if(steps,
                  [](const nlohmann::json& step) { return step.is_object() && step.contains("dump"); });
    return steps.size() != before;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::quietLog();
    std::optional<app::Scenario> scenario;
    try {
        nlohmann::json document = engine::parseJsonText(fuzzing::textOf(data, size), "steps.json");
        scenario = app::Scenario::parse(document, "steps.json");
        // Dump steps write files wherever their text points; the run goes on without them, so that
        // fuzzing never writes outside its corpus (read above, they are still fuzzed).
        if (withoutDumpSteps(document)) scenario = app::Scenario::parse(document, "steps.json");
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
