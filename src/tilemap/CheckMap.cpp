/*
 * Reads one map file, parses it and prints a plain text summary of the result. The whole text goes
 * through the parser first, and the checks that can fail come before the first line on out, so a
 * refused map leaves out untouched and puts one line on err. The summary then goes from the map as
 * a whole to its tilesets, layers, object groups and properties, and the return value is an exit
 * code.
 */
#include "tilemap/CheckMap.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tilemap/CCTMXXMLParser.h"

namespace Scene2D {

namespace {
const char* orientationName(TMXOrientation o) {
    switch (o) {
        case CCTMXOrientationOrtho:
            return "orthogonal";
        case CCTMXOrientationIso:
            return "isometric";
        case CCTMXOrientationHex:
            return "hexagonal";
    }
    // Reached only for a value outside the three cases, so the summary still gets a printable
    // word.
    return "?";
}
// The casts drop fractions and keep large sizes out of exponent form: a width of 1000000 prints as
// 1000000, not 1e+06.
std::string sz(CGSize s) {
    std::ostringstream o;
    o << static_cast<long long>(s.width) << "x" << static_cast<long long>(s.height);
    return o.str();
}
}  // namespace

int checkMapFile(const std::string& path, std::ostream& out, std::ostream& err) {
    // A path that names no readable file is a bad argument, not a bad map.
    std::error_code ec;
    // This comes before opening because some platforms let a folder be opened as a stream and fail
    // only on reading. With ec the call does not throw; a missing path gives false and fails at
    // the open below.
    if (std::filesystem::is_directory(path, ec)) {
        err << path << ": cannot open: it is a folder\n";
        return 2;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << path << ": cannot open: " << std::strerror(errno) << "\n";
        return 2;
    }
    std::ostringstream text;
    // An empty file leaves text empty, and the parser then decides what to make of it.
    text << in.rdbuf();
    std::string name = path;
    auto slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    auto info = CCTMXMapInfo::formatWithXML(name, text.str());
    if (!info->ok()) {
        // Only the first error is printed, and front() needs a failed parse to have recorded at
        // least one.
        err << path << ": " << info->errors().front() << "\n";
        return 1;
    }
    if (info->tilesets_.empty()) {
        err << path << ": the map has no tileset\n";
        return 1;
    }
    out << "map " << name << "\n";
    out << "  size " << sz(info->mapSize_) << " tiles, tile " << sz(info->tileSize_) << " px, "
        << orientationName(info->orientation_) << "\n";
    out << "tilesets " << info->tilesets_.size() << "\n";
    for (const auto& t : info->tilesets_)
        out << "  \"" << t->name_ << "\" firstgid " << t->firstGid_ << " tile " << sz(t->tileSize_)
            << " spacing " << t->spacing_ << " margin " << t->margin_ << " image " << t->sourceImage_ << "\n";
    out << "layers " << info->layers_.size() << "\n";
    for (const auto& l : info->layers_) {
        // Zero cells are skipped, and used doubles as the "seen one yet" flag that seeds lo and
        // hi. Cells 0, 5, 3 give used 2 and gids 3..5; a layer of zeros prints no range.
        size_t used = 0;
        uint32_t lo = 0, hi = 0;
        for (uint32_t g : l->tiles_) {
            if (!g) continue;
            lo = used ? std::min(lo, g) : g;
            hi = used ? std::max(hi, g) : g;
            ++used;
        }
        out << "  \"" << l->name_ << "\" size " << sz(l->layerSize_) << " visible "
            << (l->visible_ ? "yes" : "no") << " opacity " << int(l->opacity_) << " tiles " << used;
        if (used) out << " gids " << lo << ".." << hi;
        out << "\n";
        for (const auto& [k, v] : l->properties_) out << "    property " << k << " = " << v << "\n";
    }
    out << "object groups " << info->objectGroups_.size() << "\n";
    for (const auto& g : info->objectGroups_) {
        out << "  \"" << g->groupName_ << "\" objects " << g->objects_.size() << "\n";
        for (const auto& o : g->objects_) {
            // at() needs all six keys to be present in the record, even where their values are
            // blank.
            out << "    \"" << o.at("name") << "\" type \"" << o.at("type") << "\" at " << o.at("x") << ","
                << o.at("y") << " size " << o.at("width") << "x" << o.at("height") << "\n";
            // The object's own properties share its record with the attributes above.
            for (const auto& [k, v] : o) {
                if (k == "name" || k == "type" || k == "x" || k == "y" || k == "width" || k == "height")
                    continue;
                out << "      property " << k << " = " << v << "\n";
            }
        }
        for (const auto& [k, v] : g->properties_) out << "    property " << k << " = " << v << "\n";
    }
    out << "properties " << info->properties_.size() << "\n";
    for (const auto& [k, v] : info->properties_) out << "  " << k << " = " << v << "\n";
    return 0;
}

}  // namespace Scene2D
