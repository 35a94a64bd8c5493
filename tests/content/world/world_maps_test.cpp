// Checks the baked maps the way the game reads them: TMX subset, base64 + gzip
// layers, gids against the tileset sheets, and that each map covers the part of
// the screen it is placed on (maps are drawn at scale 2).
#include <gtest/gtest.h>
#include <png.h>
#include <tinyxml2.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kAssets = JOVARIN_ASSET_DIR;
// The tallest logical screen the arenas are made for, and the narrowest.
constexpr int kScreenW = 360, kScreenH = 740;

struct Rgba {
    uint8_t r, g, b, a;
};

struct Picture {
    int w = 0, h = 0;
    std::vector<Rgba> px;
    Rgba at(int x, int y) const { return px[size_t(y) * w + x]; }
};

std::optional<Picture> readPng(const std::string& path) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return std::nullopt;
    img.format = PNG_FORMAT_RGBA;
    Picture p;
    p.w = int(img.width), p.h = int(img.height);
    p.px.resize(size_t(p.w) * p.h);
    if (!png_image_finish_read(&img, nullptr, p.px.data(), 0, nullptr)) {
        png_image_free(&img);
        return std::nullopt;
    }
    return p;
}

std::vector<uint8_t> unbase64(const std::string& text) {
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        int v = val(c);
        if (v < 0) continue;
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t(acc >> bits));
        }
    }
    return out;
}

std::optional<std::vector<uint8_t>> gunzip(const std::vector<uint8_t>& in) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) return std::nullopt;  // gzip wrapper only
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    std::vector<uint8_t> out;
    uint8_t buf[1024];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = buf;
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

struct Tileset {
    std::string name, source;
    uint32_t firstGid = 0;
    int tileW = 0, tileH = 0, spacing = 0, margin = 0, imageW = 0, imageH = 0;
    Picture sheet;
    // Tiles per row and rows, as the game's rectangle lookup counts them.
    int perRow() const { return (sheet.w - 2 * margin + spacing) / (tileW + spacing); }
    int rows() const { return (sheet.h - 2 * margin + spacing) / (tileH + spacing); }
    uint32_t count() const { return uint32_t(perRow() * rows()); }
    bool has(uint32_t gid) const { return gid >= firstGid && gid < firstGid + count(); }
};

struct Layer {
    std::string name;
    int w = 0, h = 0;
    bool visible = true;
    std::string text;        // the <data> element's text as stored
    size_t packedBytes = 0;  // size of the gzip member after base64
    std::vector<uint32_t> gids;
};

struct Map {
    std::string version, orientation;
    int w = 0, h = 0, tileW = 0, tileH = 0;
    std::vector<Tileset> tilesets;
    std::vector<Layer> layers;
    int pixelW() const { return w * tileW; }
    int pixelH() const { return h * tileH; }
};

int intAttr(const tinyxml2::XMLElement* e, const char* name, int fallback = -1) {
    return e->IntAttribute(name, fallback);
}

