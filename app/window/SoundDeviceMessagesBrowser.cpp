#include "SoundDeviceMessages.h"

namespace app {

// The browser's Web Audio says nothing on its own.
void SoundDeviceMessages::silence() {}

} // namespace app
