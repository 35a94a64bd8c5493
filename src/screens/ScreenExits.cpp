/*
 * Connects the play field to the screens it can lead to. Each override hands its arguments to the
 * matching screen's factory and returns the result as a plain scene or layer, so callers of
 * FieldExits need not know the concrete screen classes. The adapter keeps no state of its own.
 */
#include "screens/ScreenExits.h"

#include "game/FieldScene.h"
#include "screens/GetItemScene.h"
#include "screens/HintScene.h"
#include "screens/ItemSelectionLayer.h"
#include "screens/PauseLayer.h"
#include "screens/StageClearScene.h"
#include "screens/TotalResultScene.h"
#include "screens/WatchAdLayer.h"

using namespace Scene2D;

namespace {

class ScreenExits final : public FieldExits {
public:
    Ref<CCScene> stageClear(const StageResult& r) override {
        return StageClearScene::sceneWithScore(r.score, r.enemyMax, r.enemyKinds, r.life, r.isLifeFull);
    }
    Ref<CCScene> itemChoice(int kind) override { return GetItemScene::sceneWithKind(kind); }
    Ref<CCScene> hint() override { return HintScene::scene(); }
    Ref<CCScene> totals() override { return TotalResultScene::scene(); }

    Ref<CCLayer> pause(FieldScene* f) override { return Ref<CCLayer>(PauseLayer::layerWithParent(f)); }
    Ref<CCLayer> itemSelection(FieldScene* f) override {
        return Ref<CCLayer>(ItemSelectionLayer::layerWithParent(f));
    }
    Ref<CCLayer> continueOffer(FieldScene* f) override {
        return Ref<CCLayer>(WatchAdLayer::layerWithParent(f));
    }

    void updateOtherHiScores() override { TotalResultScene::updateOtherHiScores(); }
};

}  // namespace

void installFieldExits() {
    // FieldExits is given a bare pointer, so the object is static and lives until the process
    // ends. Calling this again installs the same object.
    static ScreenExits exits;
    FieldExits::install(&exits);
}