// Reads a map as the game does; every problem is a test failure.
std::optional<Map> loadMap(const std::string& name) {
    const std::string path = kAssets + "/" + name + ".tmx";
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
        ADD_FAILURE() << "cannot parse " << path << ": " << doc.ErrorStr();
        return std::nullopt;
    }
    const auto* root = doc.FirstChildElement("map");
    if (!root) {
        ADD_FAILURE() << path << ": no <map>";
        return std::nullopt;
    }
    Map m;
    m.version = root->Attribute("version") ? root->Attribute("version") : "";
    m.orientation = root->Attribute("orientation") ? root->Attribute("orientation") : "";
    m.w = intAttr(root, "width"), m.h = intAttr(root, "height");
    m.tileW = intAttr(root, "tilewidth"), m.tileH = intAttr(root, "tileheight");
    for (auto* t = root->FirstChildElement("tileset"); t; t = t->NextSiblingElement("tileset")) {
        Tileset ts;
        ts.name = t->Attribute("name") ? t->Attribute("name") : "";
        ts.firstGid = t->UnsignedAttribute("firstgid", 0);
        ts.tileW = intAttr(t, "tilewidth"), ts.tileH = intAttr(t, "tileheight");
        ts.spacing = intAttr(t, "spacing", 0), ts.margin = intAttr(t, "margin", 0);
        const auto* img = t->FirstChildElement("image");
        if (!img || !img->Attribute("source")) {
            ADD_FAILURE() << path << ": tileset " << ts.name << " has no image";
            return std::nullopt;
        }
        ts.source = img->Attribute("source");
        ts.imageW = intAttr(img, "width"), ts.imageH = intAttr(img, "height");
        auto sheet = readPng(kAssets + "/" + ts.source);
        if (!sheet) {
            ADD_FAILURE() << path << ": cannot read tileset image " << ts.source;
            return std::nullopt;
        }
        ts.sheet = std::move(*sheet);
        m.tilesets.push_back(std::move(ts));
    }
    for (auto* l = root->FirstChildElement("layer"); l; l = l->NextSiblingElement("layer")) {
        Layer layer;
        layer.name = l->Attribute("name") ? l->Attribute("name") : "";
        layer.w = intAttr(l, "width"), layer.h = intAttr(l, "height");
        layer.visible = !(l->Attribute("visible") && std::string(l->Attribute("visible")) == "0");
        const auto* data = l->FirstChildElement("data");
        if (!data || !data->Attribute("encoding", "base64") || !data->Attribute("compression", "gzip")) {
            ADD_FAILURE() << path << ": layer " << layer.name << " is not base64 + gzip";
            return std::nullopt;
        }
        layer.text = data->GetText() ? data->GetText() : "";
        const auto packed = unbase64(layer.text);
        layer.packedBytes = packed.size();
        auto raw = gunzip(packed);
        if (!raw) {
            ADD_FAILURE() << path << ": layer " << layer.name << " does not gunzip";
            return std::nullopt;
        }
        if (raw->size() != size_t(layer.w) * layer.h * 4) {
            ADD_FAILURE() << path << ": layer " << layer.name << " holds " << raw->size() << " bytes for "
                          << layer.w << " x " << layer.h << " tiles";
            return std::nullopt;
        }
        for (size_t i = 0; i < raw->size(); i += 4)
            layer.gids.push_back(uint32_t((*raw)[i]) | uint32_t((*raw)[i + 1]) << 8 |
                                 uint32_t((*raw)[i + 2]) << 16 | uint32_t((*raw)[i + 3]) << 24);
        m.layers.push_back(std::move(layer));
    }
    return m;
}

// The map's picture in map pixels, composed as the game draws it: visible layers
// in order, each from the one tileset its tiles come from.
Picture compose(const Map& m) {
    Picture out;
    out.w = m.pixelW(), out.h = m.pixelH();
    out.px.assign(size_t(out.w) * out.h, Rgba{0, 0, 0, 0});
    for (const auto& layer : m.layers) {
        if (!layer.visible) continue;
        for (int ty = 0; ty < layer.h; ++ty)
            for (int tx = 0; tx < layer.w; ++tx) {
                uint32_t gid = layer.gids[size_t(ty) * layer.w + tx];
                if (gid == 0) continue;
                const Tileset* ts = nullptr;
                for (const auto& t : m.tilesets)
                    if (t.has(gid)) ts = &t;
                if (!ts) continue;
                int i = int(gid - ts->firstGid), n = ts->perRow();
                int row = n ? i / n : 0, col = i - row * n;
                int sx = (ts->tileW + ts->spacing) * col + ts->margin,
                    sy = (ts->tileH + ts->spacing) * row + ts->margin;
                for (int y = 0; y < ts->tileH; ++y)
                    for (int x = 0; x < ts->tileW; ++x) {
                        Rgba s = ts->sheet.at(sx + x, sy + y);
                        Rgba& d = out.px[size_t(ty * m.tileH + y) * out.w + tx * m.tileW + x];
                        float a = s.a / 255.f, da = d.a / 255.f * (1 - a), oa = a + da;
                        if (oa <= 0) continue;
                        auto mix = [&](uint8_t sc, uint8_t dc) {
                            return uint8_t((sc * a + dc * da) / oa + 0.5f);
                        };
                        d = {mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), uint8_t(oa * 255 + 0.5f)};
                    }
            }
    }
    return out;
}

const std::vector<std::string> kArenas = {"scene0", "scene1", "scene2", "scene3",
                                          "scene4", "scene5", "scene6"};
const std::vector<std::string> kSkies = {"sky1", "sky2", "sky3"};

