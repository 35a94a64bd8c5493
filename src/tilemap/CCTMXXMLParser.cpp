/*
 * Reads a Tiled TMX map into records of layers, tilesets, object groups and properties.
 * ParseContent turns away JSON and malformed XML, then a Reader walks the element tree depth
 * first: start fills the records, handleData decodes a layer's cells and endElement unpacks base64
 * data into the grid. State left by one element steers later ones: parentElement says who receives
 * a property, and currentString carries decoded bytes from handleData to endElement. A structural
 * error clears the whole map and stops the walk, while a bad layer is noted in errors_ and reading
 * goes on.
 */
#include "tilemap/CCTMXXMLParser.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/NSLog.h"
#include "foundation/ccMacros.h"
#include "host/Decoders.h"
#include "host/Host.h"

namespace Scene2D {

// ---- records ----------------------------------------------------------------

CCTMXLayerInfo* CCTMXLayerInfo::init() {
    NSObject::init();
    ownTiles_ = true;
    // Starting values for the running minimum and maximum that parseLayer keeps; a layer without
    // tiles still has 100000 and 0 afterwards.
    minGID_ = 100000;
    maxGID_ = 0;
    properties_.clear();
    tiles_.clear();
    return this;
}

void CCTMXLayerInfo::setLayerSize(CGSize s) {
    layerSize_ = s;
    // Sizes past the reader's limit never allocate; the reader refuses them first.
    bool sane = std::isfinite(s.width) && std::isfinite(s.height) && s.width >= 1 && s.height >= 1 &&
                s.width <= kTMXMaxTiles && s.height <= kTMXMaxTiles && s.width * s.height <= kTMXMaxTiles;
    // The casts come after the range check because converting NaN or an oversized float to an
    // integer is undefined. A 100 by 50 layer gets 5000 zeros, that is, empty cells; a refused
    // size gets an empty grid, though layerSize_ keeps the value given.
    int64_t w = sane ? static_cast<int64_t>(s.width) : 0, h = sane ? static_cast<int64_t>(s.height) : 0;
    tiles_.assign(static_cast<size_t>(w * h), 0u);
}

// Finds a tile's rectangle in the sheet, numbering tiles row by row from firstGid_. With 32-pixel
// tiles, spacing 2, margin 1 and an image 136 wide, a row holds (136 - 2 + 2) / 34 = 4 tiles. For
// gid 7 and first gid 1, i is 6, so row 1 and column 2, and the rectangle starts at (69, 35).
// imageSize_ has to be set beforehand.
CGRect CCTMXTilesetInfo::rectForGID(uint32_t gid) const {
    float w = tileSize_.width, h = tileSize_.height;
    float s = static_cast<float>(spacing_), m = static_cast<float>(margin_);
    float W = imageSize_.width;
    double perRow = (w + s) > 0 ? std::trunc((W - 2.0 * m + s) / (w + s)) : 0;
    // Zero when the image is narrower than a tile or its size is not set yet; the row then stays
    // 0, which avoids a division by zero.
    int64_t n = std::isfinite(perRow) && perRow > 0 && perRow < 1e6 ? static_cast<int64_t>(perRow) : 0;
    int64_t i = static_cast<int64_t>(gid) - static_cast<int64_t>(firstGid_);
    int64_t row = n > 0 ? i / n : 0;
    int64_t col = i - row * n;
    return CGRect((w + s) * static_cast<float>(col) + m, (h + s) * static_cast<float>(row) + m, w, h);
}

std::string CCTMXObjectGroup::propertyNamed(const std::string& name) const {
    auto it = properties_.find(name);
    return it == properties_.end() ? std::string() : it->second;
}

// Returns the first match, or null. The pointer leads into objects_, so it must not be kept across
// changes to that list.
const TMXObject* CCTMXObjectGroup::objectNamed(const std::string& objectName) const {
    for (const auto& o : objects_) {
        auto it = o.find("name");
        if (it != o.end() && it->second == objectName) return &o;
    }
    return nullptr;
}

// ---- helpers -----------------------------------------------------------------

namespace ZipUtils {

// The caller sizes out to the layer's grid beforehand; endElement takes a result of 0 as failure.
size_t InflateMemory(const uint8_t* in, size_t inLength, std::vector<uint8_t>& out) {
    return host::gunzip(in, inLength, out);
}

}  // namespace ZipUtils

// The caller sizes out beforehand; written says how much of it was filled. White space is skipped,
// while foreign characters, data after padding and output beyond the buffer fail. "AQAAAA==" gives
// the bytes 1, 0, 0, 0: six characters carry 36 bits, of which 32 make four bytes and the last 4
// are dropped.
bool DecodeBase64(const std::string& text, std::vector<uint8_t>& out, size_t& written) {
    auto val = [](unsigned char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    written = 0;
    uint32_t acc = 0;
    int bits = 0;
    bool padding = false;
    for (unsigned char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        if (padding) return false;  // data after padding
        int v = val(c);
        if (v < 0) return false;
        // Bits already written out may fall off the top of acc; no more than the lowest 12 are
        // still needed at this point.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            if (written >= out.size()) return false;
            out[written++] = static_cast<uint8_t>((acc >> bits) & 0xFF);
        }
    }
    return true;
}

// ---- reading -------------------------------------------------------------------

namespace {

const char* attr(const host::XmlElement* e, const char* name) { return e->attribute(name); }

// Integers beyond ±2^31 are refused, so sizes can be multiplied without overflow.
bool intAttr(const host::XmlElement* e, const char* name, int64_t& out) {
    // On failure out keeps its old value, which callers use for defaults. Reading stops at the
    // first character that is no digit, so "12.5" gives 12.
    const char* v = e->attribute(name);
    if (!v) return false;
    char* end = nullptr;
    errno = 0;
    long long n = std::strtoll(v, &end, 10);
    if (end == v || errno == ERANGE || n > INT32_MAX || n < INT32_MIN) return false;
    out = n;
    return true;
}

// Makes the cast well defined for values read from a map: NaN and infinity become 0, and
// 3000000000 becomes 2147483647.
int64_t clampToInt(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int64_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Holds the state of one walk over one document. ParseContent fills the leading members by
// position, so their order matters there. parents points at names inside the XML document, which
// must outlive the reader.
struct Reader {
    CCTMXMapInfo& info;
    int64_t mapW = 0, mapH = 0;
    size_t decoded = 0;  // bytes of the last base64 data
    bool stop = false;

    void error(const std::string& why, bool wholeMap);

    std::vector<const std::string*> parents;  // the names of the elements around the current one
    int hiddenGroups = 0;                     // hidden <group> elements around it
    int64_t totalTiles = 0;

    const std::string& parent() const {
        static const std::string none;
        return parents.empty() ? none : *parents.back();
    }

    // Handles an element, its children, then its end. start runs before the name is pushed, so
    // parent() in there is the enclosing element. Once stop is set, no further element is started.
    void element(const host::XmlElement* e) {
        if (stop) return;
        start(e);
        if (stop) return;
        const std::string& name = e->name;
        // Handled apart from the rest because handleData reads the <tile> children itself; they
        // must not go through start as well.
        if (name == "data") {
            handleData(e);
            endElement("data");
            return;
        }
        const char* vis = name == "group" ? attr(e, "visible") : nullptr;
        bool hiddenGroup = vis && std::string(vis) == "0";
        // A count rather than a flag, so that leaving an inner hidden group does not make the
        // layers of an outer hidden one visible again.
        hiddenGroups += hiddenGroup;
        parents.push_back(&name);
        for (const host::XmlElement& c : e->children) {
            if (stop) break;
            element(&c);
        }
        parents.pop_back();
        hiddenGroups -= hiddenGroup;
        endElement(name);
    }

    void start(const host::XmlElement* e) {
        const std::string& name = e->name;
        if (name == "map") {
            const char* version = attr(e, "version");
            if (version && std::string(version) != "1.0")
                CCLOG("scene2d: TMXFormat: Unsupported TMX version: %@", version);
            if (const char* o = attr(e, "orientation")) {
                std::string s = o;
                if (s == "orthogonal")
                    info.orientation_ = CCTMXOrientationOrtho;
                else if (s == "isometric")
                    info.orientation_ = CCTMXOrientationIso;
                else if (s == "hexagonal")
                    info.orientation_ = CCTMXOrientationHex;
                else
                    CCLOG("scene2d: TMXFomat: Unsupported orientation: %@", s);
            }
            if (const char* inf = attr(e, "infinite"); inf && std::string(inf) == "1")
                return error(
                    "the map is infinite, and the game reads only fixed-size maps "
                    "(in Tiled: Map → Map Properties → Infinite off)",
                    true);
            // Read as 64-bit values: the product of two numbers within 32 bits fits, so w * h can
            // be compared with the limit directly.
            int64_t w, h, tw, th;
            if (!intAttr(e, "width", w) || !intAttr(e, "height", h) || !intAttr(e, "tilewidth", tw) ||
                !intAttr(e, "tileheight", th))
                return error("the map element needs width, height, tilewidth and tileheight", true);
            if (w < 0 || h < 0 || tw < 0 || th < 0 || tw > 4096 || th > 4096)
                return error("negative or oversized map dimensions", true);
            if (w * h > kTMXMaxTiles)
                return error("the map is larger than " + std::to_string(kTMXMaxTiles) + " tiles", true);
            // Kept for handleData, which sizes its base64 buffer from the map and not from the
            // layer.
            mapW = w;
            mapH = h;
            info.mapSize_ = CGSize(static_cast<float>(w), static_cast<float>(h));
            info.tileSize_ = CGSize(static_cast<float>(tw), static_cast<float>(th));
            info.parentElement = TMXPropertyMap;
        } else if (name == "tileset") {
            auto t = CCTMXTilesetInfo::alloc();
            int64_t first, tw, th, v;
            if (const char* src = attr(e, "source")) {
                // Kept in a file of its own: it takes its gids but brings no image.
                if (!intAttr(e, "firstgid", first) || first < 0 || first > 0xFFFFFFFFll)
                    return error("a tileset kept in a separate file needs a firstgid", true);
                // Still listed although it cannot be drawn, so that its gids are not taken for
                // tiles of an earlier tileset. A layer for which tilesetForLayer picks it gets no
                // texture and stays blank.
                t->name_ = src;
                t->source_ = src;
                t->firstGid_ = static_cast<uint32_t>(first);
                t->tileSize_ = info.tileSize_;
                info.tilesets_.push_back(t);
                return;
            }
            const char* tname = attr(e, "name");
            if (!tname || !intAttr(e, "firstgid", first) || !intAttr(e, "tilewidth", tw) ||
                !intAttr(e, "tileheight", th)) {
                return error("a tileset needs name, firstgid, tilewidth and tileheight", true);
            }
            // Tile sizes must be above zero because rectForGID divides by tile size plus spacing.
            if (first < 0 || first > 0xFFFFFFFFll || tw <= 0 || th <= 0 || tw > 4096 || th > 4096)
                return error("a tileset has a bad first gid or tile size", true);
            t->name_ = tname;
            t->firstGid_ = static_cast<uint32_t>(first);
            // An absent or unreadable spacing or margin leaves the default; a negative one becomes
            // 0, so the divisor in rectForGID stays positive.
            if (intAttr(e, "spacing", v)) t->spacing_ = static_cast<int32_t>(std::clamp<int64_t>(v, 0, 4096));
            if (intAttr(e, "margin", v)) t->margin_ = static_cast<int32_t>(std::clamp<int64_t>(v, 0, 4096));
            t->tileSize_ = CGSize(static_cast<float>(tw), static_cast<float>(th));
            info.tilesets_.push_back(t);
        } else if (name == "layer") {
            auto l = CCTMXLayerInfo::alloc();
            l->init();
            int64_t w, h;
            const char* lname = attr(e, "name");
            if (!intAttr(e, "width", w) || !intAttr(e, "height", h))
                return error("a layer needs width and height", true);
            if (w < 0 || h < 0 || w * h > kTMXMaxTiles)
                return error("layer \"" + std::string(lname ? lname : "") + "\" is larger than " +
                                 std::to_string(kTMXMaxTiles) + " tiles",
                             true);
            // Limits the sum over all layers as well, since many layers of allowed size could
            // still exhaust memory. Both checks come before setLayerSize allocates the grid.
            totalTiles += w * h;
            if (totalTiles > kTMXMaxTotalTiles)
                return error("the map's layers hold more than " + std::to_string(kTMXMaxTotalTiles) +
                                 " tiles in all",
                             true);
            l->name_ = lname ? lname : "";
            l->setLayerSize(CGSize(static_cast<float>(w), static_cast<float>(h)));
            const char* vis = attr(e, "visible");
            // A layer shows when neither it nor a group around it is hidden; hidden ones are
            // recorded all the same.
            l->visible_ = !(vis && std::string(vis) == "0") && hiddenGroups == 0;
            if (const char* op = attr(e, "opacity")) {
                float f = std::strtof(op, nullptr);
                // Text such as "nan" counts as fully opaque. Clamping before the cast keeps the
                // result within a byte: 0.5 gives 127, and 3 gives 255.
                if (!std::isfinite(f)) f = 1;
                f = std::clamp(f, 0.0f, 1.0f);
                l->opacity_ = static_cast<uint8_t>(std::trunc(f * 255));
            } else {
                l->opacity_ = 255;
            }
            info.layers_.push_back(l);
            info.parentElement = TMXPropertyLayer;
        } else if (name == "objectgroup") {
            auto g = CCTMXObjectGroup::alloc();
            if (const char* n = attr(e, "name")) g->groupName_ = n;
            // The offset is written in tiles and stored in pixels: x = 2 with tiles 32 wide gives
            // 64. Missing attributes leave the zeros in place.
            int64_t x = 0, y = 0;
            intAttr(e, "x", x);
            intAttr(e, "y", y);
            g->positionOffset_ = CGPoint(static_cast<float>(x) * info.tileSize_.width,
                                         static_cast<float>(y) * info.tileSize_.height);
            info.objectGroups_.push_back(g);
            info.parentElement = TMXPropertyObjectGroup;
        } else if (name == "image") {
            // Only a tileset's own image is its sheet: an image layer is not
            // drawn, and the pictures of a collection's tiles make no sheet.
            if (parent() == "tile" && !info.tilesets_.empty()) info.tilesets_.back()->collection_ = true;
            if (parent() != "tileset") return;
            if (info.tilesets_.empty()) return error("an image outside a tileset", true);
            const char* src = attr(e, "source");
            if (!src) return error("an image needs a source", true);
            // Looked up by file name alone, beside the map or among the game's
            // images, so a map never reaches outside those folders whatever
            // path it names (Tiled writes ../../ paths on a Save As).
            std::string source = src;
            // Takes what follows the last slash of either kind: "../../art/tiles.png" becomes
            // "tiles.png". The path as written stays in imagePath_.
            std::string file = source.substr(source.find_last_of("/\\") == std::string::npos
                                                 ? 0
                                                 : source.find_last_of("/\\") + 1);
            if (file.empty() || file == "." || file == "..")
                return error("the tileset image \"" + source + "\" names no file", true);
            auto& t = *info.tilesets_.back();
            t.imagePath_ = source;
            t.sourceImage_ = file;
            if (const char* trans = attr(e, "trans")) {
                std::string hex = trans[0] == '#' ? trans + 1 : trans;
                char* end = nullptr;
                unsigned long v = std::strtoul(hex.c_str(), &end, 16);
                // Takes exactly six hex digits, with or without a leading #: "#FF00FF" gives
                // 0xFF00FF. Other lengths or stray characters leave the image without a
                // transparent colour.
                if (hex.size() == 6 && end && !*end) {
                    t.hasTransparentColor_ = true;
                    t.transparentColor_ = static_cast<uint32_t>(v);
                }
            }
        } else if (name == "data") {
            const char* enc = attr(e, "encoding");
            const char* comp = attr(e, "compression");
            if (info.layers_.empty()) return error("layer data outside a layer", true);
            auto& layer = *info.layers_.back();
            layer.encoding_ = enc ? enc : "";
            layer.compression_ = comp ? comp : "";
            if (enc && std::string(enc) == "base64") {
                // Tells handleData and endElement that this element's text is base64. CSV and
                // plain <tile> data leave it unset, because those readers fill the grid directly.
                info.storingCharacters = true;
                info.layerAttribs |= TMXLayerAttribBase64;
                if (comp && std::string(comp) == "gzip") info.layerAttribs |= TMXLayerAttribGzip;
            }
        } else if (name == "object") {
            if (info.objectGroups_.empty()) return error("an object outside an object group", true);
            const char* n = attr(e, "name");
            const char* type = attr(e, "type");
            const char* w = attr(e, "width");
            const char* h = attr(e, "height");
            int64_t x, y;
            if (!intAttr(e, "x", x) || !intAttr(e, "y", y)) return error("an object needs x and y", true);
            auto& g = *info.objectGroups_.back();
            TMXObject o;
            o["name"] = n ? n : "";
            o["type"] = type ? type : "";
            float height = h ? std::strtof(h, nullptr) : 0.0f;
            if (!std::isfinite(height)) height = 0;
            o["x"] = std::to_string(clampToInt(std::trunc(g.positionOffset_.x + static_cast<float>(x))));
            float mapPixH = info.mapSize_.height * info.tileSize_.height;
            float top = std::trunc(g.positionOffset_.y + static_cast<float>(y));
            // Turns y over: the map measures down to the object's top edge, the record up from the
            // map's bottom to the object's lower edge. In a map 10 tiles of 32 pixels high, an
            // object at y = 64 with height 32 is stored at 320 - 64 - 32 = 224.
            o["y"] = std::to_string(clampToInt(std::trunc(mapPixH - top - height)));
            o["width"] = w ? w : "0";
            o["height"] = h ? h : "0";
            g.objects_.push_back(std::move(o));
            info.parentElement = TMXPropertyObject;
        } else if (name == "property") {
            const char* n = attr(e, "name");
            const char* v = attr(e, "value");
            if (!n) return;
            // A value may stand between the tags instead of in the attribute, so the element's
            // text is the second choice.
            std::string value = v ? v : (e->text ? *e->text : std::string());
            // The receiver is the last record of the kind that parentElement names. emplace keeps
            // an entry that is already there, so a custom property called "x" does not replace an
            // object's own x.
            switch (info.parentElement) {
                case TMXPropertyMap:
                    info.properties_.emplace(n, value);
                    break;
                case TMXPropertyLayer:
                    if (!info.layers_.empty()) info.layers_.back()->properties_.emplace(n, value);
                    break;
                case TMXPropertyObjectGroup:
                    if (!info.objectGroups_.empty()) info.objectGroups_.back()->properties_.emplace(n, value);
                    break;
                case TMXPropertyObject:
                    if (!info.objectGroups_.empty() && !info.objectGroups_.back()->objects_.empty())
                        info.objectGroups_.back()->objects_.back().emplace(n, value);
                    break;
                default:
                    CCLOG(
                        "TMX tile map: Parent element is unsupported. Cannot add property named '%@' with "
                        "value '%@'",
                        n, value);
            }
        }
    }

    // Tiled's CSV layer format: the gids, comma-separated, row by row.
    void readCsv(const host::XmlElement* e) {
        auto& layer = *info.layers_.back();
        const std::string text = e->text ? *e->text : std::string();
        size_t count = 0, i = 0;
        bool bad = false;
        while (i < text.size() && !bad) {
            while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
            if (i == text.size()) break;
            uint64_t v = 0;
            size_t digits = 0;
            // Stops as soon as v passes 32 bits, so a long run of digits cannot overflow the
            // 64-bit value; the check below then refuses it.
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) &&
                   v <= 0xFFFFFFFFull) {
                v = v * 10 + static_cast<uint64_t>(text[i++] - '0');
                ++digits;
            }
            while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
            if (!digits || v > 0xFFFFFFFFull || (i < text.size() && text[i] != ',')) {
                bad = true;
                break;
            }
            if (i < text.size()) ++i;  // the comma
            // Writing stops at the end of the grid but counting goes on, so that surplus values
            // show up as a wrong count. A comma after the last value adds nothing to the count.
            if (count < layer.tiles_.size()) layer.tiles_[count] = static_cast<uint32_t>(v);
            ++count;
        }
        if (bad || count != layer.tiles_.size()) {
            // Empties the cells filled so far, so a faulty layer comes out blank and not partly
            // drawn. The rest of the map is still read.
            std::fill(layer.tiles_.begin(), layer.tiles_.end(), 0u);
            error("layer \"" + layer.name_ + "\": the CSV data is not " +
                      std::to_string(layer.tiles_.size()) + " comma-separated gids",
                  false);
        }
    }

