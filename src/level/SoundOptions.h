#pragma once

#include "platform/core/Reflect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

#include <cstdint>
#include <optional>

namespace engine {
class SettingsStore;
}

// The player's sound settings: the music and effects volumes (0 to 100) and mute, saved as
// "MusicVolume", "EffectsVolume" and "Mute". They apply at start; while the options show, a
// slider moved or the mute toggle clicked applies at once and is saved when let go. The widgets
// are optional: without them (in a level) the saved settings are only applied.
class SoundOptions : public engine::Behaviour {
public:
    engine::Ref<engine::Slider> MusicSlider;   // 0 ... 1
    engine::Ref<engine::Slider> EffectsSlider; // 0 ... 1
    engine::Ref<engine::Toggle> MuteToggle;

    void onStart() override;
    void onUpdate() override;
    // The saved settings onto the widgets and the mixer.
    void SetData();

    static void reflect(engine::ClassBuilder<SoundOptions>& c);

private:
    struct Choice {
        int music = 0;
        int effects = 0;
        bool muted = false;
        bool operator==(const Choice&) const = default;
    };
    static Choice saved();
    std::optional<Choice> shown() const;
    static void apply(const Choice& choice);
    static void save(const Choice& choice);
    bool dragging() const;
    bool appliedIsSaved();

    Choice applied_;
    // The store and its revision at which it last held what `matched_` says: read again only after
    // either changed.
    const engine::SettingsStore* matchedStore_ = nullptr;
    uint64_t matchedRevision_ = 0;
    Choice matched_;
};
