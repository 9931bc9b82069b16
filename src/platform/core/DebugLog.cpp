/*
 * Passes text to the log only while debug logging is on.
 */
#include "platform/core/DebugLog.h"

#include "platform/core/Log.h"

namespace engine {

void DebugLog::write(std::string_view text) {
    if (on_) Log::message(text);
}

} // namespace engine
