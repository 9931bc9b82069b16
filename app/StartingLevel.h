#pragma once

namespace app {

// Stores the level a run asked for (--level) as the game's chosen one, before its world loads: the
// front ends start a level without naming the game's classes.
void storeStartingLevel(int level);

} // namespace app
