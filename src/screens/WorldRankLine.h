// The totals' line about the play's upload: its world rank once the server has
// verified it ("WORLD RANK 12"), "NOT VERIFIED YET" until then, "OFFLINE"
// while the server cannot be reached. Made and redrawn under NS::SideObjects.
#pragma once

#include <string>

#include "game/jvFont.h"
#include "records/Online.h"
#include "runtime/CCNode.h"

class WorldRankLine : public Scene2D::CCNode {
    JV_SELECTORS(WorldRankLine)
public:
    // The line for a play ranked on board (LB_Scores or LB_Survivaled_Scenes).
    static Ref<WorldRankLine> node(const std::string& board);
    void step(float dt);
    // What the line says now.
    static std::string text(const std::string& board, int plays);
    const std::string& shown() const { return shown_; }

private:
    void redraw(const std::string& text);

    std::string board_;
    int plays_ = 0;  // the play this line is about
    std::string shown_ = "-";
    Ref<jvFont> font_;
};
