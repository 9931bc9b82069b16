#include "FuzzWorld.h"

#include "platform/core/Log.h"

namespace fuzzing {

void quietLog() {
    static engine::LogCapture* capture = nullptr;
    if (!capture) {
        capture = new engine::LogCapture(); // kept for the whole run
        // Rejected inputs warn on every run; writing them to the console costs more than the reading.
        engine::Log::setConsole(engine::Log::Console::None);
    }
    capture->clear();
}

} // namespace fuzzing
