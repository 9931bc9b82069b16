/*
 * Keeps one log for the whole process, which the hooks of every Recorder append to, and exposes
 * Recorder's fields and methods by name. Nothing here empties the log, so entries carry over until
 * a caller clears it through the returned reference.
 */
#include "support/Recorder.h"

namespace testing_support {

std::vector<std::string>& hookLog() {
    static std::vector<std::string> log;
    return log;
}

engine::Routine Recorder::Wait(float seconds) {
    hookLog().push_back("wait-begin:" + label);
    co_await engine::waitSeconds(seconds);
    hookLog().push_back("wait-end:" + label);
}

void Recorder::reflect(engine::ClassBuilder<Recorder>& c) {
    c.field("label", &Recorder::label);
    c.field("other", &Recorder::other);
    c.field("partner", &Recorder::partner);
    c.method("Ping", &Recorder::Ping);
    c.method("Hit", &Recorder::Hit);
    c.method("Wait", &Recorder::Wait);
}

std::vector<std::string> without(const std::vector<std::string>& log, const std::vector<std::string>& hooks) {
    std::vector<std::string> kept;
    for (const auto& line : log) {
        // The hook is the text before the first colon; a line without one is compared whole.
        const auto hook = line.substr(0, line.find(':'));
        if (std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) kept.push_back(line);
    }
    return kept;
}

} // namespace testing_support

using testing_support::Recorder;
ENGINE_REGISTER(Recorder)
