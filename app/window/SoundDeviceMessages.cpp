#include "SoundDeviceMessages.h"

#include <dlfcn.h>

namespace app {
namespace {

// ALSA writes its own lines to standard error when it finds no sound card (a server, a container,
// CI), so they are silenced. It is looked up at run time because SDL loads ALSA that way too;
// without ALSA there is nothing to silence.
void ignoreAlsa(const char*, int, const char*, int, const char*, ...) {}

} // namespace

void SoundDeviceMessages::silence() {
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(ErrorHandler);
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(ignoreAlsa);
    // Kept loaded: the handler must stay installed while SDL uses ALSA.
}

} // namespace app