    // The oldest layer format: one <tile gid="..."/> per cell.
    void readTileElements(const host::XmlElement* e) {
        auto& layer = *info.layers_.back();
        size_t k = 0;
        for (const host::XmlElement& c : e->children) {
            if (c.name != "tile") continue;
            unsigned long long gid = 0;
            if (const char* g = c.attribute("gid")) {
                // Unsigned: flip bits make gids above 2^31.
                char* end = nullptr;
                errno = 0;
                gid = std::strtoull(g, &end, 10);
                // The whole attribute must be one number. The minus sign needs its own test
                // because strtoull accepts it and wraps the value round.
                if (end == g || *end || errno == ERANGE || gid > 0xFFFFFFFFull || *g == '-') {
                    std::fill(layer.tiles_.begin(), layer.tiles_.end(), 0u);
                    return error("layer \"" + layer.name_ + "\": a tile has a bad gid", false);
                }
            }
            // The number of <tile> elements need not match: missing ones leave empty cells,
            // surplus ones are ignored, and a <tile> without a gid is an empty cell.
            if (k < layer.tiles_.size()) layer.tiles_[k] = static_cast<uint32_t>(gid);
            ++k;
        }
    }

    // Chooses the reader by encoding. Base64 is just decoded here, and endElement does the
    // unpacking; an encoding it does not know leaves the layer's cells at zero. start has already
    // made sure that there is a layer.
    void handleData(const host::XmlElement* e) {
        const char* enc = attr(e, "encoding");
        if (!enc) return readTileElements(e);
        if (std::string(enc) == "csv") return readCsv(e);
        if (!info.storingCharacters || std::string(enc) != "base64") return;
        const char* text = e->text ? e->text->c_str() : nullptr;
        // The buffer is sized from the map: width × height × 4 + 1024 bytes.
        std::vector<uint8_t> buf(static_cast<size_t>(mapW * mapH * 4 + 1024), 0);
        size_t n = 0;
        if (!DecodeBase64(text ? text : "", buf, n)) {
            info.storingCharacters = false;
            error("layer \"" + info.layers_.back()->name_ + "\": bad base64 data or data larger than the map",
                  false);
            return;
        }
        info.currentString.assign(buf.begin(), buf.end());
        // currentString holds the whole zero-filled buffer, so the true length has to be passed on
        // separately.
        decoded = n;
    }

