/*
 * Shows one online ranking at a time and lets taps change what is asked for. The filter taps edit
 * query_, redrawBoard asks for the view that belongs to it, and step compares that view with what
 * was last drawn, so late answers appear without a tap. Each group of texts has its own list and
 * is cleared and rebuilt as a whole. While naming_ is set, the name entry takes the place of the
 * board lines and the filters do not react.
 */
#include "screens/WorldBoardScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/NSObject.h"
#include "game/JV.h"
#include "game/jvButtonManager.h"
#include "game/jvScreenHelpers.h"
#include "screens/ScoreBoardScene.h"
#include "screens/ScreenKit.h"

using namespace Scene2D;

// Makes step known by name, which schedule("step") in init depends on.
JV_SELECTOR_TABLE(WorldBoardScene, CCLayer) { JV_SEL(WorldBoardScene, step); }

namespace {

struct BoardName {
    const char* id;
    const char* shown;
};
// The id goes into the query and the other text is drawn. The order is the order in which taps
// cycle, and the first entry is the one init opens with.
constexpr BoardName kBoards[] = {
    {"LB_Scores", "SCORE"},         {"LB_Survivaled_Scenes", "SCENES"}, {"LB_Beat_Enemies_Count", "ENEMIES"},
    {"LB_Fruits_Count", "FRUITS"}, {"LB_Max_Combo", "MAX COMBO"},      {"LB_Rescue_Count", "RESCUED"},
};
// These strings are used as query values as they stand; only "all" is drawn differently, as ALL
// LEVELS.
constexpr const char* kDifficulties[] = {"all", "EASY", "NORMAL", "HARD", "LUNATIC", "PHANTASM"};
constexpr int kColumns = 8;
constexpr float kRowScale = 0.75f;  // board lines: 12-point glyphs, 30 to a line

float W() { return JV::screenSize.width; }
float H() { return JV::screenSize.height; }
float S() { return JV::screenScale; }
// Filter rows lie 20 scaled points apart. With a height of 480 and a scale of 1, rows 0 to 3 are
// at 400, 380, 360 and 340, and the first board row is at 308.
float filterY(int line) { return std::trunc(H() - 80 * S() - float(line) * 20 * S()); }
float firstRowY() { return filterY(3) - 32 * S(); }

// Names as the font draws them: capitals, digits and . ! ? kept, the rest blank.
std::string fontText(const std::string& s) {
    // Bytes are taken as unsigned because toupper and isalnum are undefined for negative values.
    // The work is done byte by byte, so a character of several bytes becomes several blanks.
    std::string o;
    for (unsigned char c : s) {
        char u = char(std::toupper(c));
        o += (std::isalnum(static_cast<unsigned char>(u)) || u == '.' || u == '!' || u == '?') ? u : ' ';
    }
    return o;
}

// Cuts as well as pads, so the result has exactly n characters; padLeft leaves longer text uncut.
std::string padRight(std::string s, size_t n) {
    if (s.size() > n) s.resize(n);
    return s + std::string(n - s.size(), ' ');
}
std::string padLeft(const std::string& s, size_t n) {
    return s.size() >= n ? s : std::string(n - s.size(), ' ') + s;
}

// 4 for the rank, 12 for the name, 11 for the value and two blanks make 29 characters, which keeps
// the columns aligned. A rank above 9999 makes its line longer.
std::string entryLine(const std::string& board, const online::BoardEntry& e) {
    return padLeft(std::to_string(e.rank), 4) + " " + padRight(fontText(e.name), WorldBoardScene::kNameMax) + " " +
           padLeft(WorldBoardScene::valueText(board, e.value), 11);
}

// Only the height counts, so a line can be hit across the whole width. The reach of 9 each way
// stays below half of the 20 between filter rows, so neighbours do not overlap.
bool touchedLine(CGPoint p, float y) { return std::fabs(p.y - y) <= 9 * S(); }

}  // namespace

