#pragma once

#include <string_view>

namespace engine {

// The debug lines of the log: what a behaviour notes every step. They are written (as messages)
// only while debug logging is on, and a caller that has to build its text tests on() first, so
// that with logging off a line costs one branch.
class DebugLog {
public:
    static bool on() { return on_; }
    static void setOn(bool on) { on_ = on; }
    static void write(std::string_view text);

private:
    static inline bool on_ = false;
};

} // namespace engine
