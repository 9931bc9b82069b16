/*
 * Keeps level progress in the settings store, with no copy in the object. The instance methods
 * forward to the static ones, so both routes obey the same rules. GameManager::onStart reads the
 * level through the instance, so this object must start before it.
 */
#include "level/LevelManager.h"

#include "platform/core/Log.h"
#include "platform/store/Settings.h"

using engine::Settings;

engine::Ref<LevelManager> LevelManager::instance;

namespace {
constexpr const char* currentLevelKey = "CurrLevel";
constexpr const char* unlockedLevelsKey = "LevelsUnlocked";
} // namespace

int LevelManager::storedLevel() {
    return Settings::getInt(currentLevelKey, 0);
}

void LevelManager::storeLevel(int value) {
    // The guard looks at the level already stored, not at the new value.
    if (storedLevel() > storedLevelsUnlocked()) return;
    Settings::setInt(currentLevelKey, value);
    Settings::save();
}

int LevelManager::storedLevelsUnlocked() {
    return Settings::getInt(unlockedLevelsKey, 0);
}

void LevelManager::storeLevelsUnlocked(int value) {
    Settings::setInt(unlockedLevelsKey, value);
    Settings::save();
}

int LevelManager::level() const {
    return storedLevel();
}
void LevelManager::setLevel(int value) {
    storeLevel(value);
}
int LevelManager::LevelsUnlocked() const {
    return storedLevelsUnlocked();
}
void LevelManager::setLevelsUnlocked(int value) {
    storeLevelsUnlocked(value);
}

void LevelManager::UnlockNextLevel() {
    // Playing level 1 with 1 unlocked raises it to 2. A second call, or a replay of level 0, finds
    // the two numbers different and changes nothing.
    if (LevelsUnlocked() == level()) setLevelsUnlocked(LevelsUnlocked() + 1);
}

void LevelManager::onStart() {
    engine::Log::message(std::to_string(LevelsUnlocked()));
    instance = this;
}

void LevelManager::reflect(engine::ClassBuilder<LevelManager>& c) {
    c.method("UnlockNextLevel", &LevelManager::UnlockNextLevel);
    c.method("setLevel", &LevelManager::setLevel);
}

ENGINE_REGISTER(LevelManager)