Ref<CCScene> WorldBoardScene::scene() { return screenkit::sceneWith(node()); }

Ref<WorldBoardScene> WorldBoardScene::node() {
    Ref<WorldBoardScene> l = makeRef<WorldBoardScene>();
    l->init();
    return l;
}

CGPoint WorldBoardScene::filterPoint(int line) {
    if (line == 4) return CGPoint(std::trunc(W() / 2), std::trunc(48 * S()));
    return CGPoint(std::trunc(W() / 2), filterY(line));
}

// The columns run from 3.5 steps left of the centre to 3.5 steps right of it. Index 10 gives
// column 2 of row 1, the letter K. The 39 letters fill rows 0 to 4, which leaves row 5 for the two
// keys.
CGPoint WorldBoardScene::letterPoint(int index) {
    const float x0 = std::trunc(W() / 2 - 3.5f * 36 * S());
    const float y0 = firstRowY() - 48 * S();
    if (index < 0) {  // the keys below the grid
        const float y = y0 - 5 * 32 * S();
        return CGPoint(std::trunc(W() / 2 + (index == -1 ? -64 : 64) * S()), y);
    }
    return CGPoint(x0 + float(index % kColumns) * 36 * S(), y0 - float(index / kColumns) * 32 * S());
}

std::string WorldBoardScene::valueText(const std::string& board, int64_t value) {
    (void)board;
    return std::to_string(value);
}

// If the top ends at rank 10 and the lines around her are 9 to 12, the result is the top, one
// blank line, then 11 and 12. With an empty top the limit is 0, so no positive rank is left out.
std::vector<std::string> WorldBoardScene::boardLines(const online::BoardQuery& q, const online::BoardView& v) {
    std::vector<std::string> out;
    for (const auto& e : v.top) out.push_back(entryLine(q.board, e));
    if (v.top.empty() && v.state == online::BoardView::State::Ready) out.push_back("NO ENTRIES YET");
    // The lines around her that the top ten does not already show.
    const int64_t lastTop = v.top.empty() ? 0 : v.top.back().rank;
    bool gap = false;
    for (const auto& e : v.around) {
        if (e.rank <= lastTop) continue;
        if (!gap) {
            out.push_back("");
            gap = true;
        }
        out.push_back(entryLine(q.board, e));
    }
    return out;
}

// The first match wins: being offline hides everything else, and a run still waiting or queued is
// reported even when the board itself has loaded. An empty result means there is nothing to say.
std::string WorldBoardScene::statusLine(const online::BoardView& v) {
    if (!online::configured() || v.state == online::BoardView::State::Offline || !online::reachable())
        return "OFFLINE";
    using RS = online::RunResult::Status;
    const RS last = online::lastRun().status;
    if (last == RS::Waiting || last == RS::Queued || !online::queue().empty()) return "NOT VERIFIED YET";
    if (v.state == online::BoardView::State::Loading) return "LOADING";
    if (v.state == online::BoardView::State::Failed) return "NO ANSWER";
    return "";
}

WorldBoardScene* WorldBoardScene::init() {
    CCLayer::init();
    setIsTouchEnabled(true);
    // Everything drawn here comes from outside answers or lies over them.
    NS::SideObjects side;
    allSheet_ = screenkit::addSheet(this);
    jvScreenHelpers::addRaster(this);
    put(fixed_, "WORLD BOARD", std::trunc(W() / 2), std::trunc(H() - 48 * S()), 1, true);
    exitButton_ = jvButtonManager::spriteOfExit();
    addChild(exitButton_, ScoreBoardScene::kButtonZ);
    query_.board = kBoards[0].id;
    query_.mode = "story";
    redrawFilters();
    redrawBoard();
    screenkit::play(JV::se_select);
    schedule("step");
    return this;
}

