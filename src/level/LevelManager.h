#pragma once

#include "platform/core/Reflect.h"

// Access point for the saved progress: the current level and the number of unlocked levels, both
// read from and written to the settings store on every access, and the rule that unlocks levels.
class LevelManager : public engine::Behaviour {
public:
    static engine::Ref<LevelManager> instance;

    int level() const;
    // Stores the level and saves, unless the level stored now is above the unlocked levels.
    void setLevel(int value);
    int LevelsUnlocked() const;
    void setLevelsUnlocked(int value);
    // Opens the next level when the one just played is the highest open one.
    void UnlockNextLevel();

    // The same rules without an instance, for callers outside a scene (the command line).
    static int storedLevel();
    static void storeLevel(int value);
    static int storedLevelsUnlocked();
    static void storeLevelsUnlocked(int value);

    void onStart() override;

    static void reflect(engine::ClassBuilder<LevelManager>& c);
};