    void endElement(const std::string& name) {
        if (name == "data") {
            if (!(info.layerAttribs & TMXLayerAttribBase64) || info.layers_.empty()) {
                info.currentString.clear();
                return;
            }
            // The base64 bit in layerAttribs stays set from earlier layers, so it cannot tell
            // whether this element was decoded. storingCharacters can: it is false for a CSV layer
            // after a base64 one and after failed decoding.
            bool collecting = info.storingCharacters;
            info.storingCharacters = false;
            if (!collecting) return;
            auto& layer = *info.layers_.back();
            // Sized to the layer's own grid, four bytes per cell, which may differ from the map
            // size used for the base64 buffer.
            std::vector<uint8_t> out(layer.tiles_.size() * 4);
            size_t got = 0;
            const std::string& method = layer.compression_;
            if (out.empty()) {
                // A layer of no tiles: nothing to fill.
            } else if (method.empty()) {
                // Uncompressed: the decoded bytes are the grid itself.
                got = std::min(decoded, out.size());
                std::copy_n(info.currentString.begin(), got, out.begin());
                if (decoded != out.size())
                    error("layer \"" + layer.name_ + "\": the data holds " + std::to_string(decoded) +
                              " bytes, the layer needs " + std::to_string(out.size()),
                          false);
            } else if (method == "gzip" || method == "zlib") {
                // Only the bytes the base64 held: a stream cut short must not be
                // completed by the zeros after them.
                got = method == "gzip"
                          ? ZipUtils::InflateMemory(info.currentString.data(), decoded, out)
                          : host::unzlib(info.currentString.data(), decoded, out);
                // With got at 0 the copy loop at the end does nothing, so the layer keeps its
                // empty cells.
                if (got == 0) {
                    CCLOG("failed to decompress embedded data object in TMX file.");
                    error("layer \"" + layer.name_ + "\": the " + method +
                              " data is corrupt, truncated or larger than the layer",
                          false);
                }
            } else if (method == "zstd") {
                got = host::unzstd(info.currentString.data(), decoded, out);
                // Asked before looking at got, so that a build without Zstandard gets its own
                // message and not the one about corrupt data.
                if (!host::zstdAvailable())
                    error("layer \"" + layer.name_ +
                              "\": this build reads no Zstandard layers (in Tiled: Map → Map Properties → "
                              "Tile Layer Format → Base64 (gzip compressed))",
                          false);
                else if (got == 0)
                    error("layer \"" + layer.name_ + "\": the zstd data is corrupt, truncated or larger than the layer",
                          false);
            } else {
                error("layer \"" + layer.name_ + "\": the compression \"" + method +
                          "\" is not one the game reads (in Tiled: Map → Map Properties → Tile Layer Format → "
                          "Base64 (gzip compressed))",
                      false);
            }
            // Each gid is four bytes, lowest first: 5, 1, 0, 0 gives 5 + 256 = 261. The condition
            // admits whole gids only, so 10 bytes fill two cells and the last two bytes are
            // ignored.
            for (size_t i = 0; i < layer.tiles_.size() && i * 4 + 3 < got; ++i)
                layer.tiles_[i] = uint32_t(out[i * 4]) | uint32_t(out[i * 4 + 1]) << 8 |
                                  uint32_t(out[i * 4 + 2]) << 16 | uint32_t(out[i * 4 + 3]) << 24;
            info.currentString.clear();
        } else if (name == "map" || name == "layer" || name == "objectgroup" || name == "object") {
            // Goes back to none and not to the enclosing element, so properties have to precede
            // child elements: a map property after a layer is logged and dropped.
            info.parentElement = TMXPropertyNone;
        }
    }
};

}  // namespace