std::vector<std::string> allMaps() {
    std::vector<std::string> all = kArenas;
    all.insert(all.end(), kSkies.begin(), kSkies.end());
    for (const char* n : {"scene_hint", "silhouette", "pause", "pauseQueryAgain", "window"}) all.push_back(n);
    return all;
}

TEST(WorldMaps, EveryMapIsInTheSubsetTheGameReads) {
    for (const auto& name : allMaps()) {
        SCOPED_TRACE(name);
        auto m = loadMap(name);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->version, "1.0");
        EXPECT_EQ(m->orientation, "orthogonal");
        ASSERT_FALSE(m->tilesets.empty());
        ASSERT_FALSE(m->layers.empty());
        uint32_t nextFree = 1;
        for (const auto& ts : m->tilesets) {
            SCOPED_TRACE(ts.name);
            EXPECT_EQ(ts.source.find_first_of("/\\"), std::string::npos) << "image names carry no directory";
            EXPECT_EQ(ts.sheet.w, ts.imageW);
            EXPECT_EQ(ts.sheet.h, ts.imageH);
            EXPECT_EQ(ts.tileW, m->tileW);
            EXPECT_EQ(ts.tileH, m->tileH);
            EXPECT_GE(ts.firstGid, nextFree) << "tilesets overlap";
            nextFree = ts.firstGid + ts.count();
        }
        for (const auto& layer : m->layers) {
            SCOPED_TRACE(layer.name);
            EXPECT_EQ(layer.w, m->w);
            EXPECT_EQ(layer.h, m->h);
            // The game decodes the text as it stands into a buffer of the map's
            // width x height x 4 + 1024 bytes.
            EXPECT_EQ(layer.text.find_first_not_of(
                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                      std::string::npos);
            EXPECT_LE(layer.packedBytes, size_t(m->w) * m->h * 4 + 1024);
            const Tileset* owner = nullptr;
            size_t used = 0;
            for (uint32_t gid : layer.gids) {
                if (gid == 0) continue;
                ++used;
                const Tileset* ts = nullptr;
                for (const auto& t : m->tilesets)
                    if (t.has(gid)) ts = &t;
                ASSERT_NE(ts, nullptr) << "gid " << gid << " is in no tileset";
                if (!owner) owner = ts;
                // The game draws a whole layer from the tileset of its first tile.
                ASSERT_EQ(ts, owner) << "layer mixes tilesets " << owner->name << " and " << ts->name;
            }
            EXPECT_GT(used, 0u) << "empty layer";
        }
    }
}

// Fraction of pixels in [x0, x0+w) x [y0, y0+h) (map pixels) that are opaque.
double opaqueShare(const Picture& p, int x0, int y0, int w, int h) {
    int n = 0, opaque = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            ++n;
            if (x >= 0 && y >= 0 && x < p.w && y < p.h && p.at(x, y).a == 255) ++opaque;
        }
    return n ? double(opaque) / n : 0;
}

double meanLuma(const Picture& p, int w, int h) {
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba c = p.at(x, y);
            sum += (0.299 * c.r + 0.587 * c.g + 0.114 * c.b) / 255;
        }
    return sum / (double(w) * h);
}

TEST(WorldMaps, ArenasFillTheScreenFromTheTopLeftAndStayDark) {
    // Placed at (0, H - 2 x height): the map's top-left is the screen's top-left.
    for (const auto& name : kArenas) {
        SCOPED_TRACE(name);
        auto m = loadMap(name);
        ASSERT_TRUE(m);
        EXPECT_GE(2 * m->pixelW(), kScreenW);
        EXPECT_GE(2 * m->pixelH(), kScreenH);
        Picture p = compose(*m);
        EXPECT_EQ(opaqueShare(p, 0, 0, kScreenW / 2, kScreenH / 2), 1.0) << "holes in the floor";
        // Figures are drawn in saturated colours over muted floors.
        EXPECT_LT(meanLuma(p, kScreenW / 2, kScreenH / 2), 0.36);
    }
}

