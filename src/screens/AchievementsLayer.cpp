/*
 * Lays out the achievements from top to bottom in init, then tells the scrolling base class how
 * far the finished list reaches. Two layers share the work: this one holds the texts, cups and
 * labels and moves when scrolled, while noMoveLayer_ carries the exit button and stays put.
 * scene() joins both in one scene; node() alone leaves the fixed layer unattached. Touches arrive
 * here, are tested against the exit button first and otherwise go on to jvScrollLayer.
 */
#include "screens/AchievementsLayer.h"

#include <cctype>
#include <cmath>

#include "foundation/NSObject.h"
#include "game/JV.h"
#include "game/jvButtonManager.h"
#include "game/jvFormat.h"
#include "game/jvScreenHelpers.h"
#include "records/Online.h"
#include "records/jvGameCenter.h"
#include "screens/ScoreBoardScene.h"
#include "screens/ScreenKit.h"

using namespace Scene2D;

namespace {
constexpr int kLabelAlignLowerLeft = 6;
constexpr int kLabelAlignLowerRight = 8;

// Descriptions break at line feeds and at the two characters "\n".
std::vector<std::string> splitLines(const std::string& text) {
    // Starting with one empty line means an empty text still gives one line, so an achievement
    // without a description keeps its row. A break at the very end likewise leaves an empty last
    // line.
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            lines.emplace_back();
        } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            lines.emplace_back();
            ++i;
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

std::string upper(std::string s) {
    // toupper is undefined for negative values, which a plain char above 127 can be, hence the
    // cast to unsigned char first.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

Ref<CCScene> AchievementsLayer::scene() {
    Ref<AchievementsLayer> list = node();
    Ref<CCScene> scene = screenkit::sceneWith(list);
    // The fixed layer is a sibling of the list, not its child; as a child it would scroll away
    // with it.
    scene->addChild(list->noMoveLayer_, 1);
    return scene;
}

Ref<AchievementsLayer> AchievementsLayer::node() {
    Ref<AchievementsLayer> l = makeRef<AchievementsLayer>();
    l->init();
    return l;
}

// Once online, the progress the server verified from the player's runs
// replaces the local figure; the list's layout stays the local one.
void AchievementsLayer::showVerified(const std::string& id, const Ref<CCLabel>& progress) {
    // Without server data, or without an entry for this id, the local figure and colour stay.
    // Otherwise both are replaced, so a row that is complete locally turns white again when the
    // verified figure is below 100.
    if (!online::achievementsKnown()) return;
    const auto& verified = online::verifiedAchievements();
    auto it = verified.find(id);
    if (it == verified.end()) return;
    NS::SideObjects side;
    progress->setString(jvFormat("{0:0.00}%", {it->second}));
    progress->setColor(it->second >= 100 ? ccYELLOW : ccWHITE);
}

AchievementsLayer* AchievementsLayer::init() {
    jvScrollLayer::init();
    touch = nullptr;
    setIsTouchEnabled(true);
    noMoveLayer_ = CCLayer::node();
    allSheet_ = screenkit::addSheet(this);

    const float s = JV::screenScale;
    const float W = JV::screenSize.width, H = JV::screenSize.height;
    const float headingY = std::trunc(H - 32 * s - 16 * s);
    texts_.push_back(
        ScoreBoardScene::addText("ACHIEVEMENTS", std::trunc(W / 2), headingY, allSheet_.get(), 0));

    const float x0 = std::trunc(W / 2 - 140 * s);
    // y is the top of the next entry and falls as the list grows. With s = 1, a one-line
    // description sits at y - 48, its progress at y - 72 and the next entry starts at y - 104;
    // each further line adds 24.
    float y = headingY - 48 * s;
    auto label = [&](const std::string& text, CGPoint at, int alignment) {
        Ref<CCLabel> l = CCLabel::labelWithString(text.empty() ? " " : text, "Helvetica", 16);
        l->setAlignment(alignment);
        l->setPosition(at);
        addChild(l);
        labels_.push_back(l);
        return l;
    };

    for (const std::string& id : jvGameCenter::getAchievementsKeys()) {
        const GKAchievement& ac = *jvGameCenter::getAchivementForIdentifer(id);
        const bool complete = ac.isComplete();
        // Skipping happens before y changes, so hidden or untitled achievements leave no gap.
        if ((ac.hidden && !complete) || ac.title.empty()) continue;
        float indent = 0;
        if (complete) {
            Ref<CCSprite> cup = screenkit::atlasSprite(JV::rectAchievementCup);
            cup->setPosition(CGPoint(x0, y - 11 * s));
            allSheet_->addChild(cup);
            indent = 20 * s;
        }
        Ref<jvFont> title = jvFont::fontWithText(upper(ac.title));
        title->sprite()->setPosition(CGPoint(x0 + indent, y - 13 * s));
        title->setColor(JV::kGrayColor);
        allSheet_->addChild(title->sprite());
        texts_.push_back(title);

        float lineY = y - 48 * s;
        const std::vector<std::string> lines = splitLines(complete ? ac.helpAfter : ac.help);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) lineY -= 24 * s;
            label(lines[i], CGPoint(x0 + 14 * s, lineY), kLabelAlignLowerLeft);
        }
        lineY -= 24 * s;
        Ref<CCLabel> progress = label(jvFormat("{0:0.00}%", {ac.percentComplete}),
                                      CGPoint(W / 2 + 140 * s, lineY), kLabelAlignLowerRight);
        if (complete) progress->setColor(ccYELLOW);
        showVerified(id, progress);
        y = lineY - 32 * s;
    }

    // Once the list runs below the screen y is negative: y = -200 gives an upper limit of 200,
    // which lifts the list's end to the bottom edge.
    setScrollAreaWithMinPosition(CGPointZero, CGPoint(0, -y));
    showScrollEnableWithParent(noMoveLayer_.get());
    exitButton_ = jvButtonManager::spriteOfExit();
    noMoveLayer_->addChild(exitButton_, ScoreBoardScene::kButtonZ);
    jvScreenHelpers::addRaster(noMoveLayer_.get());
    schedule("moveScroll");
    return this;
}

void AchievementsLayer::back() {
    // A scene change already under way must not be started again by a second tap.
    if (isTransition_) return;
    setIsTouchEnabled(false);
    screenkit::play(JV::se_select);
    isTransition_ = screenkit::changeScene(ScoreBoardScene::scene());
}

bool AchievementsLayer::ccTouchesBegan(CCTouchSet* touches, UIEvent* withEvent) {
    if (!touches || isTransition_) return true;
    for (const Ref<UITouch>& t : touches->array()) {
        if (exitButton_->isHitByPosition(screenkit::glLocation(t.get()))) {
            back();
            return true;
        }
    }
    return jvScrollLayer::ccTouchesBegan(touches, withEvent);
}
