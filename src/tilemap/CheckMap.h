// The map checker behind `jovarin --check-map FILE` and the test the game puts
// a player's map through before it replaces a shipped one. A map that does not
// read has errors; a map that reads but will not look in the game as it looks
// in Tiled has warnings, one line each, saying what the game does and what to
// change.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tilemap/CCTMXXMLParser.h"

namespace Scene2D {

// Where the checker looks for the files a map names; an unset lookup skips
// the warnings that need it.
struct MapFiles {
    // A file of that relative path exists beside the map (where Tiled looks).
    std::function<bool(const std::string& relative)> besideMap;
    // The game has an image asset of that name ("house" for "house.png").
    std::function<bool(const std::string& imageName)> gameImage;
};

struct MapCheck {
    Ref<CCTMXMapInfo> info;             // what the reader made of it
    std::vector<std::string> errors;    // why it does not read; empty when it does
    std::vector<std::string> warnings;  // what the game draws otherwise than Tiled
    bool reads() const { return errors.empty(); }
};

// Checks map XML; name is the map's name (the file name without ".tmx").
MapCheck checkMap(const std::string& name, const std::string& xml, const MapFiles& files = {});

// Why a map does not read, or nothing when the game can use it. Logs nothing.
std::optional<std::string> mapRefusal(const std::string& name, const std::string& xml);

// The names of the maps the game loads.
const std::vector<std::string>& gameMapNames();

// `--check-map`: prints what the map holds on out and its warnings and errors
// on err, one line each. 1 when it does not read (or, with strict, when it has
// a warning), 2 when the path names no readable file, else 0.
int checkMapFile(const std::string& path, std::ostream& out, std::ostream& err, bool strict = false);

}  // namespace Scene2D
