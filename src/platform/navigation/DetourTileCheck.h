#pragma once

#include <span>
#include <string>

namespace engine {

// Whether bytes read from a file are a Detour tile that Detour can link and query without reading
// outside it. Detour trusts its tile data: it checks the magic number and version and nothing else,
// so a damaged count or index would have it read or write past the buffer.
class DetourTileCheck {
public:
    // Empty when the tile is sound, else one sentence saying what is wrong with it.
    static std::string problemWith(std::span<const unsigned char> tile);
};

} // namespace engine
