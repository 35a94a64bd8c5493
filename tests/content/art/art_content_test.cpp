// Checks the baked atlas against the positions the game addresses and against
// the art rules every picture must keep (filled cells, outlines, glow colours,
// one palette).
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Pixels lie row by row from the top left, four bytes each. A default Image, with w = 0 and no
// pixels, stands for a picture that could not be read.
struct Image {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;  // RGBA
    // Does no bounds check, so callers must keep x and y inside the picture. In a 1024 wide image,
    // at(2, 1) points at byte (1024 + 2) * 4 = 4104.
    const std::uint8_t* at(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
};

// Uses libpng's simplified reader. Failure at either stage returns an empty Image instead of
// throwing, so a caller notices it by the size being 0.
Image load(const std::string& path) {
    png_image pi;
    // libpng wants this struct zeroed, with its version set, before the first read call.
    std::memset(&pi, 0, sizeof pi);
    pi.version = PNG_IMAGE_VERSION;
    Image img;
    if (!png_image_begin_read_from_file(&pi, path.c_str())) return img;
    // The header has been read by now. Setting the format here asks libpng to convert whatever the
    // file holds to RGBA, and it must come before PNG_IMAGE_SIZE, which works from this format and
    // the size.
    pi.format = PNG_FORMAT_RGBA;
    img.w = static_cast<int>(pi.width);
    img.h = static_cast<int>(pi.height);
    img.px.resize(PNG_IMAGE_SIZE(pi));
    // A row stride of 0 means tightly packed rows, which is what Image::at assumes.
    if (!png_image_finish_read(&pi, nullptr, img.px.data(), 0, nullptr)) img = Image{};
    return img;
}

// In atlas pixels, with x, y the top left corner. The right and bottom edges x + w and y + h are
// exclusive.
struct Rect {
    int x, y, w, h;
};

// Reads lines of the form "name x y w h". A missing file gives an empty map, a repeated name keeps
// its last rectangle, and numbers missing from a line stay 0.
std::map<std::string, Rect> loadRects() {
    std::map<std::string, Rect> out;
    std::ifstream in(std::string(JOVARIN_ASSET_DIR) + "/atlas_rects.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        std::string name;
        Rect r{};
        s >> name >> r.x >> r.y >> r.w >> r.h;
        out[name] = r;
    }
    return out;
}

// Loads the atlas and its rectangles once for the whole suite. The tests share them through the
// static pointers and must treat them as read-only, since a change would show in the tests that
// run after it.
class Atlas : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        atlas = new Image(load(std::string(JOVARIN_ASSET_DIR) + "/all_texture.png"));
        rects = new std::map<std::string, Rect>(loadRects());
    }
    static void TearDownTestSuite() {
        delete atlas;
        delete rects;
    }
    static Image* atlas;
    static std::map<std::string, Rect>* rects;

    // Counts pixels with an alpha above 0, so faint ones count as well. The rectangle must lie
    // inside the atlas.
    static int opaqueCount(const Rect& r) {
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) n += atlas->at(x, y)[3] > 0;
        return n;
    }
    // Compares colour and alpha byte for byte, over the size of a. Rectangle b must be at least
    // that large, or the comparison runs into its neighbours in the atlas.
    static bool same(const Rect& a, const Rect& b) {
        for (int y = 0; y < a.h; ++y)
            for (int x = 0; x < a.w; ++x)
                if (std::memcmp(atlas->at(a.x + x, a.y + y), atlas->at(b.x + x, b.y + y), 4) != 0)
                    return false;
        return true;
    }
    // Cells of a block named NAME#0, NAME#1, ... in order.
    static std::vector<Rect> cells(const std::string& name) {
        std::vector<Rect> out;
        // Counts up until a number is missing, so a gap in the numbering hides the cells after it.
        // A block stored under its plain name gives an empty vector.
        for (int i = 0;; ++i) {
            auto it = rects->find(name + "#" + std::to_string(i));
            if (it == rects->end()) return out;
            out.push_back(it->second);
        }
    }
};

