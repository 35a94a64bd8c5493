/*
 * Checks a Tiled map by reading it with the game's own parser, then reports why the game would
 * refuse it or where its picture would differ from Tiled's. checkMapFile loads a file, builds the
 * look-ups for images and hands the text to checkMap, which parses it, asks refusal for a verdict
 * and then runs the passes that append to one list of warnings in the order they are printed. Some
 * of what Tiled draws is not kept in the parsed records, so two of the passes parse the XML again.
 * mapRefusal gives the same verdict without the warnings.
 */
#include "tilemap/CheckMap.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "host/Decoders.h"
#include "host/Host.h"

namespace Scene2D {

namespace {

// The messages put both fix texts inside round brackets in the middle of a line, so neither starts
// with a capital nor ends with a full stop.
const char* const kLayerFormatFix =
    "in Tiled: Map → Map Properties → Tile Layer Format → Base64 (gzip compressed)";
const char* const kEmbedFix = "in Tiled: select it in the Tilesets view and press Embed Tileset";
constexpr uint32_t kFlipBits = 0xF0000000u;  // horizontal, vertical, diagonal, hexagonal turn

// The logical screen the arenas must cover: a 9:16 phone, 406 × 738 units,
// which maps drawn at scale 2 cover with 203 × 369 of their pixels.
constexpr float kScreenPxW = 203, kScreenPxH = 369;

// checkName tests coverW alone to decide whether a map has a least size, so coverW and coverH are
// set together or both left at 0.
struct GameMap {
    std::string name;
    float coverW = 0, coverH = 0;  // map pixels it must span; 0: drawn smaller on purpose
};

// The table of map names, built on the first call and kept until the program ends. scene_hint
// needs 369 + 40 = 409 pixels of height: at scale 2 a centred map reaches as many units below its
// centre as it has pixels in height, so raising it by 40 units takes 40 more pixels. A name added
// here must also be added to the list written out in checkName's message.
const std::vector<GameMap>& gameMaps() {
    static const std::vector<GameMap> maps = [] {
        std::vector<GameMap> m;
        for (int i = 0; i < 7; ++i) {
            m.push_back({"scene" + std::to_string(i), kScreenPxW, kScreenPxH});
            m.push_back({"scene" + std::to_string(i) + "_pad"});
        }
        m.push_back({"scene0_vs_pad"});
        // Centred and raised by 40 units, so it reaches 40 units further down.
        m.push_back({"scene_hint", kScreenPxW, kScreenPxH + 40});
        for (const char* sky : {"sky1", "sky2", "sky3"}) m.push_back({sky, kScreenPxW, kScreenPxH});
        for (const char* other : {"silhouette", "pause", "pauseQueryAgain", "window"}) m.push_back({other});
        return m;
    }();
    return maps;
}

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// Words the format the way Tiled's menu does, so that base64 with gzip gives "Base64 (gzip
// compressed)". An encoding not known here comes back as the map wrote it.
std::string formatName(const CCTMXLayerInfo& l) {
    if (l.encoding_.empty()) return "XML (one element per tile)";
    if (l.encoding_ == "csv") return "CSV";
    if (l.encoding_ == "base64")
        return l.compression_.empty() ? "Base64 (uncompressed)"
                                      : "Base64 (" + l.compression_ + " compressed)";
    return l.encoding_;
}

// Has to agree with the formats the reader decodes, or checkLayers reports a good layer or passes
// over an empty one. An empty encoding means one element per tile, and zstd counts only when the
// host has a decoder for it.
bool readableFormat(const CCTMXLayerInfo& l) {
    if (l.encoding_.empty() || l.encoding_ == "csv") return true;
    return l.encoding_ == "base64" && (l.compression_.empty() || l.compression_ == "gzip" ||
                                       l.compression_ == "zlib" ||
                                       (l.compression_ == "zstd" && host::zstdAvailable()));
}

// Quotes at most five names and counts the rest, so seven names give five and then "and 2 more".
// An empty list gives an empty string.
std::string nameList(const std::vector<std::string>& names) {
    std::string s;
    for (size_t i = 0; i < names.size() && i < 5; ++i) s += (i ? ", " : "") + inQuotes(names[i]);
    if (names.size() > 5) s += " and " + std::to_string(names.size() - 5) + " more";
    return s;
}

// The tileset a gid belongs to in Tiled: the one with the largest first gid
// not above it (flip bits cleared).
const CCTMXTilesetInfo* owner(const CCTMXMapInfo& info, uint32_t gid) {
    // The gid 0x80000005 becomes 5 here. With its flip bit left on it would be larger than
    // ordinary first gids and would be credited to the tileset with the largest one.
    gid &= ~kFlipBits;
    const CCTMXTilesetInfo* best = nullptr;
    // No order of the tilesets is assumed. Of two with the same first gid the later one wins, and
    // the result stays null when the gid is below all of them.
    for (const auto& t : info.tilesets_)
        if (t->firstGid_ <= gid && (!best || t->firstGid_ >= best->firstGid_)) best = t.get();
    return best;
}

// The tileset the game draws a whole layer from (the map node's own rule).
const CCTMXTilesetInfo* drawnFrom(const CCTMXMapInfo& info, const CCTMXLayerInfo& l) {
    // Goes from the last tileset to the first and takes the first one that any gid of the layer
    // reaches. With first gids 1 and 101, a layer holding 5 and 120 is drawn wholly from the
    // second, and one holding only 5 from the first. Flip bits are left on, unlike in owner, so a
    // single flipped tile can move the whole layer to the last tileset. A layer with no tiles gets
    // the first tileset, and a map with no tilesets gives null.
    for (auto it = info.tilesets_.rbegin(); it != info.tilesets_.rend(); ++it)
        for (uint32_t g : l.tiles_)
            if (g && g >= (*it)->firstGid_) return it->get();
    return info.tilesets_.empty() ? nullptr : info.tilesets_.front().get();
}

// Turns "img/tiles.v2.png" into "tiles.v2": only the last extension goes. With no slash,
// find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole string.
std::string imageName(const std::string& source) {
    std::string file = source.substr(source.find_last_of('/') + 1);
    auto dot = file.find_last_of('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

// For settings whose default is 0: an absent attribute is false, and so is text that is not a
// number, since strtod gives 0 for it.
bool nonZero(const host::XmlElement& e, const char* name) {
    const char* v = e.attribute(name);
    return v && std::strtod(v, nullptr) != 0;
}

// For factors whose default is 1: an absent attribute is false, but text that is not a number
// reads as 0 and so counts as changed.
bool notOne(const host::XmlElement& e, const char* name) {
    const char* v = e.attribute(name);
    return v && std::strtod(v, nullptr) != 1;
}

// What Tiled draws that the reader does not keep, found in the XML itself:
// each such setting is one line, naming the layers or tilesets it is on.
struct Features {
    // The names in this first row come from visible layers and groups only, while the tileset
    // lists below take no account of visibility. An element without a name is entered as an empty
    // string.
    std::vector<std::string> offset, tint, parallax, imageLayers, groupOpacity;
    std::vector<std::string> tileOffset, animated;
};

// Walks the children of e and goes down into groups, adding to f in the order of the map. hidden
// tells whether e itself or a group above it is hidden.
void findFeatures(const host::XmlElement& e, bool hidden, Features& f) {
    for (const host::XmlElement& c : e.children) {
        const char* n = c.attribute("name");
        std::string name = n ? n : "";
        const char* vis = c.attribute("visible");
        // Once a group is hidden everything inside it is too, so a layer's own visible="1" cannot
        // bring it back, and nothing is reported that Tiled does not show.
        bool cHidden = hidden || (vis && std::string(vis) == "0");
        bool layerish = c.name == "layer" || c.name == "group" || c.name == "imagelayer";
        if (layerish && !cHidden) {
            if (nonZero(c, "offsetx") || nonZero(c, "offsety")) f.offset.push_back(name);
            // Opaque white, with or without its alpha digits, changes no colour and is not
            // reported.
            if (const char* t = c.attribute("tintcolor"); t && std::string(t) != "#ffffff" &&
                                                          std::string(t) != "#ffffffff")
                f.tint.push_back(name);
            if (notOne(c, "parallaxx") || notOne(c, "parallaxy")) f.parallax.push_back(name);
            if (c.name == "imagelayer") f.imageLayers.push_back(name);
            if (c.name == "group" && notOne(c, "opacity")) f.groupOpacity.push_back(name);
        }
        if (c.name == "tileset") {
            // Flags are gathered over all the children first, so a tileset with many animated
            // tiles is named once and not once per tile.
            bool offset = false, animated = false;
            for (const host::XmlElement& t : c.children) {
                if (t.name == "tileoffset" && (nonZero(t, "x") || nonZero(t, "y"))) offset = true;
                if (t.name == "tile")
                    for (const host::XmlElement& a : t.children) animated |= a.name == "animation";
            }
            if (offset) f.tileOffset.push_back(name);
            if (animated) f.animated.push_back(name);
        }
        if (c.name == "group") findFeatures(c, cHidden, f);
    }
}

// Takes the orientation from the XML and not from the parsed map, so the message can name a value
// that TMXOrientation has no constant for, just as the map wrote it.
void checkMapElement(const std::string& xml, std::vector<std::string>& warnings) {
    host::XmlDocument doc = host::parseXml(xml);
    if (!doc.root) return;
    const char* o = doc.root->attribute("orientation");
    if (o && std::string(o) != "orthogonal")
        warnings.push_back("the map is " + std::string(o) +
                           ": the game draws every map orthogonal, its tiles in plain rows and columns "
                           "(make the map anew with orientation Orthogonal)");
}

void checkFeatures(const std::string& xml, std::vector<std::string>& warnings) {
    host::XmlDocument doc = host::parseXml(xml);
    if (!doc.root) return;
    Features f;
    findFeatures(*doc.root, false, f);
    // Builds one line per setting, or none when no element has it. Two names under "layer" give:
    // layers "a", "b" and then the text of fix, which therefore begins with its own space or
    // colon.
    auto say = [&](const std::vector<std::string>& names, const std::string& what, const std::string& fix) {
        if (names.empty()) return;
        warnings.push_back((names.size() == 1 ? what + " " : what + "s ") + nameList(names) + fix);
    };
    say(f.imageLayers, "image layer", ": the game draws no image layers (draw the picture as tiles)");
    say(f.offset, "layer",
        " drawn at an offset: the game draws every layer in place (set Offset to 0, 0 in the layer's "
        "properties)");
    say(f.tint, "layer", " tinted: the game draws no tint (set Tint Color to white)");
    say(f.parallax, "layer",
        " with a parallax factor: the game scrolls every layer alike (set Parallax Factor to 1, 1)");
    say(f.groupOpacity, "group", " partly transparent: the game draws every layer opaque (set its Opacity to 1)");
    say(f.tileOffset, "tileset",
        " drawn with a tile offset: the game draws tiles on the grid (set Drawing Offset to 0, 0 in the "
        "tileset's properties)");
    say(f.animated, "tileset",
        " with animated tiles: the game shows each tile's own picture, not its animation");
}

// Three kinds of trouble are looked for: formats the game cannot read, over all layers, and then
// flipped tiles and mixed tilesets, over the visible ones, along with partly transparent layers.
void checkLayers(const CCTMXMapInfo& info, std::vector<std::string>& warnings) {
    // The layer format is one setting of the whole map: one line for it.
    std::vector<std::string> unreadable;
    std::string format;
    for (const auto& l : info.layers_)
        if (!readableFormat(*l)) {
            // Hidden layers are listed here as well. The line names a single format, that of the
            // last unreadable layer.
            unreadable.push_back(l->name_);
            format = formatName(*l);
        }
    if (!unreadable.empty())
        warnings.push_back(std::string(unreadable.size() == 1 ? "layer " : "layers ") + nameList(unreadable) +
                           (unreadable.size() == 1 ? " is" : " are") + " stored as " + format +
                           ", which the game cannot read: it draws " +
                           (unreadable.size() == 1 ? "the layer" : "them") + " empty (" + kLayerFormatFix + ")");
    for (const auto& l : info.layers_) {
        const std::string name = inQuotes(l->name_);
        if (!l->visible_) continue;  // hidden in Tiled and in the game alike
        if (l->opacity_ < 255)
            warnings.push_back(
                "layer " + name +
                " is partly transparent: the game draws every layer opaque (set its Opacity to 1)");
        size_t flipped = 0;
        // Collects the tilesets as Tiled assigns them, tile by tile. More than one means that the
        // game, which takes one tileset for the whole layer, shows some tiles differently.
        std::set<const CCTMXTilesetInfo*> used;
        for (uint32_t g : l->tiles_) {
            if (!g) continue;
            if (g & kFlipBits) ++flipped;
            if (const CCTMXTilesetInfo* t = owner(info, g)) used.insert(t);
        }
        if (flipped)
            warnings.push_back(
                "layer " + name + " has " + std::to_string(flipped) +
                " flipped or rotated tiles: the game does not flip tiles and draws these wrong "
                "(a stray part of the sheet or nothing); put the turned picture in the tileset instead");
        if (used.size() > 1) {
            // Goes through the map's own list and not the set, which is sorted by pointer, so the
            // names come out in the same order on each run.
            std::string names;
            for (const auto& t : info.tilesets_)
                if (used.count(t.get())) names += (names.empty() ? "" : ", ") + inQuotes(t->name_);
            const CCTMXTilesetInfo* drawn = drawnFrom(info, *l);
            warnings.push_back("layer " + name + " uses tiles of " + std::to_string(used.size()) +
                               " tilesets (" + names +
                               "): the game draws a whole layer from one tileset, here " +
                               inQuotes(drawn ? drawn->name_ : "") +
                               "; put the tiles of each tileset on a layer of their own");
        }
    }
}

// Gives at most one warning per tileset. A tileset in a separate file is dealt with first, because
// it has no image of its own and would otherwise be reported for that.
void checkTilesets(const CCTMXMapInfo& info, const MapFiles& files, std::vector<std::string>& warnings) {
    for (const auto& t : info.tilesets_) {
        if (!t->source_.empty()) {
            warnings.push_back("tileset " + inQuotes(t->source_) +
                               " is kept in a separate file, which the game does not read: the tiles from it "
                               "draw nothing (" +
                               kEmbedFix + ")");
            continue;
        }
        if (t->collection_ || t->sourceImage_.empty()) {
            warnings.push_back("tileset " + inQuotes(t->name_) +
                               (t->collection_ ? " is a collection of images" : " has no image") +
                               ": the game draws nothing from it; make it a tileset Based on Tileset Image, "
                               "one image of equal tiles");
            continue;
        }
        // Without this look-up nothing can be said about where the image lies, so the image checks
        // are left out.
        if (!files.besideMap) continue;
        // Tiled shows the file at the written path; the game takes the file of
        // that name beside the map, else its own image of that name.
        const std::string image = imageName(t->sourceImage_);
        // For a map that writes "img/tiles.png", Tiled needs img/tiles.png, while the game tries
        // tiles.png beside the map and then its own image "tiles".
        const bool tiledFinds = files.besideMap(t->imagePath_);
        const bool beside = files.besideMap(t->sourceImage_);
        const bool own = files.gameImage && files.gameImage(image);
        const std::string what = "tileset " + inQuotes(t->name_) + " image " + inQuotes(t->imagePath_);
        if (beside || (tiledFinds && own)) continue;  // the same picture in both
        // From here on the file is not directly beside the map. If the game has its own image,
        // only Tiled lacks the picture. If not, the game draws nothing, but where Tiled finds the
        // file this is reported only when the game's images could be looked up.
        if (!tiledFinds && own)
            warnings.push_back(what + " is not beside the map: Tiled shows the tileset blank; the game draws it "
                                      "from its own image " +
                               inQuotes(image) + " (put the image beside the map)");
        else if (files.gameImage || !tiledFinds)
            warnings.push_back(what + (tiledFinds ? " is not beside the map" : " is missing") +
                               ": the game looks for " + inQuotes(t->sourceImage_) +
                               " beside the map, has no image " + inQuotes(image) +
                               " of its own and draws nothing from it (put the image beside the map)");
    }
}

// The name must match the table exactly, capitals included, and comes without its extension. An
// unknown name ends the check, since there is no size to compare with.
void checkName(const std::string& name, const CCTMXMapInfo& info, std::vector<std::string>& warnings) {
    const auto& maps = gameMaps();
    auto it = std::find_if(maps.begin(), maps.end(), [&](const GameMap& m) { return m.name == name; });
    if (it == maps.end()) {
        warnings.push_back(
            "the game loads no map named " + inQuotes(name) +
            ": name the file after the map it replaces (scene0 … scene6, scene0_pad … scene6_pad, "
            "scene0_vs_pad, scene_hint, sky1 … sky3, silhouette, pause, pauseQueryAgain or window, "
            "with .tmx)");
        return;
    }
    if (it->coverW <= 0) return;
    // Both sides must reach the least size. With tiles of 16 pixels, 12 × 20 tiles make 192 × 320
    // and are too small for 203 × 369, while 13 × 24 make 208 × 384 and are enough, though not for
    // scene_hint with its 409.
    const float w = info.mapSize_.width * info.tileSize_.width,
                h = info.mapSize_.height * info.tileSize_.height;
    if (w >= it->coverW && h >= it->coverH) return;
    std::ostringstream o;
    o << "the map is " << w << " × " << h << " pixels, smaller than the screen " << inQuotes(name)
      << " must cover: at least " << it->coverW << " × " << it->coverH
      << " (the game draws maps at scale 2 on a " << 2 * kScreenPxW << " × " << 2 * kScreenPxH
      << " screen); the rest of the screen shows black";
    warnings.push_back(o.str());
}

// Returns the first reason the game will not take the map, or nothing when it will. Reader errors
// come first, because a map that failed to read may also have no tilesets, and that would hide the
// real cause.
std::optional<std::string> refusal(const CCTMXMapInfo& info) {
    if (!info.ok()) return info.errors().front();
    if (info.tilesets_.empty()) return std::string("the map has no tileset");
    bool embedded = std::any_of(info.tilesets_.begin(), info.tilesets_.end(),
                                [](const auto& t) { return t->source_.empty(); });
    // One embedded tileset is enough. Those in separate files then only bring warnings from
    // checkTilesets.
    if (!embedded)
        return std::string(
                   "no tileset is embedded in the map, and the game reads none kept in a separate file (") +
               kEmbedFix + ")";
    return std::nullopt;
}

const char* orientationName(TMXOrientation o) {
    switch (o) {
        case CCTMXOrientationOrtho:
            return "orthogonal";
        case CCTMXOrientationIso:
            return "isometric";
        case CCTMXOrientationHex:
            return "hexagonal";
    }
    return "?";
}

// The casts drop any fraction and keep large sizes from being printed with an exponent, as a float
// would be.
std::string sz(CGSize s) {
    std::ostringstream o;
    o << static_cast<long long>(s.width) << "x" << static_cast<long long>(s.height);
    return o.str();
}

// Writes the parsed records as indented text in the order the map holds them. Properties are kept
// in a std::map and so come out sorted by key.
void printMap(const std::string& name, const CCTMXMapInfo& info, std::ostream& out) {
    out << "map " << name << "\n";
    out << "  size " << sz(info.mapSize_) << " tiles, tile " << sz(info.tileSize_) << " px, "
        << orientationName(info.orientation_) << "\n";
    out << "tilesets " << info.tilesets_.size() << "\n";
    for (const auto& t : info.tilesets_) {
        if (!t->source_.empty()) {
            out << "  \"" << t->source_ << "\" firstgid " << t->firstGid_ << " in a separate file\n";
            continue;
        }
        out << "  \"" << t->name_ << "\" firstgid " << t->firstGid_ << " tile " << sz(t->tileSize_)
            << " spacing " << t->spacing_ << " margin " << t->margin_;
        if (t->collection_)
            out << " a collection of images";
        else
            out << " image " << t->sourceImage_;
        if (t->hasTransparentColor_) {
            // Holds six digits and the closing zero; the mask makes sure there are never more than
            // six.
            char hex[8];
            std::snprintf(hex, sizeof hex, "%06x", t->transparentColor_ & 0xFFFFFFu);
            out << " transparent " << hex;
        }
        out << "\n";
    }
    out << "layers " << info.layers_.size() << "\n";
    for (const auto& l : info.layers_) {
        size_t used = 0;
        uint32_t lo = 0, hi = 0;
        for (uint32_t g : l->tiles_) {
            if (!g) continue;
            // The first gid in use sets both ends, as lo starts at 0 and would otherwise stay
            // there. The gids are taken with their flip bits, so a flipped tile shows up as a very
            // large upper end.
            lo = used ? std::min(lo, g) : g;
            hi = used ? std::max(hi, g) : g;
            ++used;
        }
        // The opacity is a uint8_t, which a stream would print as a character, hence the cast to
        // int.
        out << "  \"" << l->name_ << "\" size " << sz(l->layerSize_) << " visible "
            << (l->visible_ ? "yes" : "no") << " opacity " << int(l->opacity_) << " tiles " << used;
        if (used) out << " gids " << lo << ".." << hi;
        out << "\n";
        for (const auto& [k, v] : l->properties_) out << "    property " << k << " = " << v << "\n";
    }
    out << "object groups " << info.objectGroups_.size() << "\n";
    for (const auto& g : info.objectGroups_) {
        out << "  \"" << g->groupName_ << "\" objects " << g->objects_.size() << "\n";
        for (const auto& o : g->objects_) {
            // at() throws when a key is missing, so every object record must hold all six of these
            // keys, even if their values are empty.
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
    out << "properties " << info.properties_.size() << "\n";
    for (const auto& [k, v] : info.properties_) out << "  " << k << " = " << v << "\n";
}

}  // namespace

// Keeps the order of the table. The list is built once, so the reference stays valid while the
// program runs.
const std::vector<std::string>& gameMapNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const auto& m : gameMaps()) v.push_back(m.name);
        return v;
    }();
    return names;
}

MapCheck checkMap(const std::string& name, const std::string& xml, const MapFiles& files) {
    MapCheck c;
    // A quiet read: errors are recorded in the map but not logged, since the caller gets them in
    // the result.
    c.info = CCTMXMapInfo::formatWithXML(name, xml, true);
    if (auto why = refusal(*c.info)) {
        // All of the reader's errors are passed on, not just the first that refusal returns. Its
        // text is used only when the map read without error but has no tileset the game can use.
        c.errors = c.info->errors();
        if (c.errors.empty()) c.errors.push_back(*why);
    }
    // Warnings too for a map that reads in part, so one run names every change.
    if (!c.reads() && c.info->layers_.empty() && c.info->tilesets_.empty()) return c;
    // The lines that change most of the picture first.
    checkMapElement(xml, c.warnings);
    // Each pass only appends, so the order of these calls is the order in which the user sees the
    // warnings.
    checkTilesets(*c.info, files, c.warnings);
    checkLayers(*c.info, c.warnings);
    checkFeatures(xml, c.warnings);
    checkName(name, *c.info, c.warnings);
    return c;
}

// Goes through the same read and the same refusal test as checkMap, so the two cannot disagree on
// whether a map is accepted.
std::optional<std::string> mapRefusal(const std::string& name, const std::string& xml) {
    return refusal(*CCTMXMapInfo::formatWithXML(name, xml, true));
}

// Returns 0 for a map the game takes, 1 for a map it refuses, one over the size limit or, when
// strict is set, one with any warning, and 2 for a path that cannot be opened as a file. The
// listing goes to out, errors and warnings to err.
int checkMapFile(const std::string& path, std::ostream& out, std::ostream& err, bool strict) {
    namespace fs = std::filesystem;
    // A path that names no readable file is a bad argument, not a bad map.
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        err << path << ": cannot open: it is a folder\n";
        return 2;
    }
    // Checked before opening, so that a FIFO or a device is not read.
    if (fs::exists(path, ec) && !fs::is_regular_file(path, ec)) {
        err << path << ": cannot open: it is not a regular file\n";
        return 2;
    }
    // Tested before reading, so an oversized file is never loaded into memory; a file of exactly
    // the limit passes. If the size cannot be found, as for a missing file, the open below reports
    // the reason.
    if (auto size = fs::file_size(path, ec); !ec && size > host::kMaxMapFileBytes) {
        err << path << ": the file is too large (" << size << " bytes; the limit is " << host::kMaxMapFileBytes
            << ")\n";
        return 1;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << path << ": cannot open: " << std::strerror(errno) << "\n";
        return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    fs::path p(path);
    std::string name = p.filename().string();
    // Makes "scene3.tmx" into "scene3", the form the table uses. With another extension the full
    // file name is kept, and checkName then warns that the game loads no such map.
    if (p.extension() == ".tmx" || p.extension() == ".tmj" || p.extension() == ".json") name = p.stem().string();
    const fs::path dir = p.parent_path();

    MapFiles files;
    // The folder is captured by value. For a bare file name it is empty, and the look-up is then
    // relative to the current directory.
    files.besideMap = [dir](const std::string& relative) {
        std::error_code e;
        return fs::is_regular_file(dir / relative, e);
    };
    // gameImage is left empty when no host with assets is installed, and checkTilesets tests for
    // that before calling it.
    if (host::installed() && host::current().assets)
        files.gameImage = [](const std::string& image) {
            return bool(host::current().assets->loadImage(image));
        };

    MapCheck c = checkMap(name, text.str(), files);
    if (c.reads()) printMap(name, *c.info, out);
    for (const auto& e : c.errors) err << path << ": " << e << "\n";
    for (const auto& w : c.warnings) err << path << ": warning: " << w << "\n";
    if (!c.reads()) return 1;
    return strict && !c.warnings.empty() ? 1 : 0;
}

}  // namespace Scene2D
