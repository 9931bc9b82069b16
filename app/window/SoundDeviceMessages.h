#pragma once

namespace app {

// The sound system's own messages about a missing device: the game says so once itself.
class SoundDeviceMessages {
public:
    // Silences them before the sound device is opened.
    static void silence();
};

} // namespace app