Image* Atlas::atlas = nullptr;
std::map<std::string, Rect>* Atlas::rects = nullptr;

// These blocks have eight cells each. The cells are 32 pixels square except for texDeku, whose
// cells are 64, and the tests below treat that block apart where size matters.
const char* const kCharacterBlocks[] = {
    "texPonytail", "texPonytailRam", "texPonytailPink", "texPonytailRamPink",
    "texImouto",   "texTibi",        "texKuroko",       "texTibiDeku",
    "texRobo",     "texDeku",        "texRedHat",       "texShield"};

const char* const kGlowBlocks[] = {"texLightningBlue",
                                   "texLightningGreen",
                                   "texLightningPink",
                                   "texLightningCyan",
                                   "texLightningBallBlue",
                                   "texLightningBallGreen",
                                   "texLightningBallOrange",
                                   "texLightningBallPink",
                                   "texLightningBallPurple",
                                   "texLightningBallCyan",
                                   "texHit",
                                   "texFire",
                                   "texStar",
                                   "texHeartHit"};

TEST_F(Atlas, IsTheSizeTheGameExpects) {
    EXPECT_EQ(atlas->w, 1024);
    EXPECT_EQ(atlas->h, 1024);
    EXPECT_GT(rects->size(), 100u);
}

// The atlas may be redrawn freely, but these origins must stay put. A picture that moves has to
// move in this table too.
TEST_F(Atlas, GamePositionsMatch) {
    struct Want {
        const char* name;
        int x, y, w, h;  // w = 0: a block origin, size given by its cells
    };
    const Want table[] = {
        {"texPonytail", 0, 0, 0, 0},
        {"texPonytailRam", 0, 64, 0, 0},
        {"texPonytailPink", 448, 480, 0, 0},
        {"texPonytailRamPink", 576, 480, 0, 0},
        {"texImouto", 0, 128, 0, 0},
        {"texTibi", 0, 192, 0, 0},
        {"texKuroko", 0, 256, 0, 0},
        {"texTibiDeku", 0, 320, 0, 0},
        {"texRobo", 0, 384, 0, 0},
        {"texDeku", 128, 0, 0, 0},
        {"texRedHat", 704, 480, 0, 0},
        {"texShield", 832, 480, 0, 0},
        {"texFruits", 128, 128, 0, 0},
        {"texHit", 0, 448, 0, 0},
        {"rectCopyright", 608, 416, 152, 16},
        {"rectOpenFeint", 0, 496, 16, 16},
        {"rectReturn", 16, 496, 16, 16},
        {"rectPause", 32, 496, 19, 16},
        {"rectLeaderBoard", 32, 512, 19, 16},
        {"rectAchievement", 32, 528, 16, 16},
        {"rectAchievementBase", 0, 800, 160, 11},
        {"rectAchievementCup", 32, 544, 11, 10},
        {"rectScroll", 0, 512, 32, 32},
        {"rectControlBase", 64, 512, 40, 40},
        {"rectControlPoint", 112, 512, 16, 16},
        {"texFont", 288, 128, 0, 0},
        {"texBabbleScore", 256, 128, 0, 0},
        {"rectHeart", 288, 192, 16, 16},
        {"rectHeartMini", 304, 192, 16, 16},
        {"rectHeartBlue", 288, 208, 16, 16},
        {"rectHeartBlueMini", 304, 208, 16, 16},
        {"rectEnergy", 288, 182, 8, 10},
        {"texComboNew", 256, 224, 0, 0},
        {"texCombo", 320, 192, 0, 0},
        {"rectTitle", 320, 256, 160, 64},
        {"rectTitleRam", 320, 320, 160, 64},
        {"rectTextBacking", 1008, 0, 8, 8},
        {"rectTitleShadow", 320, 384, 160, 64},
        {"texRomCheck", 320, 448, 0, 0},
        {"texSilhouette", 0, 608, 0, 0},
        {"texDaytime", 192, 608, 0, 0},
        {"texSunset", 192, 736, 0, 0},
        {"texNight", 0, 864, 0, 0},
        {"texToDaytime", 448, 544, 0, 0},
        {"texToSunset", 640, 544, 0, 0},
        {"texToNight", 832, 544, 0, 0},
        {"texLightningBallBlue", 128, 288, 0, 0},
        {"texLightningBallGreen", 128, 352, 0, 0},
        {"texLightningBallOrange", 128, 416, 0, 0},
        {"texLightningBallPink", 128, 480, 0, 0},
        {"texLightningBallPurple", 128, 544, 0, 0},
        {"texLightningBallCyan", 576, 320, 0, 0},
        {"texLightningBlue", 384, 0, 0, 0},
        {"texLightningGreen", 512, 0, 0, 0},
        {"texLightningPink", 640, 0, 0, 0},
        {"texLightningCyan", 768, 0, 0, 0},
        {"texStar", 480, 416, 0, 0},
        {"texHeartHit", 480, 320, 80, 80},
        {"texBall", 448, 448, 0, 0},
        {"rectBallGray", 448, 448, 32, 32},
        {"rectBallBlue", 480, 448, 32, 32},
        {"rectBallPink", 512, 448, 32, 32},
        {"texFire", 512, 416, 0, 0},
        {"rectHelp", 544, 448, 32, 32},
    };
    for (const Want& want : table) {
        SCOPED_TRACE(want.name);
        auto it = rects->find(want.name);
        // Blocks made of cells are listed under names such as "texFont#0", so the plain name is
        // tried first and then the first cell, whose corner is the origin of the block.
        if (it == rects->end()) it = rects->find(std::string(want.name) + "#0");
        ASSERT_NE(it, rects->end());
        EXPECT_EQ(it->second.x, want.x);
        EXPECT_EQ(it->second.y, want.y);
        // Rows with a width of 0 check the position alone; the cell sizes of many of those blocks
        // are checked in the layout test below.
        if (want.w) {
            EXPECT_EQ(it->second.w, want.w);
            EXPECT_EQ(it->second.h, want.h);
        }
    }
}

