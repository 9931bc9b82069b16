#pragma once

#include <string>

namespace engine {

// The current world's saved-settings store, for game code.
class Settings {
public:
    static int getInt(const std::string& key, int defaultValue = 0);
    static bool hasKey(const std::string& key);
    static void setInt(const std::string& key, int value);
    static void deleteAll();
    static void save();
};

} // namespace engine
