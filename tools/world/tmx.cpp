/*
 * Turns a map whose layers already hold tile ids into the text of a TMX document. tilesetsOf comes
 * first and gives each tileset in use its own run of global ids. tmxText takes those refs, writes
 * the map header, properties and tilesets, then rebases each layer's ids to global ones and passes
 * their bytes through gzip and base64. The refs hold pointers into the caller's tileset map, so
 * that map must outlive them.
 */
#include "tmx.h"

#include <zlib.h>

#include <sstream>
#include <stdexcept>

namespace world {
namespace {

// Works in one pass over the input, so the ampersand of an entity just written is not escaped
// again.
std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// An empty list writes nothing at all, not an empty element.
void writeProperties(std::ostringstream& out, const std::vector<std::pair<std::string, std::string>>& props,
                     const char* indent) {
    if (props.empty()) return;
    out << indent << "<properties>\n";
    for (const auto& [k, v] : props)
        out << indent << " <property name=\"" << xmlEscape(k) << "\" value=\"" << xmlEscape(v) << "\"/>\n";
    out << indent << "</properties>\n";
}

}  // namespace

std::string base64(const std::vector<uint8_t>& bytes) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups of three bytes: 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Bytes past the end stay zero in v and their characters become '='. The single byte 0x4D
        // gives v = 0x4D0000, indices 19 and 16, and so "TQ==".
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= bytes[i + 2];
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? abc[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? abc[v & 63] : '=';
    }
    return out;
}

std::vector<uint8_t> gzip(const std::vector<uint8_t>& bytes) {
    z_stream z{};
    // windowBits 15 + 16 asks zlib for a gzip (RFC 1952) wrapper instead of zlib's own.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // deflateBound covers the worst case for this stream, which lets the single Z_FINISH call
    // below complete without a loop to grow the buffer.
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(bytes.size())) + 32);
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    // Freed before rc is checked, so the throw below doesn't leak zlib's state.
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

std::vector<TilesetRef> tilesetsOf(const MapSource& map, const std::map<std::string, Tileset>& all) {
    std::vector<TilesetRef> refs;
    // Global id 0 means an empty cell, so the first tileset starts at 1.
    uint32_t next = 1;
    for (const auto& layer : map.layers) {
        if (layer.tileset.empty()) continue;
        bool known = false;
        for (const auto& r : refs) known = known || r.tileset->name == layer.tileset;
        if (known) continue;
        // Throws std::out_of_range if the layer names a tileset that isn't loaded.
        const Tileset& ts = all.at(layer.tileset);
        refs.push_back({&ts, next});
        // Reserves an id for every cell of the sheet, used or not: after a first tileset of 8
        // columns and 4 rows, the next starts at 33.
        next += static_cast<uint32_t>(ts.tileCount());
    }
    return refs;
}

std::string tmxText(const MapSource& map, const std::vector<TilesetRef>& refs) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out << "<map version=\"1.0\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" << map.width
        << "\" height=\"" << map.height << "\" tilewidth=\"" << map.tileW << "\" tileheight=\"" << map.tileH
        << "\" nextobjectid=\"1\">\n";
    writeProperties(out, map.properties, " ");
    for (const auto& r : refs) {
        const Tileset& ts = *r.tileset;
        out << " <tileset firstgid=\"" << r.firstGid << "\" name=\"" << xmlEscape(ts.name)
            << "\" tilewidth=\"" << ts.tileW << "\" tileheight=\"" << ts.tileH << "\" spacing=\""
            << ts.spacing << "\" margin=\"" << ts.margin << "\" tilecount=\"" << ts.tileCount()
            << "\" columns=\"" << ts.columns << "\">\n";
        out << "  <image source=\"" << xmlEscape(ts.name) << ".png\" width=\"" << ts.imageWidth()
            << "\" height=\"" << ts.imageHeight() << "\"/>\n";
        out << " </tileset>\n";
    }
    for (const auto& layer : map.layers) {
        uint32_t first = 0;
        for (const auto& r : refs)
            if (r.tileset->name == layer.tileset) first = r.firstGid;
        std::vector<uint8_t> raw;
        raw.reserve(layer.tiles.size() * 4);
        for (uint32_t t : layer.tiles) {
            // Layer ids are stored plus one, hence the minus one: t = 5 with first = 33 gives gid
            // 37, while 0 stays 0.
            uint32_t gid = t == 0 ? 0 : t - 1 + first;
            // Shifting fixes the order as low byte first on any host: gid 300 becomes 2C 01 00 00.
            for (int i = 0; i < 4; ++i) raw.push_back(static_cast<uint8_t>(gid >> (8 * i)));
        }
        out << " <layer name=\"" << xmlEscape(layer.name) << "\" width=\"" << map.width << "\" height=\""
            << map.height << "\">\n";
        // No whitespace inside <data>: the game decodes the element's text as it stands.
        out << "  <data encoding=\"base64\" compression=\"gzip\">" << base64(gzip(raw)) << "</data>\n";
        out << " </layer>\n";
    }
    out << "</map>\n";
    return out.str();
}

}  // namespace world
