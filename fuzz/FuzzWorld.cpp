#include "FuzzWorld.h"

#include "platform/core/Log.h"

namespace fuzzing {

void quietLog() {
    static engine::LogCapture* capture = nullptr;
    if (!capture) capture = new engine::LogCapture(); // kept for the whole run
    capture->clear();
}

} // namespace fuzzing
