// The world boards inside the game: one of the six boards, story or survival,
// one difficulty or all, all time or this week; the top ten, the lines around
// the player, her rank and verified value, and whether her last run is still
// being verified or the server cannot be reached. A name entry in the font's
// letters sets the name the boards show.
//
// What the server answered is drawn under NS::SideObjects and every place a
// finger can hit is fixed, so the screen plays the same for a replay whatever
// the network says.
#pragma once

#include <string>
#include <vector>

#include "game/jvButtonSprite.h"
#include "game/jvFont.h"
#include "records/Online.h"
#include "render/CCSpriteSheet.h"
#include "runtime/CCLayer.h"
#include "runtime/CCScene.h"

class WorldBoardScene : public Scene2D::CCLayer {
    JV_SELECTORS(WorldBoardScene)
public:
    static constexpr int kTextZ = 1900;
    static constexpr size_t kNameMax = 12;
    // The letters of the name entry, in grid order.
    static constexpr const char* kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.!?";

    static Ref<Scene2D::CCScene> scene();
    static Ref<WorldBoardScene> node();
    WorldBoardScene* init() override;
    bool ccTouchesBegan(Scene2D::CCTouchSet* touches, UIEvent* withEvent) override;
    void step(float dt);

    // The board shown and whether the name entry is open, for tests.
    const online::BoardQuery& query() const { return query_; }
    bool naming() const { return naming_; }
    const std::string& nameDraft() const { return draft_; }
    // The screen point of a control: a filter line (0 board, 1 mode, 2
    // difficulty, 3 period), the name button (4), a letter of kLetters, the
    // delete (-1) and end (-2) keys of the entry.
    static CGPoint filterPoint(int line);
    static CGPoint letterPoint(int index);

    // What the board lines say for a view, without drawing them.
    static std::vector<std::string> boardLines(const online::BoardQuery& q, const online::BoardView& v);
    static std::string statusLine(const online::BoardView& v);
    static std::string valueText(const std::string& board, int64_t value);

private:
    void tap(CGPoint p);
    void redrawFilters();
    void redrawBoard();
    void redrawName();
    void clearTexts(std::vector<Ref<jvFont>>& texts);
    Ref<jvFont> put(std::vector<Ref<jvFont>>& into, const std::string& text, float x, float y, float scale,
                    bool centred);

    online::BoardQuery query_;
    int boardIndex_ = 0, difficultyIndex_ = 0;
    bool naming_ = false;
    std::string draft_;
    uint64_t shownVersion_ = ~uint64_t(0);
    std::string shownKey_, shownStatus_;
    Ref<jvButtonSprite> exitButton_;
    Ref<Scene2D::CCSpriteSheet> allSheet_;
    std::vector<Ref<jvFont>> fixed_, filters_, lines_, nameTexts_;
    bool isTransition_ = false;
};
