/*
 * Keeps three things in step: the widgets, the mixer and the settings store, with `applied_` as
 * the choice now in force. SetData loads the store into `applied_`, widgets and mixer. From then
 * on onUpdate reads the widgets each frame, applies a difference at once and saves it when no
 * slider is being dragged.
 */
#include "level/SoundOptions.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"
#include "platform/store/Settings.h"
#include "platform/store/SettingsStore.h"

#include <algorithm>
#include <cmath>
#include <string>

using engine::Settings;

namespace {
// Made once: the stored choice is compared with the sliders every frame.
const std::string musicKey = "MusicVolume";
const std::string effectsKey = "EffectsVolume";
const std::string muteKey = "Mute";
constexpr int defaultMusic = 70;
constexpr int defaultEffects = 100;

// A stored 150 reads as 100. The comparison before saving reads through this as well, so such a
// value is not rewritten until the player picks another.
int percent(int stored) {
    return std::clamp(stored, 0, 100);
}

int percentOf(const engine::Slider& slider) {
    const float span = slider.maxValue - slider.minValue;
    // A slider whose ends are equal reads as 0 instead of dividing by zero.
    const float t = span != 0.f ? (slider.value - slider.minValue) / span : 0.f;
    return static_cast<int>(std::lround(std::clamp(t, 0.f, 1.f) * 100.f));
}

// The inverse of percentOf: 70 on a slider from 0 to 1 sets 0.7, which reads back as 70. Without
// that match, the first update would take the rounding for a player's change.
void show(engine::Slider* slider, int value) {
    if (slider) slider->setValue(slider->minValue + (slider->maxValue - slider->minValue) * value / 100.f);
}
} // namespace

void SoundOptions::onStart() {
    SetData();
}

SoundOptions::Choice SoundOptions::saved() {
    // A damaged or hand-edited value is read within range rather than refused.
    return {percent(Settings::getInt(musicKey, defaultMusic)),
            percent(Settings::getInt(effectsKey, defaultEffects)), Settings::getInt(muteKey, 0) != 0};
}

void SoundOptions::SetData() {
    // Set before the widgets, because shown() falls back on it for a widget that is absent.
    applied_ = saved();
    show(MusicSlider.get(), applied_.music);
    show(EffectsSlider.get(), applied_.effects);
    if (engine::Toggle* mute = MuteToggle.get()) mute->isOn = applied_.muted;
    apply(applied_);
}

std::optional<SoundOptions::Choice> SoundOptions::shown() const {
    const engine::Slider* music = MusicSlider.get();
    const engine::Slider* effects = EffectsSlider.get();
    const engine::Toggle* mute = MuteToggle.get();
    if (!music && !effects && !mute) return std::nullopt;
    // An absent widget repeats the applied value, so saving a change made on another one does not
    // overwrite its setting with a default.
    return Choice{music ? percentOf(*music) : applied_.music,
                  effects ? percentOf(*effects) : applied_.effects, mute ? mute->isOn : applied_.muted};
}

bool SoundOptions::dragging() const {
    return (MusicSlider && MusicSlider->isDragging()) || (EffectsSlider && EffectsSlider->isDragging());
}

void SoundOptions::onUpdate() {
    const std::optional<Choice> now = shown();
    if (!now) return;
    // The mixer is called just on a change, while a drag is heard as it moves.
    if (*now != applied_) {
        applied_ = *now;
        apply(applied_);
    }
    // Saved once the finger is off the slider: not on every frame of a drag.
    if (!dragging() && !appliedIsSaved()) save(applied_);
}

bool SoundOptions::appliedIsSaved() {
    const engine::SettingsStore& store = engine::World::current().settings();
    // The shortcut that spares three settings reads a frame: same store, same revision and same
    // choice mean the last match still holds.
    if (matchedStore_ == &store && matchedRevision_ == store.revision() && matched_ == applied_) return true;
    // A mismatch is not remembered, so the store is read again on the next check.
    if (saved() != applied_) return false;
    matchedStore_ = &store;
    matchedRevision_ = store.revision();
    matched_ = applied_;
    return true;
}

void SoundOptions::apply(const Choice& choice) {
    // The mixer takes fractions: a choice of 70 is passed as 0.7. Mute travels separately, so the
    // volumes survive it.
    engine::World::current().system<engine::AudioSystem>().setVolumes(
        {choice.music / 100.f, choice.effects / 100.f, choice.muted});
}

void SoundOptions::save(const Choice& choice) {
    Settings::setInt(musicKey, choice.music);
    Settings::setInt(effectsKey, choice.effects);
    Settings::setInt(muteKey, choice.muted ? 1 : 0);
    // Written through at once: a setting the player chose survives the game being killed.
    Settings::save();
}

void SoundOptions::reflect(engine::ClassBuilder<SoundOptions>& c) {
    c.field("MusicSlider", &SoundOptions::MusicSlider);
    c.field("EffectsSlider", &SoundOptions::EffectsSlider);
    c.field("MuteToggle", &SoundOptions::MuteToggle);
    c.method("SetData", &SoundOptions::SetData);
}

ENGINE_REGISTER(SoundOptions)
