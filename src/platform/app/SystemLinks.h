#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace engine {

// Opens web links with the desktop's browser. Only absolute http and https links with a host, in
// printable ASCII without spaces, are opened; anything else is refused with a warning. The link
// goes to `xdg-open` as one argument of a spawned process, never through a shell.
class SystemLinks {
public:
    // Gets the accepted link, its scheme in lower case; returns whether it was opened.
    using Opener = std::function<bool(const std::string& url)>;

    // Returns false when the link is refused or cannot be handed on. Never waits for the browser.
    static bool open(const std::string& url);

    // Replaces the desktop opener (tests, the headless runner); an empty opener restores it.
    static void setOpener(Opener opener);

    // Collects opener processes that have ended; returns how many are still running.
    static size_t reapChildren();
};

} // namespace engine
