/*
 * Keeps one line of text in step with the state of a play's upload. node remembers the number of
 * plays ended at its creation, step asks text for the wording on each tick, and redraw replaces
 * the sprite only when the wording has changed.
 */
#include "screens/WorldRankLine.h"

#include <cmath>

#include "foundation/NSObject.h"
#include "game/JV.h"

using namespace Scene2D;

JV_SELECTOR_TABLE(WorldRankLine, CCNode) { JV_SEL(WorldRankLine, step); }

Ref<WorldRankLine> WorldRankLine::node(const std::string& board) {
    NS::SideObjects side;
    Ref<WorldRankLine> n = makeRef<WorldRankLine>();
    n->init();
    n->board_ = board;
    n->plays_ = online::playsEnded();
    n->schedule("step");
    return n;
}

std::string WorldRankLine::text(const std::string& board, int plays) {
    using RS = online::RunResult::Status;
    const online::RunResult& r = online::lastRun();
    // A result of another play says nothing about this one, so the line stays empty.
    if (r.plays != plays) return "";
    if (r.status == RS::Verified) {
        auto it = r.ranks.find(board);
        return it == r.ranks.end() ? "" : "WORLD RANK " + std::to_string(it->second.rank);
    }
    // Verdicts come before the reachability test, so a result already received stays shown when
    // the connection drops.
    if (r.status == RS::Rejected) return "NOT RANKED";
    if (!online::reachable()) return "OFFLINE";
    if (r.status == RS::Waiting || r.status == RS::Queued) return "NOT VERIFIED YET";
    return "";
}

void WorldRankLine::step(float) {
    std::string t = text(board_, plays_);
    if (t != shown_) redraw(t);
}

void WorldRankLine::redraw(const std::string& t) {
    NS::SideObjects side;
    shown_ = t;
    if (font_) font_->killAllSprite();
    font_ = nullptr;
    if (t.empty()) return;
    font_ = jvFont::fontWithText(t);
    font_->setCentering(CGPoint(std::trunc(JV::screenSize.width / 2), std::trunc(24 * JV::screenScale)));
    font_->setColor(JV::kGrayColor);
    addChild(font_->sprite(), 1900);
}