// Records the reason even when quiet, which silences just the log. Clearing on a whole-map failure
// keeps callers from using a half-read map; initWithMapInfo then builds a node with no layers.
void CCTMXMapInfo::fail(const std::string& reason, bool wholeMap) {
    errors_.push_back(reason);
    if (!quiet) NS::NSLog("map \"" + filename_ + "\": " + reason);
    if (wholeMap) {
        layers_.clear();
        tilesets_.clear();
        objectGroups_.clear();
        properties_.clear();
        mapSize_ = CGSizeZero;
        tileSize_ = CGSizeZero;
    }
}

void Reader::error(const std::string& why, bool wholeMap) {
    // Stops the walk, so no later element can refill the lists that fail clears.
    if (wholeMap) stop = true;
    info.fail(why, wholeMap);
}

// Returns an object even when reading fails; errors_ holds the reasons.
Ref<CCTMXMapInfo> CCTMXMapInfo::formatWithTMXFile(const std::string& tmxFile) {
    auto m = makeRef<CCTMXMapInfo>();
    m->initWithTMXFile(tmxFile);
    return m;
}

Ref<CCTMXMapInfo> CCTMXMapInfo::formatWithXML(const std::string& name, const std::string& xml, bool quiet) {
    auto m = makeRef<CCTMXMapInfo>();
    // The name and quiet have to be set before parsing, because fail uses both.
    m->filename_ = name;
    m->quiet = quiet;
    m->ParseContent(xml);
    return m;
}

