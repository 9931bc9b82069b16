/*
 * Forwards each static call to the store of whichever world is current at that moment, so no state
 * is held here. Changes stay in memory until save() commits them.
 */
#include "platform/store/Settings.h"

#include "platform/core/World.h"
#include "platform/store/SettingsStore.h"

namespace engine {

int Settings::getInt(const std::string& key, int defaultValue) {
    return World::current().settings().getInt(key, defaultValue);
}
bool Settings::hasKey(const std::string& key) { return World::current().settings().hasKey(key); }
void Settings::setInt(const std::string& key, int value) { World::current().settings().setInt(key, value); }
void Settings::deleteAll() { World::current().settings().deleteAll(); }
void Settings::save() { World::current().settings().save(); }

} // namespace engine
