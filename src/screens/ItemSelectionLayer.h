// The weapon choice of the "?" box: two different random items, one of which
// the player takes before the play goes on.
#pragma once

#include "screens/ChoiceWindowLayer.h"

class ItemSelectionLayer : public ChoiceWindowLayer {
public:
    // The window for the play field pLayer (which adds it at z 3100 and halts).
    static Ref<ItemSelectionLayer> layerWithParent(Scene2D::CCLayer* pLayer);
    ItemSelectionLayer* initWithParent(Scene2D::CCLayer* pLayer);

    // The right side's kind for a second draw that may repeat the left one:
    // a repeat becomes (drawn + 1) mod 9 + 1, which never equals it.
    static int otherKind(int left, int drawn);

    // Applies a chosen item to the run and to the play field.
    void getItemWithKind(int kind);
    // Back to play: "resume" on the field.
    void close();

protected:
    void take(int side) override;
};
