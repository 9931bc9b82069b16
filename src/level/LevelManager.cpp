#include "level/LevelManager.h"

#include "platform/core/Log.h"
#include "platform/store/Settings.h"

using engine::Settings;

engine::Ref<LevelManager> LevelManager::instance;

namespace {
constexpr const char* currentLevelKey = "CurrLevel";
constexpr const char* unlockedLevelsKey = "LevelsUnlocked";
} // namespace

int LevelManager::level() const { return Settings::getInt(currentLevelKey, 0); }

void LevelManager::setLevel(int value) {
    // The guard looks at the level already stored, not at the new value.
    if (level() > LevelsUnlocked()) return;
    Settings::setInt(currentLevelKey, value);
    Settings::save();
}

int LevelManager::LevelsUnlocked() const { return Settings::getInt(unlockedLevelsKey, 0); }

void LevelManager::setLevelsUnlocked(int value) {
    Settings::setInt(unlockedLevelsKey, value);
    Settings::save();
}

void LevelManager::UnlockNextLevel() {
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