Ref<jvFont> WorldBoardScene::put(std::vector<Ref<jvFont>>& into, const std::string& text, float x, float y,
                                 float scale, bool centred) {
    // Empty text becomes one blank, so a font object exists in every case.
    Ref<jvFont> f = jvFont::fontWithText(text.empty() ? " " : text);
    if (centred) {
        f->setCentering(CGPoint(x, y));
    } else {
        // Here x is the left edge: half of a 16-point glyph, scaled, is added to reach the first
        // glyph's centre. The centred branch does not use scale.
        f->sprite()->setScale(scale * f->sprite()->scale());
        f->sprite()->setPosition(CGPoint(x + 8 * scale * S(), y));
    }
    f->setColor(JV::kGrayColor);
    allSheet_->addChild(f->sprite(), kTextZ);
    into.push_back(f);
    return f;
}

void WorldBoardScene::clearTexts(std::vector<Ref<jvFont>>& texts) {
    // The sprites are children of the sheet, so emptying the list alone would leave them on the
    // screen.
    for (auto& f : texts) f->killAllSprite();
    texts.clear();
}

void WorldBoardScene::redrawFilters() {
    NS::SideObjects side;
    clearTexts(filters_);
    const float a = std::trunc(W() / 2);
    std::string difficulty = query_.difficulty == "all" ? "ALL LEVELS" : query_.difficulty;
    put(filters_, std::string("< ") + kBoards[boardIndex_].shown + " >", a, filterY(0), 1, true);
    put(filters_, query_.mode == "story" ? "STORY MODE" : "SURVIVAL MODE", a, filterY(1), 1, true);
    put(filters_, difficulty, a, filterY(2), 1, true);
    put(filters_, query_.period == "week" ? "THIS WEEK" : "ALL TIME", a, filterY(3), 1, true);
    put(filters_, naming_ ? "" : "ENTER NAME", filterPoint(4).x, filterPoint(4).y, 1, true);
}

void WorldBoardScene::redrawBoard() {
    NS::SideObjects side;
    clearTexts(lines_);
    const online::BoardView& v = online::board(query_);
    // What is shown is recorded before the return for naming_. Otherwise step would find a
    // difference on each frame while the name entry is open and call this again and again.
    shownVersion_ = v.version;
    shownKey_ = query_.key();
    shownStatus_ = statusLine(v);
    if (naming_) return;
    const float x0 = std::trunc(6 * S());
    float y = firstRowY();
    for (const std::string& line : boardLines(query_, v)) {
        put(lines_, line, x0, y, kRowScale, false);
        y -= 15 * S();
    }
    // Her own line stays at height 112 unless the rows reach down to it. With a height of 480 and
    // a scale of 1, ten rows leave y at 158, and 142 is capped to 112; fourteen rows leave 98 and
    // give 82.
    y = std::min(y - 16 * S(), std::trunc(112 * S()));
    const float a = std::trunc(W() / 2);
    if (v.mine)
        put(lines_, "YOU " + std::to_string(v.mine->rank) + ". " + valueText(query_.board, v.mine->value), a, y, 1,
            true);
    else if (v.state == online::BoardView::State::Ready)
        put(lines_, "YOU ARE NOT RANKED", a, y, 1, true);
    if (!shownStatus_.empty()) put(lines_, shownStatus_, a, y - 20 * S(), 1, true);
}

void WorldBoardScene::redrawName() {
    NS::SideObjects side;
    // Clearing comes before the check, so a call with naming_ false takes the entry off the
    // screen.
    clearTexts(nameTexts_);
    if (!naming_) return;
    const float a = std::trunc(W() / 2);
    put(nameTexts_, "NAME " + padRight(draft_, kNameMax), a, firstRowY(), 1, true);
    const std::string letters = kLetters;
    for (size_t i = 0; i < letters.size(); ++i) {
        CGPoint p = letterPoint(int(i));
        put(nameTexts_, std::string(1, letters[i]), p.x, p.y, 1, true);
    }
    put(nameTexts_, "DEL", letterPoint(-1).x, letterPoint(-1).y, 1, true);
    put(nameTexts_, "END", letterPoint(-2).x, letterPoint(-2).y, 1, true);
}

