// The icon baker: sprites cut from the atlas, trimmed and scaled by whole
// factors; and the desktop icons the build baked with it.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "icons/icon.h"

namespace {

// A request is a size, a colon and a rectangle name, optionally followed by a plus sign and
// x,y,w,h. The "#0" belongs to the name.
TEST(IconRequest, ParsesSizesRectanglesAndPartsAndRejectsTheRest) {
    const icons::IconRequest whole = icons::parseIconRequest("48:texPonytail#0");
    EXPECT_EQ(whole.size, 48);
    EXPECT_EQ(whole.rect, "texPonytail#0");
    EXPECT_FALSE(whole.part);
    const icons::IconRequest part = icons::parseIconRequest("16:texPonytail#0+6,2,16,14");
    // This must stop the test, because the part is dereferenced next.
    ASSERT_TRUE(part.part);
    EXPECT_EQ(part.part->x, 6);
    EXPECT_EQ(part.part->h, 14);
    for (const char* bad : {"", "48", ":rect", "48:", "0:rect", "x:rect", "16:rect+1,2,3",
                            "16:rect+1,2,3,4,5", "16:rect+1,2,0,4", "16:rect+-1,2,3,4", "16:rect+a,b,c,d"})
        EXPECT_THROW(icons::parseIconRequest(bad), std::invalid_argument) << bad;
}

// A 3 x 2 figure (one pixel of each colour) inside a clear 8 x 8 cell at (8, 0).
art::Image fixtureAtlas() {
    art::Image a(16, 8);
    const art::Rgba c[6] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                            {9, 9, 9, 255},   {7, 7, 7, 128},   {200, 200, 0, 255}};
    // The figure fills columns 10 to 12 and rows 3 to 4. One pixel has alpha 128, so trimming must
    // keep half-clear pixels too.
    for (int i = 0; i < 6; ++i) a.at(10 + i % 3, 3 + i / 3) = c[i];
    a.at(0, 0) = {1, 1, 1, 255};  // outside the cell: must not count
    return a;
}

TEST(IconBake, TrimsScalesByWholeFactorsAndCentres) {
    const art::Image atlas = fixtureAtlas();
    const icons::Rect cell{8, 0, 8, 8};
    struct Case {
        // The whole scale factor and the figure's top left corner. Size 8 gives k = min(2, 4) = 2,
        // a 6 x 4 picture at (1, 2); size 16 gives k = 5, 15 x 10 at (0, 3), with odd margins
        // rounded down.
        int size, k, ox, oy;
    };
    // 3 x 2 figure: k = min(size / 3, size / 2), centred.
    for (const Case& c : {Case{3, 1, 0, 0}, Case{8, 2, 1, 2}, Case{16, 5, 0, 3}}) {
        icons::IconRequest request = icons::parseIconRequest(std::to_string(c.size) + ":cell");
        const art::Image icon = icons::bake(atlas, cell, request);
        ASSERT_EQ(icon.w, c.size);
        ASSERT_EQ(icon.h, c.size);
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x) {
                const int fx = x - c.ox, fy = y - c.oy;
                // The sign tests come first because integer division rounds towards zero: -1 / 2
                // would pick column 0.
                const bool in = fx >= 0 && fy >= 0 && fx < 3 * c.k && fy < 2 * c.k;
                const art::Rgba want = in ? atlas.at(10 + fx / c.k, 3 + fy / c.k) : art::Rgba{};
                ASSERT_EQ(icon.at(x, y), want) << "size " << c.size << " at " << x << "," << y;
            }
    }
    // A part narrows the cell before trimming: the figure's right column alone.
    const art::Image column = icons::bake(atlas, cell, icons::parseIconRequest("4:cell+4,0,4,8"));
    // The part leaves a 1 x 2 figure, so k = min(4, 2) = 2 and it fills columns 1 and 2 from top
    // to bottom.
    EXPECT_EQ(column.at(1, 0), atlas.at(12, 3));
    EXPECT_EQ(column.at(1, 3), atlas.at(12, 4));
    EXPECT_EQ(column.at(0, 0), art::Rgba{});
}

TEST(IconBake, ReportsWhatCannotBeMade) {
    const art::Image atlas = fixtureAtlas();
    const icons::Rect cell{8, 0, 8, 8};
    // In turn: 2 / 3 gives a factor of 0, the corner holds no visible pixel, and 4 + 5 runs past
    // the cell's width of 8.
    for (const char* request : {"2:cell", "8:cell+0,0,2,2", "8:cell+4,4,5,2"})
        EXPECT_THROW(icons::bake(atlas, cell, icons::parseIconRequest(request)), std::runtime_error)
            << request;
    // This cell ends at column 20 of an atlas 16 wide.
    EXPECT_THROW(icons::bake(atlas, {12, 0, 8, 8}, icons::parseIconRequest("8:cell")), std::runtime_error);
}

TEST(DesktopIcons, EverySizeIsBakedSquareAndFilled) {
    std::istringstream sizes(JOVARIN_ICON_SIZES);
    std::string s;
    int count = 0;
    while (std::getline(sizes, s, ',')) {
        const int size = std::stoi(s);
        const art::Image icon =
            art::readPng(std::string(JOVARIN_ICON_DIR) + "/" + s + "x" + s + "/apps/jovarin.png");
        ASSERT_EQ(icon.w, size);
        ASSERT_EQ(icon.h, size);
        int opaque = 0;
        for (const auto& p : icon.px) opaque += p.a != 0;
        // Any pixel that is not fully clear counts; a size of 48 needs more than 288 of them.
        EXPECT_GT(opaque, size * size / 8) << "icon " << size << " is almost empty";
        ++count;
    }
    // Without this an empty size list would pass, as the loop would check nothing.
    EXPECT_GE(count, 5);
}

}  // namespace
