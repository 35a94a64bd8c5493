// The ways out of the play field, and the overlays it shows, as one typed
// interface. The scenes behind them live above the field (src/screens/), so the
// layer that owns them installs an implementation once at launch; the field
// asks for it and never names a scene. A launch that forgot to install one
// stops at start (FieldExits::require) rather than leaving a player stuck in a
// stage that can never end.
#pragma once

#include <array>
#include <vector>

#include "runtime/CCLayer.h"
#include "runtime/CCScene.h"

class FieldScene;

// What the scenes after a field need from it, kept when the field leaves.
struct StageResult {
    int score = 0;
    int enemyMax = 0;
    std::vector<int> enemyKinds;
    std::array<int, 2> life{};
    bool isLifeFull = false;
    int itemKind = 0;  // the item of a game over that gives one
};

class FieldExits {
public:
    virtual ~FieldExits() = default;

    // Scenes the field fades to: the stage's tally, the item a game over gives
    // (by kind), the hint after a versus game, the totals of a run.
    virtual Ref<Scene2D::CCScene> stageClear(const StageResult& result) = 0;
    virtual Ref<Scene2D::CCScene> itemChoice(int kind) = 0;
    virtual Ref<Scene2D::CCScene> hint() = 0;
    virtual Ref<Scene2D::CCScene> totals() = 0;

    // Overlays added over the field; they call it back by selector ("resume",
    // "resumeAndRevive", "goGameOver"). A null layer means none is shown.
    virtual Ref<Scene2D::CCLayer> pause(FieldScene* parent) = 0;
    virtual Ref<Scene2D::CCLayer> itemSelection(FieldScene* parent) = 0;
    virtual Ref<Scene2D::CCLayer> continueOffer(FieldScene* parent) = 0;

    // The records kept beside the totals, brought up to date when a versus game ends.
    virtual void updateOtherHiScores() = 0;

    // Installs exits (not owned; null uninstalls).
    static void install(FieldExits* exits);
    static bool installed();
    // The installed exits; without any, prints why and aborts.
    static FieldExits& get();
    // Fails the same way unless exits are installed: for the launch, before the first frame.
    static void require();
};
