// A recording from memory, read as a replay reads it: the file's fields, then each recorded step as
// the scenario step it stands for.
#include "FuzzWorld.h"
#include "InputRecording.h"
#include "Scenario.h"
#include "WindowInput.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::quietLog();
    try {
        const app::InputRecording recording = app::InputRecording::fromJson(
            engine::parseJsonText(fuzzing::textOf(data, size), "run.json"), "run.json");
        (void)recording.frameCount();
        (void)recording.toJson().dump();
        for (const nlohmann::json& input : recording.inputs)
            if (!app::isWindowInput(input))
                (void)app::Scenario::parse(nlohmann::json::array({input}), "run.json");
    } catch (const engine::SceneError&) {
    }
    return 0;
}
