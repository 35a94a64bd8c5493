// Writes maps as TMX (the Tiled editor's format): embedded tilesets, layer data
// as base64 over a gzip member of little-endian 32-bit gids.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sources.h"

namespace world {

std::string base64(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> gzip(const std::vector<uint8_t>& bytes);

struct TilesetRef {
    const Tileset* tileset;
    uint32_t firstGid;
};

// Tilesets the map uses, in order of first use, with their first gids.
std::vector<TilesetRef> tilesetsOf(const MapSource& map, const std::map<std::string, Tileset>& all);

std::string tmxText(const MapSource& map, const std::vector<TilesetRef>& refs);

}  // namespace world
