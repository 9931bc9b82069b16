// A build list from memory.
#include "FuzzWorld.h"
#include "platform/scene/BuildList.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        // The path only names the document; the bytes parsed are the fuzzer's.
        const std::string file = std::string(FORMSHIFT_SOURCE_DIR) + "/scenes/build.json";
        const engine::BuildList list =
            engine::BuildList::parse(engine::parseJsonText(fuzzing::textOf(data, size), file), file);
        // Looks up each accepted entry by its own name; the index is discarded, as only running
        // the lookup matters.
        for (int i = 0; i < list.size(); ++i)
            (void)list.indexOf(list.at(i)->name);
    } catch (const engine::SceneError&) {
    }
    return 0;
}
