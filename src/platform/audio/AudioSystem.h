#pragma once

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

class AudioOutput;
class GameObject;
class World;

// The two groups of sounds the player sets a volume for.
enum class AudioBus { Effects, Music };

// The player's volumes, each 0 ... 1; muted silences both and keeps them.
struct AudioVolumes {
    float music = 1.f;
    float effects = 1.f;
    bool muted = false;
    bool operator==(const AudioVolumes&) const = default;
};

// What to play: a clip on a bus at a volume, once or looping; heard from a place in the world
// (louder near the listener, panned to its side) or as it is.
struct SoundRequest {
    std::string clip;
    float volume = 1.f;
    AudioBus bus = AudioBus::Effects;
    bool loop = false;
    // The sound ends with this object (when set), and a spatial one is heard from where it is.
    Ref<GameObject> owner;
    bool spatial = false;
    Vec3 at{0.f};             // where a spatial sound without an owner is heard from
    float nearDistance = 5.f; // full volume up to here
    float farDistance = 60.f; // silent from here
};

// The world's sound: what plays, through the front end's output, at the player's volumes, heard
// from the main camera. It never feeds back into the simulation (is-playing is timed by the
// sources themselves), so a run plays the same with or without a sound device.
class AudioSystem : public EngineSystem {
public:
    explicit AudioSystem(World& world) : world_(world) {}
    ~AudioSystem() override;

    // Null: silent. The output must outlive its installation; voices of the old one are stopped.
    void setOutput(AudioOutput* output);
    AudioOutput* output() const { return output_; }

    void setVolumes(const AudioVolumes& volumes);
    const AudioVolumes& volumes() const { return volumes_; }

    // A playing sound's handle (0 when nothing plays: no output, no clip, no free voice).
    int play(SoundRequest request);
    void stop(int sound);
    bool playing(int sound) const;
    // Where sounds are heard from: the main camera, when there is one.
    struct Listener {
        std::optional<Vec3> position;
        Vec3 right{1.f, 0.f, 0.f};
    };
    Listener listener() const;
    // The gain and pan a sound is heard at by `listener`.
    float gainOf(const SoundRequest& request, const Listener& listener) const;
    static float panOf(const SoundRequest& request, const Listener& listener);

    // Moves followed sounds and forgets ended ones, once a frame.
    void present() override;

private:
    struct Voice {
        int id = 0;
        int outputVoice = 0;
        bool owned = false; // ends when its owner is gone
        SoundRequest request;
    };
    static std::optional<Vec3> whereHeard(const SoundRequest& request);
    void adjustAll();
    void stopAll();

    World& world_;
    AudioOutput* output_ = nullptr;
    AudioVolumes volumes_;
    std::vector<Voice> voices_;
    int nextId_ = 1;
};

} // namespace engine
