#include "platform/app/LinkLauncher.h"
#include "platform/core/Log.h"

#include <emscripten.h>

namespace engine {

namespace {

// The link reaches the page as a string argument, never as script text; the new tab gets no handle back
// (with noopener the browser returns none either, so only a throw says it was refused).
EM_JS(int, openBrowserTab, (const char* url), {
    try {
        window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
        return 1;
    } catch (e) {
        return 0;
    }
});

} // namespace

bool LinkLauncher::launch(const std::string& url, const std::string& shownUrl) {
    if (openBrowserTab(url.c_str())) return true;
    Log::warning("cannot open link " + shownUrl + ": the browser refused a new tab");
    return false;
}

size_t LinkLauncher::reap() {
    return 0;
}

} // namespace engine
