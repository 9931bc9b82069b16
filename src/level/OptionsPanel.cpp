/*
 * Carries the frame rate and traffic choices between the settings store and two pairs of toggles.
 * SetData runs at start and goes from store to toggles; SaveData goes the other way. Both also set
 * the target frame rate, whereas traffic is just stored.
 */
#include "level/OptionsPanel.h"

#include "platform/core/Time.h"
#include "platform/store/Settings.h"

using engine::Settings;

namespace {
constexpr const char* fpsKey = "Fps";
constexpr const char* trafficKey = "Traffic";
} // namespace

void OptionsPanel::onStart() {
    SetData();
}

void OptionsPanel::SetData() {
    // A missing key counts as 30. A stored value other than 30 or 60 leaves toggles and frame rate
    // untouched.
    if (Settings::getInt(fpsKey, 30) == 30) {
        FpsToggles.at(0)->setIsOn(true);
        engine::Time::setTargetFrameRate(30);
    }
    if (Settings::getInt(fpsKey, 30) == 60) {
        FpsToggles.at(1)->setIsOn(true);
        engine::Time::setTargetFrameRate(60);
    }
    if (Settings::getInt(trafficKey, 0) == 0) TrafficToggles.at(0)->setIsOn(true);
    if (Settings::getInt(trafficKey, 0) == 1) TrafficToggles.at(1)->setIsOn(true);
}

void OptionsPanel::SaveData() {
    if (FpsToggles.at(0)->isOn) {
        Settings::setInt(fpsKey, 30);
        engine::Time::setTargetFrameRate(30);
    }
    // Checked second, so 60 wins if both toggles are on; with neither on, the stored value stays.
    if (FpsToggles.at(1)->isOn) {
        Settings::setInt(fpsKey, 60);
        engine::Time::setTargetFrameRate(60);
    }
    if (TrafficToggles.at(0)->isOn) Settings::setInt(trafficKey, 0);
    if (TrafficToggles.at(1)->isOn) Settings::setInt(trafficKey, 1);
}

void OptionsPanel::ResetGameProgress() {
    // Fps and Traffic go too, but the toggles and the running frame rate keep their state until
    // SetData runs again.
    Settings::deleteAll();
}

void OptionsPanel::reflect(engine::ClassBuilder<OptionsPanel>& c) {
    c.field("FpsToggles", &OptionsPanel::FpsToggles);
    c.field("TrafficToggles", &OptionsPanel::TrafficToggles);
    c.method("SaveData", &OptionsPanel::SaveData);
    c.method("ResetGameProgress", &OptionsPanel::ResetGameProgress);
}

ENGINE_REGISTER(OptionsPanel)