TEST_F(Atlas, BlocksHaveTheFrameLayoutTheCodeAddresses) {
    struct Layout {
        const char* name;
        int count, cw, ch, dx, dy, cols;  // cell i at origin + (dx * (i % cols), dy * (i / cols))
    };
    // For texFont, cell 41 has 41 % 8 = 1 and 41 / 8 = 5, so it must sit 8 pixels right of cell 0
    // and 40 below it. In texBabbleScore the single column steps by 9 for cells 8 high, which
    // leaves one free row between them.
    std::vector<Layout> table = {
        {"texFont", 42, 8, 8, 8, 8, 8},    {"texFruits", 18, 32, 32, 32, 32, 4},
        {"texHit", 4, 32, 32, 32, 0, 4},   {"texFire", 3, 32, 32, 32, 0, 3},
        {"texBall", 3, 32, 32, 32, 0, 3},  {"texBabbleScore", 10, 32, 8, 0, 9, 1},
        {"texCombo", 10, 5, 8, 5, 0, 10},  {"texComboNew", 10, 5, 8, 5, 0, 10},
        {"texDeku", 8, 64, 64, 64, 64, 4},
    };
    for (const char* bolt : {"texLightningBlue", "texLightningGreen", "texLightningPink", "texLightningCyan"})
        table.push_back({bolt, 4, 32, 256, 32, 0, 4});
    for (const char* ball : {"texLightningBallBlue", "texLightningBallGreen", "texLightningBallOrange",
                             "texLightningBallPink", "texLightningBallPurple", "texLightningBallCyan"})
        table.push_back({ball, 3, 64, 64, 64, 0, 3});
    for (const char* chara : kCharacterBlocks)
        if (std::string(chara) != "texDeku") table.push_back({chara, 8, 32, 32, 32, 32, 4});
    for (const Layout& l : table) {
        SCOPED_TRACE(l.name);
        const auto c = cells(l.name);
        // The count must match exactly, and the assertion also keeps the loop below from indexing
        // past the end of c.
        ASSERT_EQ(static_cast<int>(c.size()), l.count);
        for (int i = 0; i < l.count; ++i) {
            EXPECT_EQ(c[i].x, c[0].x + l.dx * (i % l.cols)) << "cell " << i;
            EXPECT_EQ(c[i].y, c[0].y + l.dy * (i / l.cols)) << "cell " << i;
            EXPECT_EQ(c[i].w, l.cw);
            EXPECT_EQ(c[i].h, l.ch);
        }
    }
    // The combo word and burst sit at fixed offsets from the digits.
    for (const char* combo : {"texCombo", "texComboNew"}) {
        // Here at() throws when a name is missing, which fails the test without a separate check.
        const Rect o = rects->at(std::string(combo) + "#0");
        const Rect word = rects->at(std::string(combo) + ".word"),
                   burst = rects->at(std::string(combo) + ".burst");
        EXPECT_EQ(word.x - o.x, 0);
        EXPECT_EQ(word.y - o.y, 8);
        EXPECT_EQ(word.w, 29);
        EXPECT_EQ(burst.y - o.y, 17);
        EXPECT_EQ(burst.w, 46);
        EXPECT_EQ(burst.h, 16);
    }
}