TEST(WorldMaps, SkiesAreTallEnoughToScrollAndOpaque) {
    for (const auto& name : kSkies) {
        SCOPED_TRACE(name);
        auto m = loadMap(name);
        ASSERT_TRUE(m);
        EXPECT_GE(2 * m->pixelW(), kScreenW);
        // The sky slides its extra height in 8 s and the announcement ends 128 units
        // early; a long enough slide keeps the story on screen for 6 s or more.
        EXPECT_GE(2 * m->pixelH() - kScreenH, 4 * 128) << "too short to scroll for long";
        Picture p = compose(*m);
        EXPECT_EQ(opaqueShare(p, 0, 0, kScreenW / 2, p.h), 1.0);
    }
}

TEST(WorldMaps, HintBackgroundCoversTheScreenWhenRaised) {
    auto m = loadMap("scene_hint");
    ASSERT_TRUE(m);
    // Centred, then raised by 40 units: its bottom edge must stay below the screen.
    const int w = 2 * m->pixelW(), h = 2 * m->pixelH();
    EXPECT_GE(w, kScreenW);
    EXPECT_GE(h, kScreenH + 2 * 40);
    Picture p = compose(*m);
    // Visible part in map pixels: x from (w - W) / 4; raising the map moves the
    // screen's top edge down the map by half the raise.
    const int x0 = (w - kScreenW) / 4, y0 = (h - kScreenH) / 4 + 40 / 2;
    EXPECT_EQ(opaqueShare(p, x0, y0, kScreenW / 2, kScreenH / 2), 1.0);
    EXPECT_LT(meanLuma(p, p.w, p.h), 0.35) << "the hint texts are drawn over it";
}

TEST(WorldMaps, SilhouetteStandsOnTheBottomEdgeAcrossTheScreen) {
    auto m = loadMap("silhouette");
    ASSERT_TRUE(m);
    // Drawn at scale 2 from x = -width / 2: the screen shows map x from width / 4.
    const int visibleFrom = m->pixelW() / 4;
    EXPECT_GE(m->pixelW() - visibleFrom, kScreenW / 2);
    Picture p = compose(*m);
    EXPECT_EQ(opaqueShare(p, visibleFrom, p.h - 1, kScreenW / 2, 1), 1.0) << "the town meets the ground";
    EXPECT_LT(opaqueShare(p, visibleFrom, 0, kScreenW / 2, 1), 0.5) << "the sky shows above the roofs";
}

// Where the overlays put their texts and pictures, as rectangles centred at
// (x, y) units from the screen centre (y up), w x h units.
struct Spot {
    const char* what;
    int x, y, w, h;
};

TEST(WorldMaps, WindowFramesHoldTheirTextsAndPictures) {
    const int glyph = 16;  // bitmap font cells are 8 texels at scale 2
    const std::map<std::string, std::vector<Spot>> frames = {
        {"pause", {{"RESUME GAME", 0, 24, 11 * glyph, glyph}, {"GIVE UP    ", 0, -24, 11 * glyph, glyph}}},
        {"pauseQueryAgain", {{"CANCEL ", 0, -8, 7 * glyph, glyph}, {"GIVE UP", 0, -56, 7 * glyph, glyph}}},
        {"window",
         {{"WATCH VIDEO TO", 0, 80, 14 * glyph, glyph},
          {"DO YOU WANT?", 0, 48, 12 * glyph, glyph},
          {"left picture", -64, -32, 64, 64},
          {"right picture", 64 - 8, -32, 64, 64},
          {"second heart", 64 - 8 + 16, -32, 64, 64},
          {"left caption", -64, -80, 7 * glyph, glyph},
          {"right caption", 64, -80, 7 * glyph, glyph}}},
    };
    for (const auto& [name, spots] : frames) {
        SCOPED_TRACE(name);
        auto m = loadMap(name);
        ASSERT_TRUE(m);
        Picture p = compose(*m);
        for (const auto& s : spots) {
            SCOPED_TRACE(s.what);
            // Units to map pixels: anchor at the map's centre, scale 2, y down.
            int x0 = p.w / 2 + (s.x - s.w / 2) / 2, y0 = p.h / 2 - (s.y + s.h / 2) / 2;
            int inside = 0, total = 0;
            for (int y = y0; y < y0 + s.h / 2; ++y)
                for (int x = x0; x < x0 + s.w / 2; ++x) {
                    ++total;
                    if (x >= 0 && y >= 0 && x < p.w && y < p.h && p.at(x, y).a >= 128) ++inside;
                }
            EXPECT_EQ(inside, total) << "not on the panel";
        }
    }
}

}  // namespace