void WorldBoardScene::step(float) {
    const online::BoardView& v = online::board(query_);
    // The version catches a new answer, the key a changed query, and the status a change outside
    // the view, such as the server becoming unreachable or a run leaving the queue.
    if (v.version != shownVersion_ || query_.key() != shownKey_ || statusLine(v) != shownStatus_) redrawBoard();
}

void WorldBoardScene::tap(CGPoint p) {
    // Tested before the name entry, so the exit also works while a name is being typed; the draft
    // is then dropped.
    if (exitButton_->isHitByPosition(p)) {
        screenkit::play(JV::se_select);
        isTransition_ = screenkit::changeScene(ScoreBoardScene::scene());
        return;
    }
    if (naming_) {
        const std::string letters = kLetters;
        const float half = 16 * S();
        // The boxes are 32 wide and high on a grid of 36 by 32, so they meet only at the edges of
        // rows, where the lower index wins.
        auto near = [&](CGPoint c) { return std::fabs(p.x - c.x) <= half && std::fabs(p.y - c.y) <= half; };
        for (size_t i = 0; i < letters.size(); ++i)
            if (near(letterPoint(int(i)))) {
                screenkit::play(JV::se_select);
                // A full draft of 12 letters ignores further ones, though the tap still sounds.
                if (draft_.size() < kNameMax) draft_ += letters[i];
                redrawName();
                return;
            }
        if (std::fabs(p.y - letterPoint(-1).y) <= half && std::fabs(p.x - letterPoint(-1).x) <= 32 * S()) {
            screenkit::play(JV::se_select);
            if (!draft_.empty()) draft_.pop_back();
            redrawName();
            return;
        }
        if (std::fabs(p.y - letterPoint(-2).y) <= half && std::fabs(p.x - letterPoint(-2).x) <= 32 * S()) {
            screenkit::play(JV::se_select);
            // Ending with an empty draft closes the entry and leaves the name as it was.
            if (!draft_.empty()) online::setName(draft_);
            naming_ = false;
            redrawName();
            redrawFilters();
            redrawBoard();
        }
        return;
    }
    for (int line = 0; line < 5; ++line) {
        if (!touchedLine(p, filterPoint(line).y)) continue;
        screenkit::play(JV::se_select);
        switch (line) {
            case 0:
                boardIndex_ = (boardIndex_ + 1) % int(std::size(kBoards));
                query_.board = kBoards[boardIndex_].id;
                // These two boards switch the mode to the one they belong to; the other four keep
                // the mode chosen before.
                if (query_.board == "LB_Scores") query_.mode = "story";
                if (query_.board == "LB_Survivaled_Scenes") query_.mode = "survival";
                break;
            case 1:
                query_.mode = query_.mode == "story" ? "survival" : "story";
                break;
            case 2:
                difficultyIndex_ = (difficultyIndex_ + 1) % int(std::size(kDifficulties));
                query_.difficulty = kDifficulties[difficultyIndex_];
                break;
            case 3:
                query_.period = query_.period == "week" ? "all" : "week";
                break;
            case 4:
                naming_ = true;
                draft_.clear();
                redrawName();
                break;
        }
        // Also needed for the name button: with naming_ now set, these calls blank its label and
        // remove the board lines under the letter grid.
        redrawFilters();
        redrawBoard();
        return;
    }
}

bool WorldBoardScene::ccTouchesBegan(CCTouchSet* touches, UIEvent*) {
    UITouch* t = screenkit::firstTouch(touches);
    // Once a scene change has begun, further taps are swallowed so that it is not started twice.
    if (isTransition_ || !t) return true;
    tap(screenkit::glLocation(t));
    return true;
}
