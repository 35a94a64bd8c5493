// Nothing is printed over a text, by rule rather than by eye: the bot plays
// stage 7 in-process on every screen shape the game accepts, and at each
// screen the running scene's sprites are walked in drawing order. A text
// glyph (the score, a heading, a banner's title) may not lie under a later
// sprite that is not its own text (effects that add light, the scan-line
// overlay and invisible sprites excepted), nor outside the screen; floating
// scores and combo bursts stay on screen and under the HUD's top row.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "app/Driver.h"
#include "app/Run.h"
#include "app/StartStage.h"
#include "game/FieldScene.h"
#include "game/JV.h"
#include "game/jvFont.h"
#include "game/jvScreenHelpers.h"
#include "game/jvSpriteUtil.h"
#include "host/headless/HeadlessHost.h"
#include "records/GKAchievement.h"
#include "records/jvGameCenter.h"
#include "render/CCSprite.h"
#include "render/CCSpriteSheet.h"
#include "runtime/CCDirector.h"
#include "runtime/CCScene.h"
#include "screens/TotalResultScene.h"

using namespace Scene2D;

namespace {

struct Box {
    float x0, y0, x1, y1;
    bool overlaps(const Box& o, float inset) const {
        return x0 + inset < o.x1 && o.x0 + inset < x1 && y0 + inset < o.y1 && o.y0 + inset < y1;
    }
};

struct Drawn {
    CCSprite* sprite;
    Box box;
    bool light;  // adds light (bolts, hit marks) or is the overlay: never counts as cover
};

Box worldBox(CCNode* n) {
    CGSize c = n->contentSize();
    CGPoint p[4] = {n->convertToWorldSpace(CGPoint(0, 0)), n->convertToWorldSpace(CGPoint(c.width, 0)),
                    n->convertToWorldSpace(CGPoint(0, c.height)),
                    n->convertToWorldSpace(CGPoint(c.width, c.height))};
    Box b{p[0].x, p[0].y, p[0].x, p[0].y};
    for (const CGPoint& q : p) {
        b.x0 = std::min(b.x0, q.x);
        b.y0 = std::min(b.y0, q.y);
        b.x1 = std::max(b.x1, q.x);
        b.y1 = std::max(b.y1, q.y);
    }
    return b;
}

bool additive(ccBlendFunc f) { return f == jvSpriteUtil::additive(); }

// The scene's visible sprites in the order they are drawn: children below
// zero first, then the node, then the rest (children lists are kept in z order).
void walk(CCNode* n, bool light, std::vector<Drawn>& out) {
    if (!n->visible()) return;
    if (auto* sheet = dynamic_cast<CCSpriteSheet*>(n)) light = light || additive(sheet->blendFunc());
    auto* sprite = dynamic_cast<CCSprite*>(n);
    if (sprite) light = light || additive(sprite->blendFunc()) || n->zOrder() == jvScreenHelpers::kRasterZ;
    const auto& kids = n->children();
    const int count = kids ? kids->count() : 0;
    int i = 0;
    for (; i < count && kids->objectAtIndex(i)->zOrder() < 0; ++i) walk(kids->objectAtIndex(i).get(), light, out);
    if (sprite && sprite->texture() && sprite->opacity() > 0 && n->contentSize().width > 0)
        out.push_back({sprite, worldBox(n), light});
    for (; i < count; ++i) walk(kids->objectAtIndex(i).get(), light, out);
}

std::string describe(const Drawn& d) {
    std::ostringstream s;
    CGRect r = d.sprite->textureRect();
    s << "sprite of atlas rect (" << r.origin.x << "," << r.origin.y << " " << r.size.width << "x"
      << r.size.height << ") z " << d.sprite->zOrder() << " tag " << d.sprite->tag() << " at [" << d.box.x0 << ","
      << d.box.y0 << " .. " << d.box.x1 << "," << d.box.y1 << "]";
    return s.str();
}

int glyphsChecked = 0;

// Every fault of the running scene: a glyph covered by a later sprite of
// another text or no text, or a glyph off the screen.
std::vector<std::string> faults(const std::string& where) {
    std::vector<std::string> out;
    CCScene* scene = CCDirector::sharedDirector()->runningScene().get();
    if (!scene) return out;
    std::vector<Drawn> drawn;
    walk(scene, false, drawn);
    const float W = JV::screenSize.width, H = JV::screenSize.height;
    for (jvFont* f : jvFont::liveFonts()) {
        const Ref<CCSprite>& head = f->sprite();
        if (!head || !head->isRunning() || f->text().empty()) continue;
        std::set<const CCSprite*> own;
        for (const Ref<CCSprite>& g : f->spriteArray().list()) own.insert(g.get());
        for (size_t gi = 0; gi < drawn.size(); ++gi) {
            const Drawn& g = drawn[gi];
            if (!own.count(g.sprite)) continue;
            ++glyphsChecked;
            const std::string text = "\"" + f->text() + "\" on " + where;
            if (g.box.x0 < -0.5f || g.box.x1 > W + 0.5f || g.box.y0 < -0.5f || g.box.y1 > H + 0.5f)
                out.push_back(text + ": a glyph off the screen");
            for (size_t ci = gi + 1; ci < drawn.size(); ++ci) {
                const Drawn& c = drawn[ci];
                if (c.light || own.count(c.sprite) || !c.box.overlaps(g.box, 1)) continue;
                out.push_back(text + ": a glyph under " + describe(c));
                break;
            }
        }
    }
    return out;
}

// The longest achievement title, as a complete achievement, for a banner.
Ref<GKAchievement> longestTitled() {
    std::string longest;
    for (const std::string& id : jvGameCenter::getAchievementsKeys()) {
        Ref<GKAchievement> a = jvGameCenter::getAchivementForIdentifer(id);
        if (a && a->title.size() > longest.size()) longest = a->title;
    }
    auto ac = makeRef<GKAchievement>("AC_Banner", 100);
    ac->title = longest.empty() ? std::string(18, 'W') : longest;
    return ac;
}

struct Shape {
    const char* name;
    int w, h;
};

class CoverShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(CoverShapes, NoTextIsCoveredOrCutOnTheFieldTheTallyTheRescueAndTheTotals) {
    const Shape& shape = GetParam();
    host::HeadlessHost::Options ho;
    ho.assetRoot = app::defaultAssetDir();
    ho.seed = 3;
    ho.width = shape.w;
    ho.height = shape.h;
    host::HeadlessHost h(ho);
    h.install();
    app::Options o;
    o.headless = true;
    o.autoplay = true;
    o.startStage = 7;  // the giant enemy's stage and its tally
    app::launchGame(o);
    ASSERT_TRUE(app::applyStartOptions(o));
    const float W = JV::screenSize.width, H = JV::screenSize.height;
    // Under the HUD's top row: the score, the pause button and the hearts, 32 points tall.
    const float hudBottom = H - 32 * JV::screenScale - JV::safeTop * JV::screenScale;
    SCOPED_TRACE(testing::Message() << "logical " << W << " x " << H);
    std::vector<std::string> found;
    auto note = [&](const std::vector<std::string>& f) {
        for (const std::string& line : f)
            if (found.size() < 20) found.push_back(line);
    };
    auto banner = [&] {
        CCScene* scene = CCDirector::sharedDirector()->runningScene().get();
        Ref<CCNode> layer = scene && scene->children() && scene->children()->count() > 0
                                ? scene->children()->objectAtIndex(0)
                                : nullptr;
        jvGameCenter::showAchievementDisplayWithObject(longestTitled(), layer);
        // A second one stacks under the first.
        jvGameCenter::showAchievementDisplayWithObject(longestTitled(), layer);
    };
    {
        app::Driver driver(o, h.host(), {}, nullptr);
        bool fieldChecked = false, tallyChecked = false;
        int floating = 0, rescueFrames = 0;
        for (uint64_t f = 0; f < 4000 && !(tallyChecked && rescueFrames >= 20); ++f) {
            for (const auto& t : driver.touchesFor(f)) h.queueTouch(t);
            h.runFrame();
            const std::string scene = app::shownSceneName();
            if (scene == "FieldScene" && f % 5 == 0) {
                note(faults("the field, frame " + std::to_string(f)));
                // The floating scores and combo bursts: whole on screen, under the HUD row.
                std::vector<Drawn> drawn;
                walk(CCDirector::sharedDirector()->runningScene().get(), false, drawn);
                for (const Drawn& d : drawn) {
                    if (d.sprite->tag() != FieldScene::kBabbleTag) continue;
                    ++floating;
                    if (d.box.x0 < -0.5f || d.box.x1 > W + 0.5f || d.box.y1 > hudBottom + 0.5f)
                        note({"a floating text out of place, frame " + std::to_string(f) + ": " + describe(d)});
                }
            }
            if (scene == "FieldScene" && !fieldChecked && f > 200) {
                fieldChecked = true;
                banner();
                for (int i = 0; i < 3; ++i) h.runFrame();
                note(faults("the field under two banners"));
            }
            if (scene == "RescueScene" && ++rescueFrames % 4 == 0)
                note(faults("the rescue, frame " + std::to_string(f)));
            if (scene == "StageClearScene" && !tallyChecked) {
                for (int i = 0; i < 30; ++i) h.runFrame();
                note(faults("the tally"));
                EXPECT_TRUE(jvFont::visibleTexts().size() > 3);
                banner();
                for (int i = 0; i < 3; ++i) h.runFrame();
                note(faults("the tally under two banners"));
                tallyChecked = true;
            }
        }
        EXPECT_TRUE(fieldChecked);
        EXPECT_TRUE(tallyChecked) << "the bot never reached the tally";
        EXPECT_GE(rescueFrames, 20) << "the bot never reached the rescue";
        // The totals, with the high score in the corner.
        CCDirector::sharedDirector()->replaceScene(TotalResultScene::scene());
        for (int i = 0; i < 10; ++i) h.runFrame();
        banner();
        for (int i = 0; i < 3; ++i) h.runFrame();
        note(faults("the totals under two banners"));
        EXPECT_GT(floating, 10) << "no floating scores were seen";
        EXPECT_GT(glyphsChecked, 1000);
    }
    for (const std::string& line : found) ADD_FAILURE() << line;
    h.raiseQuitting();
    app::shutdownGame();
}

// Phones from 9:16 to 9:21 (the narrowest logical widths the game lays out:
// 341, 329 and 316 points), a tall window, and the tablet.
INSTANTIATE_TEST_SUITE_P(, CoverShapes,
                         ::testing::Values(Shape{"360x640", 360, 640}, Shape{"576x1024", 576, 1024},
                                           Shape{"1170x2532", 1170, 2532}, Shape{"1071x2379", 1071, 2379},
                                           Shape{"528x1232", 528, 1232}, Shape{"720x1600", 720, 1600},
                                           Shape{"768x1024", 768, 1024}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
