/*
 * Fills a two-sided choice window and turns the pick into one of two outcomes, revival or the end
 * of the play. The left side goes straight to giveUp; the right goes to watchVideo, whose ad state
 * comes back through adFinished and leads to close on completion and to giveUp otherwise. Both
 * paths turn touches off first, so a second tap cannot start the other one.
 */
#include "screens/WatchAdLayer.h"

#include "actions/CCAnimate.h"
#include "actions/CCIntervalAction.h"
#include "foundation/NSLog.h"
#include "game/JV.h"
#include "game/jvCharaPlayer.h"
#include "media/Ads.h"
#include "screens/ScreenKit.h"
#include "screens/TotalResultScene.h"

using namespace Scene2D;

Ref<WatchAdLayer> WatchAdLayer::layerWithParent(CCLayer* pLayer) {
    Ref<WatchAdLayer> l = makeRef<WatchAdLayer>();
    l->init();
    l->initWithParent(pLayer);
    return l;
}

WatchAdLayer* WatchAdLayer::initWithParent(CCLayer* pLayer) {
    const float W = JV::screenSize.width, H = JV::screenSize.height, s = JV::screenScale;
    initWindow(pLayer, "WATCH VIDEO TO", "CONTINUE?");

    // The fallen heroine: the first player's "dead" pose, lying on its side.
    itemKindLeft = JV::kItemQuestion;
    Ref<jvItem> fallen = jvItem::alloc();
    fallen->initWithKind(itemKindLeft, CGPoint(W / 2 - 64 * s, H / 2 - 32 * s));
    fallen->setRotation(90);
    // Without a player, or with a list too short to hold the dead pose, the item keeps its plain
    // look and the window still opens. The pose is copied so that this endless repeat runs on an
    // action of its own.
    if (JV::player[0]) {
        const Ref<jvChara::AnimationList>& anims = JV::player[0]->getAnimationSequence();
        if (anims && anims->count() > JV::kActionDead) {
            Ref<CCAnimate> dead = dynamic_ref_cast<CCAnimate>(anims->objectAtIndex(JV::kActionDead)->copy());
            if (dead) fallen->runAction(CCRepeatForever::actionWithAction(dead));
        }
    }
    addSide(kLeft, fallen, "END");

    // Two hearts.
    itemKindRight = JV::kItemLife;
    Ref<jvItem> hearts = jvItem::alloc();
    hearts->initWithKind(itemKindRight, CGPoint(W / 2 + 64 * s - 8, H / 2 - 32 * s));
    Ref<jvItem> second = jvItem::alloc();
    second->initWithKind(JV::kItemLife, CGPoint(24, 16));
    second->setScale(1);
    // The negative z draws the second heart behind the first.
    hearts->addChild(second, -2);
    addSide(kRight, hearts, "WATCH");

    openWindow();
    return this;
}

void WatchAdLayer::take(int side) {
    if (side == kLeft)
        giveUp();
    else
        watchVideo();
}

void WatchAdLayer::close() { closeToField("resumeAndRevive"); }

void WatchAdLayer::giveUp() {
    setIsTouchEnabled(false);
    runAction(screenkit::shrinkOut());
    screenkit::play(JV::se_select);
    TotalResultScene::endGivenUpPlay();
}

void WatchAdLayer::watchVideo() {
    setIsTouchEnabled(false);
    screenkit::play(JV::se_select);
    // The callback holds a reference to the window, so it stays alive until the ad's end is
    // reported.
    Ref<WatchAdLayer> self(this);
    auto finished = [self](int state) { self->adFinished(state); };
    if (JV::ads)
        JV::ads->ShowRewardedAds(finished);
    else
        finished(Ads::UNKNOWN);
}

void WatchAdLayer::adFinished(int state) {
    NS::NSLog("広告の表示終了");
    switch (state) {
        case Ads::COMPLETED:
            NS::NSLog("広告の表示成功");
            close();
            break;
        case Ads::SKIPPED:
            NS::NSLog("広告スキップ");
            giveUp();
            break;
        // UNKNOWN lands here too, including when there is no ads object.
        default:
            NS::NSLog("広告の表示失敗");
            giveUp();
            break;
    }
}