TEST_F(Atlas, EveryNamedRectangleHoldsAPictureAndTheBlankFontCellIsBlank) {
    for (const auto& [name, r] : *rects) {
        SCOPED_TRACE(name);
        // The bounds are asserted first because opaqueCount reads pixels through the unchecked
        // Image::at.
        ASSERT_LE(r.x + r.w, atlas->w);
        ASSERT_LE(r.y + r.h, atlas->h);
        if (name == "texFont#41")
            EXPECT_EQ(opaqueCount(r), 0);
        else
            EXPECT_GT(opaqueCount(r), std::max(2, r.w * r.h / 50));
    }
}

// Text must read over any art: every letter pixel of the bitmap font is ringed
// by opaque pixels (letter or dark ring) wherever its cell has room.
TEST_F(Atlas, BitmapFontGlyphsAreRingedInDarkInsideTheirCells) {
    // Stops before cell 41, which is the blank one and has no ring to find.
    for (int i = 0; i < 41; ++i) {
        const Rect r = rects->at("texFont#" + std::to_string(i));
        SCOPED_TRACE(i);
        int ring = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                const std::uint8_t* p = atlas->at(x, y);
                if (p[3] == 0) continue;
                // Integer luma from 0 to 255 with the usual 299, 587, 114 weights. Below 48 a
                // pixel is taken as ring, otherwise as part of the letter.
                const int luma = (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
                if (luma < 48) {
                    ++ring;
                    continue;
                }
                // Looks at the eight neighbours, diagonals included. The pixel itself is visited
                // too, which changes nothing because it is already known not to be clear.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        // Neighbours outside the cell belong to some other picture, so a letter
                        // may touch the border of its cell without a ring there.
                        if (nx < r.x || ny < r.y || nx >= r.x + r.w || ny >= r.y + r.h) continue;
                        ASSERT_GT(atlas->at(nx, ny)[3], 0)
                            << "letter pixel " << x << "," << y << " meets a clear one";
                    }
            }
        // Without this, a glyph drawn as a solid block with no dark pixels could pass the
        // neighbour check.
        EXPECT_GT(ring, 0);
    }
}

