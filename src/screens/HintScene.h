// The hint after every play: the sister calls for help and passes on a random
// rumour about the game's rules; a tap returns to the mode menu.
#pragma once

#include <string>
#include <vector>

#include "game/jvCharaPlayer.h"
#include "game/jvFont.h"
#include "render/CCSpriteSheet.h"
#include "render/CCTexture2D.h"
#include "runtime/CCLayer.h"
#include "runtime/CCScene.h"
#include "screens/ScreenKit.h"

class HintScene : public Scene2D::CCLayer {
public:
    // One rumour: its key in the baked texts and its English lines.
    struct Hint {
        std::string key;
        std::vector<std::string> lines;  // the hint's own lines, without the opening and closing ones
    };
    enum class Group { Solo, Versus, Couple };

    static Ref<Scene2D::CCScene> scene();
    static Ref<HintScene> node();

    HintScene* init() override;
    // The blinking help mark beside the sister.
    void dispHelpBlink(CGPoint pos);
    // Chooses the rumour and shows it; oy shifts the English lines.
    void dispHintText(float oy);
    // The translation of the rumour in the system font.
    void dispText(const std::string& str);
    bool ccTouchesBegan(Scene2D::CCTouchSet* touches, UIEvent* withEvent) override;

    // The rumour number n of a group; solo number 9 differs between story and survival play.
    static Hint hint(Group group, int n, bool survival);
    // Every English line of a rumour as the bitmap font draws it.
    static std::vector<std::string> englishLines(const Hint& h);

    Ref<jvCharaPlayerImouto> imouto;
    Ref<Scene2D::CCSpriteSheet> allSheet;
    Ref<Scene2D::CCTexture2D> allTexture;
    bool transitionFlag = false;

    const Hint& shownHint() const { return shown_; }
    const std::vector<Ref<jvFont>>& texts() const { return texts_; }
    const std::vector<screenkit::ForeignLine>& foreignLines() const { return foreignLines_; }

private:
    Hint shown_;
    std::vector<Ref<jvFont>> texts_;
    std::vector<screenkit::ForeignLine> foreignLines_;
};
