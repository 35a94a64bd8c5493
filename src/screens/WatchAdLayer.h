// The continue offer after the last life of a one-player play: the fallen
// heroine with "END", or two hearts with "WATCH" for a rewarded video that
// revives her. While the video plays the window takes no touches; the only way
// out is the ad-finished handler.
#pragma once

#include "screens/ChoiceWindowLayer.h"

class WatchAdLayer : public ChoiceWindowLayer {
public:
    // The window for the play field pLayer (which adds it at z 3100 and halts).
    static Ref<WatchAdLayer> layerWithParent(Scene2D::CCLayer* pLayer);
    WatchAdLayer* initWithParent(Scene2D::CCLayer* pLayer);

    // Back to play with the player revived: "resumeAndRevive" on the field.
    void close();
    // Ends the play: shrink, both lives -1, then the totals.
    void giveUp();
    // Shows the rewarded video; its end comes to adFinished.
    void watchVideo();
    // Ads::COMPLETED revives; Ads::SKIPPED and Ads::UNKNOWN end the play.
    void adFinished(int state);

protected:
    void take(int side) override;
};
