/*
 * Hands the number unchanged to LevelManager, sparing callers that class's header.
 */
#include "StartingLevel.h"

#include "level/LevelManager.h"

namespace app {

void storeStartingLevel(int level) {
    LevelManager::storeLevel(level);
}

} // namespace app
