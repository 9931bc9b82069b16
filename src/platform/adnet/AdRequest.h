#pragma once

namespace engine {

// What a network A load asks for. Empty for now: no targeting, no keywords.
struct AdRequest {};

} // namespace engine