// The title's charge ball sits at the logo's middle, 4 texels below its centre:
// the letters keep to the top so the name reads whole; below them is only the
// lightning stroke (yellow and white) and the dark outline.
TEST_F(Atlas, TheLogoKeepsItsLettersAboveTheChargeBall) {
    const Rect logo = rects->at("rectTitle");
    // With the logo 64 pixels high, this scans rows 27 to 63 and leaves the letters above free to
    // use other colours.
    for (int y = logo.y + 27; y < logo.y + logo.h; ++y)
        for (int x = logo.x; x < logo.x + logo.w; ++x) {
            const std::uint8_t* p = atlas->at(x, y);
            if (p[3] == 0) continue;
            const bool dark = p[0] < 64 && p[1] < 64 && p[2] < 64;
            // Blue is left unchecked so that yellow, with little blue, and white, with full blue,
            // both pass.
            const bool warmOrWhite = p[0] >= 200 && p[1] >= 150;
            ASSERT_TRUE(dark || warmOrWhite) << "letter colour at " << x - logo.x << "," << y - logo.y;
        }
}

TEST_F(Atlas, WalkingFramesStepAndEveryKindLooksDifferent) {
    // Gathers the first cell of each 32 pixel character for the pairwise comparison at the end.
    std::vector<Rect> fronts;
    for (const char* name : kCharacterBlocks) {
        SCOPED_TRACE(name);
        const auto c = cells(name);
        ASSERT_EQ(c.size(), 8u);
        // Cells 0 to 3 are the four directions and cells 4 to 7 the same directions in the other
        // walking frame, so direction 1 compares cells 1 and 5.
        for (int dir = 0; dir < 4; ++dir) EXPECT_FALSE(same(c[dir], c[dir + 4])) << "direction " << dir;
        // Left and right face opposite ways, so they must differ too.
        EXPECT_FALSE(same(c[2], c[3]));
        // same() needs rectangles of matching size, so the 64 pixel texDeku is left out of the
        // comparison between kinds.
        if (c[0].w == 32) fronts.push_back(c[0]);
    }
    // Starting j at i + 1 compares each pair once and never a picture with itself.
    for (size_t i = 0; i < fronts.size(); ++i)
        for (size_t j = i + 1; j < fronts.size(); ++j)
            EXPECT_FALSE(same(fronts[i], fronts[j])) << i << " vs " << j;
}

TEST_F(Atlas, CharactersHaveADarkOutline) {
    // A position outside the cell counts as clear, so a pixel on the border of its cell is an edge
    // pixel and must be dark. The bounds are tested before the atlas is read, which keeps x - 1
    // and y - 1 from leaving the image.
    auto opaque = [&](int x, int y, const Rect& r) {
        return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h && atlas->at(x, y)[3] > 0;
    };
    for (const char* name : kCharacterBlocks)
        for (const Rect& r : cells(name))
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) {
                    if (!opaque(x, y, r)) continue;
                    // A pixel with four opaque direct neighbours is interior and may have any
                    // colour. Diagonal gaps do not make it an edge.
                    if (opaque(x - 1, y, r) && opaque(x + 1, y, r) && opaque(x, y - 1, r) &&
                        opaque(x, y + 1, r))
                        continue;
                    const std::uint8_t* p = atlas->at(x, y);
                    const int luma = (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
                    ASSERT_LT(luma, 48) << name << " edge pixel at " << x << "," << y;
                }
}

