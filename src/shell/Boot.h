// The first code that runs: copies the start-up settings into the game state,
// starts the ads wrapper, fixes the screen resolution and hands over to the
// application delegate.
#pragma once

#include "foundation/NSObject.h"
#include "game/JV.h"
#include "media/Ads.h"

class Boot : public NSObject {
public:
    enum ResolutionType { Auto = 0, iPhone8 = 1, iPhoneX = 2, iPad = 3 };

    bool controlRelativePad = false;
    bool allWeapon = false;
    bool scoreBoardToHint = false;
    bool scoreBoardToItemget = false;
    bool scoreBoardToRescue = false;
    bool scoreBoardToResult = false;
    bool scoreBoardToTotalResult = false;
    bool deleteAllPrefsNow = false;
    bool addGameOverCount = false;
    bool useEnemyKind = false;
    JV::CharaPattern enemyKind = JV::CharaPattern::Weak;
    int stageNumber = -1;
    // The layout: iPad the tablet's, Auto the tablet's on tablet-shaped
    // screens, the others the phone's.
    ResolutionType resoType = iPhone8;
    Ref<Ads> ads;

    // Runs once: the start-up steps, then the delegate's launch.
    void Start();
};
