// An ad settings file from memory.
#include "FuzzWorld.h"
#include "platform/adnet/AdSettings.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::quietLog();
    // A SceneError from the JSON reading or the settings parse is an ordinary rejection; any other
    // exception escapes and stops the fuzzer.
    try {
        (void)engine::AdSettings::parse(engine::parseJsonText(fuzzing::textOf(data, size), "ads.json"),
                                        "ads.json");
    } catch (const engine::SceneError&) {
    }
    return 0;
}