CCTMXMapInfo* CCTMXMapInfo::initWithTMXFile(const std::string& tmxFile) {
    NSObject::init();
    filename_ = tmxFile;
    storingCharacters = false;
    layerAttribs = TMXLayerAttribNone;
    // The parser state is reset before reading, so the first elements do not act on leftovers.
    parentElement = TMXPropertyNone;
    ParseXmlFile(tmxFile);
    return this;
}

// The result says whether the map's text was found. Problems inside the text are reported through
// errors_.
bool CCTMXMapInfo::ParseXmlFile(const std::string& xmlFilename) {
    auto text = host::current().assets->loadMap(xmlFilename);
    if (!text) {
        errors_.push_back("missing");
        NS::NSLog("map \"" + xmlFilename + "\": missing");
        return false;
    }
    ParseContent(*text);
    return true;
}

bool CCTMXMapInfo::ParseContent(const std::string& text) {
    // Skips white space and the bytes of a UTF-8 byte order mark to reach the first real
    // character. A brace or bracket there means JSON, which gets advice of its own instead of a
    // puzzling XML error.
    size_t first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (first != std::string::npos && (text[first] == '{' || text[first] == '[')) {
        fail("this is a JSON map (Tiled's .tmj or .json), and the game reads TMX maps "
             "(in Tiled: File → Save As…, and choose \"Tiled map files (*.tmx)\")",
             true);
        return false;
    }
    host::XmlDocument doc = host::parseXml(text);
    if (!doc.parsed) {
        fail("malformed XML: " + doc.error, true);
        return false;
    }
    if (!doc.root || doc.root->name != "map") {
        fail("the root element is not <map>", true);
        return false;
    }
    Reader r{*this, 0, 0, 0, false, {}, 0, 0};
    r.element(&*doc.root);
    // True as long as the map as a whole was usable; a blanked layer does not make it false, so
    // errors_ has to be checked for those.
    return !r.stop;
}

}  // namespace Scene2D