// Additive drawing adds the colour to what is behind it, so a dark pixel there would give next to
// no light instead of an outline.
TEST_F(Atlas, AdditiveEffectsHaveNoDarkPixels) {
    for (const char* name : kGlowBlocks) {
        SCOPED_TRACE(name);
        std::vector<Rect> c = cells(name);
        // A block stored as one rectangle has no numbered cells, so its plain name is used.
        if (c.empty()) c.push_back(rects->at(name));
        for (const Rect& r : c) {
            int bright = 0;
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) {
                    const std::uint8_t* p = atlas->at(x, y);
                    // Pixels this faint are let off, so a glow may fade out at its rim.
                    if (p[3] < 32) continue;
                    // The strongest channel decides, so a pure blue of (0, 0, 200) passes though
                    // its luma is low.
                    ASSERT_GE(std::max({p[0], p[1], p[2]}), 100) << "dark pixel at " << x << "," << y;
                    // Adds 1 for a fully opaque pixel with a channel of at least 230. Each cell
                    // needs at least one, not just the block as a whole.
                    bright += std::max({p[0], p[1], p[2]}) >= 230 && p[3] == 255;
                }
            EXPECT_GT(bright, 0) << "no bright core";
        }
    }
}

TEST(ArtAssets, EveryPixelUsesThePalette) {
    std::set<std::uint32_t> palette;
    std::ifstream in(JOVARIN_PALETTE);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        std::string ch, name, hex;
        s >> ch >> name >> hex;
        // The third word is a hash sign and six hex digits, seven characters in all; the substr
        // below skips the sign.
        ASSERT_GE(hex.size(), 7u) << line;
        palette.insert(static_cast<std::uint32_t>(std::stoul(hex.substr(1, 6), nullptr, 16)));
    }
    // The set drops repeated colours, so these limits apply to distinct ones.
    EXPECT_GE(palette.size(), 24u);
    EXPECT_LE(palette.size(), 33u);
    for (const char* file : {"all_texture.png", "raster_mini_pad.png"}) {
        const Image img = load(std::string(JOVARIN_ASSET_DIR) + "/" + file);
        // load() reports a failed read as width 0. Without this check the loops would run zero
        // times and the file would pass unseen.
        ASSERT_GT(img.w, 0) << file;
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) {
                const std::uint8_t* p = img.at(x, y);
                if (p[3] == 0) continue;
                // Packs the channels as the palette does: red 255, green 128, blue 0 becomes
                // 0xFF8000. Alpha is left out, so a palette colour may appear at any opacity.
                const std::uint32_t rgb = (p[0] << 16) | (p[1] << 8) | p[2];
                ASSERT_TRUE(palette.count(rgb)) << file << " pixel " << x << "," << y;
            }
    }
}

TEST(ArtAssets, ScanLineStripCoversBothOverlayRectangles) {
    const Image strip = load(std::string(JOVARIN_ASSET_DIR) + "/raster_mini_pad.png");
    ASSERT_GE(strip.w, 768);
    ASSERT_GE(strip.h, 8);
    // Stretched to the screen height, so each column must be one tone from top to bottom,
    // and both the phone (320) and tablet (768) widths need dark and clear columns.
    for (int width : {320, 768}) {
        // Counts columns from the left edge, 0 up to the given width, so the narrow case looks at
        // the first part of the same strip.
        int dark = 0, clear = 0;
        for (int x = 0; x < width; ++x) {
            // Rows 1 to 7 must have the alpha of row 0. After that, row 0 can speak for its column
            // in the count below.
            for (int y = 1; y < 8; ++y) ASSERT_EQ(strip.at(x, y)[3], strip.at(x, 0)[3]) << "column " << x;
            (strip.at(x, 0)[3] ? dark : clear) += 1;
        }
        // More than a quarter each: at 320 wide that means at least 81 dark and 81 clear columns,
        // at 768 wide at least 193.
        EXPECT_GT(dark, width / 4);
        EXPECT_GT(clear, width / 4);
    }
}

TEST(ArtAssets, ContactSheetIsTheAtlasAtTwiceTheSize) {
    // Checks the size alone, 2 * 1024 on each side. A sheet that fails to load has size 0 and
    // fails here as well.
    const Image sheet = load(std::string(JOVARIN_ASSET_DIR) + "/contact_sheet.png");
    EXPECT_EQ(sheet.w, 2048);
    EXPECT_EQ(sheet.h, 2048);
}

}  // namespace
