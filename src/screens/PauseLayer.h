// The pause window over the play field: "RESUME GAME" or "GIVE UP", the second
// asking once more in a small window of its own. A first tap on an entry
// selects it, a second tap on the selected entry confirms it.
#pragma once

#include <vector>

#include "game/jvFont.h"
#include "game/jvMenu.h"
#include "render/CCSpriteSheet.h"
#include "runtime/CCLayer.h"

class PauseLayer : public Scene2D::CCLayer {
public:
    static constexpr int kMenuCancel = 0;
    static constexpr int kMenuResumeGame = 0;
    static constexpr int kMenuGiveUp = 1;

    // The window for the play field pLayer (which adds it at z 3100 and halts).
    static Ref<PauseLayer> layerWithParent(Scene2D::CCLayer* pLayer);
    PauseLayer* initWithParent(Scene2D::CCLayer* pLayer);

    // Back to play: "resume" on the field, shrink, removal from the field.
    void close();
    // Ends the play: both lives -1, then the totals.
    void giveUp();
    void openQueryAgain();
    void closeQueryAgain();

    bool ccTouchesBegan(Scene2D::CCTouchSet* touches, UIEvent* withEvent) override;

    // The play field; it owns this window as a child, so the window does not hold it.
    Scene2D::CCLayer* parentLayer = nullptr;
    Ref<jvMenu> menu;
    Ref<jvMenu> menuAgain;
    bool isQueryAgainMode = false;
    Ref<Scene2D::CCLayer> queryAgainLayer;

private:
    Ref<Scene2D::CCSpriteSheet> sheet_;
    std::vector<Ref<jvFont>> texts_;
};
